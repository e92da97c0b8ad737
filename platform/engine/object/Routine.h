#pragma once
// Routines: C++20 coroutines resumed by the frame loop.
//
//   Routine Blink(Image* img, int times) {          // member or free function; arguments by value;
//       for (int i = 0; i < times; ++i) {           // never a capturing lambda (its captures die
//           co_await WaitForSeconds(0.5f);          // before the routine does)
//           ...
//       }
//   }
//   StartCoroutine(Blink(img, 3));                  // runs at once up to the first co_await
//
// Awaitables: NextFrame, WaitForSeconds (scaled time), WaitForSecondsRealtime, WaitForEndOfFrame,
// WaitForFixedUpdate, WaitUntil(pred), WaitWhile(pred), another Routine or Task<T> (run at once as a
// nested routine; the caller continues in the same frame it finishes), an AsyncOperation (until done).
// Every wait except the end of the frame resumes no earlier than the next frame; see Engine.h for where
// in the frame each kind resumes.
// An exception escaping a routine is logged and ends that routine (and the routines awaiting it).
//
// Never write a lambda inside the co_await expression itself: g++ 12 destroys such a temporary twice
// (a use-after-free when it captures a Ref or shared_ptr). Name it first:
//   auto ready = [self] { return self->loaded; };
//   co_await WaitUntil(ready);
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/object/AsyncOperation.h"

class Behaviour;

enum class WaitKind : unsigned char {
    None,
    NextFrame,
    Seconds,
    SecondsRealtime,
    EndOfFrame,
    FixedUpdate,
    Until,
    While,
    Operation,
};

struct NextFrame {};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

// A started routine; pass it to StopCoroutine. Default-constructed means none.
struct Coroutine {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

class Routine;
template <class T>
class Task;

namespace routine_detail {

struct Wait {
    WaitKind kind = WaitKind::None;
    int frame = 0;       // frame in which the routine suspended
    double until = 0.0;  // Seconds: scaled time; SecondsRealtime: real time
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperationState> operation;
};

struct PromiseBase;

// The parts of a routine the scheduler needs, whatever its result type.
struct Frame {
    std::coroutine_handle<> handle;
    PromiseBase* promise = nullptr;
};

struct PromiseBase {
    Wait wait;
    Frame pendingChild;  // a nested routine to run before this one continues
    bool failed = false;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception();
    void SetSuspendFrame();  // records the frame in which the wait began

    struct Suspend {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    Suspend await_transform(NextFrame);
    Suspend await_transform(WaitForEndOfFrame);
    Suspend await_transform(WaitForFixedUpdate);
    Suspend await_transform(WaitForSeconds w);
    Suspend await_transform(WaitForSecondsRealtime w);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(WaitWhile w);
    Suspend await_transform(AsyncOperation op);
    Suspend await_transform(Routine&& child);
    template <class T>
    auto await_transform(Task<T>&& task);
    template <class T>
    auto await_transform(Task<T>& task) {
        return await_transform(std::move(task));
    }
};

Coroutine Start(Frame frame, const Behaviour* owner);
void Stop(Coroutine c);
void StopAll(const Behaviour* owner);
int RunningCount();

}  // namespace routine_detail

// A routine with no result.
class Routine {
public:
    struct promise_type : routine_detail::PromiseBase {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        void return_void() {}
    };

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Hands the coroutine frame to the scheduler (which then owns it).
    routine_detail::Frame Release() {
        auto h = std::exchange(h_, {});
        return {h, h ? &h.promise() : nullptr};
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
    std::coroutine_handle<promise_type> h_;
};

// Starts a routine that belongs to no behaviour (static services). It runs until it ends or is stopped.
Coroutine StartRoutine(Routine routine);
void StopRoutine(Coroutine c);

template <class T>
struct TaskState {
    bool done = false;
    std::optional<T> value;
};
template <>
struct TaskState<void> {
    bool done = false;
};

// An awaited operation with a result. Made either by a coroutine returning Task<T> (it runs when first
// awaited, or when Start() is called), or by a TaskCompletionSource that some service completes.
template <class T = void>
class Task {
public:
    struct promise_type : routine_detail::PromiseBase {
        std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this), state); }
        template <class U>
        void return_value(U&& v) {
            state->value.emplace(std::forward<U>(v));
            state->done = true;
        }
    };

    explicit Task(std::shared_ptr<TaskState<T>> state) : state_(std::move(state)) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})), state_(std::move(o.state_)) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    bool IsCompleted() const { return state_->done; }
    // The result once completed (a default value when the routine failed).
    T Result() const { return state_->value ? *state_->value : T{}; }
    // Runs the task's coroutine as a free routine (nothing awaits it).
    void Start() {
        if (h_) routine_detail::Start(Release(), nullptr);
    }

    routine_detail::Frame Release() {
        auto h = std::exchange(h_, {});
        return {h, h ? &h.promise() : nullptr};
    }
    bool HasCoroutine() const { return static_cast<bool>(h_); }
    const std::shared_ptr<TaskState<T>>& State() const { return state_; }

private:
    Task(std::coroutine_handle<promise_type> h, std::shared_ptr<TaskState<T>> s) : h_(h), state_(std::move(s)) {}
    std::coroutine_handle<promise_type> h_;
    std::shared_ptr<TaskState<T>> state_;
};

template <>
struct Task<void>::promise_type : routine_detail::PromiseBase {
    std::shared_ptr<TaskState<void>> state = std::make_shared<TaskState<void>>();
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this), state); }
    void return_void() { state->done = true; }
};
template <>
inline void Task<void>::Result() const {}

// Completes a Task<T> from outside a coroutine (a service callback, a finished download).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<TaskState<T>>()) {}
    Task<T> GetTask() const { return Task<T>(state_); }
    template <class U = T>
    void SetResult(U&& v) requires(!std::is_void_v<T>) {
        if (state_->done) return;
        state_->value.emplace(std::forward<U>(v));
        state_->done = true;
    }
    void SetResult() requires std::is_void_v<T> { state_->done = true; }
    bool IsCompleted() const { return state_->done; }

private:
    std::shared_ptr<TaskState<T>> state_;
};

namespace routine_detail {

// Awaiting a task: a coroutine task runs nested; a completion-source task waits until it is completed.
template <class T>
struct TaskAwaiter {
    std::shared_ptr<TaskState<T>> state;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    T await_resume() const {
        if constexpr (std::is_void_v<T>)
            return;
        else
            return state->value ? *state->value : T{};
    }
};

template <class T>
auto PromiseBase::await_transform(Task<T>&& task) {
    auto state = task.State();
    wait = Wait{};
    if (task.HasCoroutine()) {
        pendingChild = task.Release();
    } else if (state->done) {
        return TaskAwaiter<T>{state, true};
    } else {
        wait.kind = WaitKind::Until;
        wait.predicate = [state] { return state->done; };
        SetSuspendFrame();
    }
    return TaskAwaiter<T>{state, false};
}

}  // namespace routine_detail
