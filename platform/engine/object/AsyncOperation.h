#pragma once
// The progress of something that finishes over several frames (a scene load, a bundle load).
// A value handle: copies share one state.
#include <functional>
#include <memory>
#include <vector>

struct AsyncOperationState {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    int priority = 0;
    std::vector<std::function<void()>> completed;
};

class AsyncOperation {
public:
    AsyncOperation() : state_(std::make_shared<AsyncOperationState>()) {}
    explicit AsyncOperation(std::shared_ptr<AsyncOperationState> s) : state_(std::move(s)) {}

    float progress() const { return state_->progress; }
    bool isDone() const { return state_->isDone; }
    bool allowSceneActivation() const { return state_->allowSceneActivation; }
    void SetAllowSceneActivation(bool allow) { state_->allowSceneActivation = allow; }
    int priority() const { return state_->priority; }
    void SetPriority(int p) { state_->priority = p; }
    // Called once when the operation is done (at once if it already is).
    void OnCompleted(std::function<void()> fn);

    bool IsValid() const { return state_ != nullptr; }
    const std::shared_ptr<AsyncOperationState>& State() const { return state_; }

    // For producers: finish the operation and call the completion listeners.
    void Complete();

private:
    std::shared_ptr<AsyncOperationState> state_;
};
