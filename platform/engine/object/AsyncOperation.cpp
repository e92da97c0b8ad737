/*
 * Delivers completion listeners: those added early wait in the shared state until Complete, and
 * later ones run at once.
 */
#include "engine/object/AsyncOperation.h"

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (!state_ || !fn) return;
    if (state_->isDone)
        fn();
    else
        state_->completed.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (!state_ || state_->isDone) return;
    state_->progress = 1.0f;
    state_->isDone = true;
    // Moved to a local first, so the loop stays valid if a listener drops this handle or registers
    // another listener, which then runs immediately.
    auto listeners = std::move(state_->completed);
    state_->completed.clear();
    for (auto& fn : listeners) fn();
}
