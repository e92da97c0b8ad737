/*
 * Schedules coroutines as entries, each with a stack of nested frames, innermost last. A co_await
 * goes through await_transform, which leaves a wait record or a pending child in the promise;
 * Drive reads it after the suspension to push, pop or stop, and RunRoutines resumes the entry once
 * Ready accepts the wait. Entries sit in the shared engine state, where they are first marked dead
 * and later swept out by RunRoutines.
 */
#include "engine/object/Routine.h"

#include <exception>

#include "engine/object/Behaviour.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "internal/EngineState.h"

using namespace engine_detail;

namespace routine_detail {

void PromiseBase::unhandled_exception() {
    failed = true;
    try {
        // Rethrows the exception in flight to tell its type apart. It goes no further than the
        // log; Drive learns of it through failed.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in routine: ") + e.what());
    } catch (...) {
        Debug::LogError("Unknown exception in routine");
    }
}

void PromiseBase::SetSuspendFrame() { wait.frame = S().frameCount; }

namespace {
// Clears what a previous wait left, without rebuilding the whole record on the hot path.
inline void ResetWait(Wait& w) {
    if (w.predicate) w.predicate = nullptr;
    if (w.operation) w.operation.reset();
    w.until = 0.0;
}
}  // namespace

PromiseBase::Suspend PromiseBase::await_transform(NextFrame) {
    ResetWait(wait);
    wait.kind = WaitKind::NextFrame;
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitForEndOfFrame) {
    wait = Wait{};
    wait.kind = WaitKind::EndOfFrame;
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitForFixedUpdate) {
    wait = Wait{};
    wait.kind = WaitKind::FixedUpdate;
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitForSeconds w) {
    wait = Wait{};
    wait.kind = WaitKind::Seconds;
    // Stored as a deadline, not a countdown: a wait of 0.5 begun at time 4 is due at 4.5.
    wait.until = S().time + w.seconds;
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitForSecondsRealtime w) {
    wait = Wait{};
    wait.kind = WaitKind::SecondsRealtime;
    wait.until = S().realtime + w.seconds;
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitUntil w) {
    wait = Wait{};
    wait.kind = WaitKind::Until;
    wait.predicate = std::move(w.predicate);
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(WaitWhile w) {
    wait = Wait{};
    wait.kind = WaitKind::While;
    wait.predicate = std::move(w.predicate);
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(AsyncOperation op) {
    wait = Wait{};
    wait.kind = WaitKind::Operation;
    wait.operation = op.State();
    SetSuspendFrame();
    return {};
}
PromiseBase::Suspend PromiseBase::await_transform(Routine&& child) {
    wait = Wait{};
    // Release empties child, whose destructor would otherwise destroy the frame. No wait kind is
    // set because Drive starts the child without waiting.
    pendingChild = child.Release();
    return {};
}

namespace {

bool OwnerGone(const RoutineEntry& e) {
    if (!e.owned) return false;
    // The life record is tested before owner is touched, because that raw pointer may dangle once
    // the object is gone.
    if (!e.ownerLife || !e.ownerLife->object) return true;
    const Behaviour* b = e.owner;
    // An owner that is inactive in the hierarchy counts as gone too, so its routines are ended,
    // not paused.
    return !b->gameObject() || !b->gameObject()->activeInHierarchy();
}

void DestroyEntry(RoutineEntry& e) {
    // Innermost first: an outer frame may own state the inner one points at.
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it)
        if (it->handle) it->handle.destroy();
    e.stack.clear();
    // The entry itself stays listed, since a caller may be iterating over the list.
    e.dead = true;
}

// Runs the entry's innermost routine until it waits on something, handling nested starts and ends.
void Drive(RoutineEntry& e) {
    // Tells StopEntry and RunRoutines that a frame of this entry is executing, so it must be
    // neither destroyed nor resumed until it suspends.
    e.running = true;
    while (!e.stack.empty() && !e.dead) {
        Frame f = e.stack.back();
        f.promise->wait.kind = WaitKind::None;
        f.handle.resume();
        if (e.dead) {  // stopped from inside: the frames are all suspended now
            e.running = false;
            DestroyEntry(e);
            return;
        }
        if (f.handle.done()) {
            // Copied before destroy, because the promise lives inside the coroutine frame.
            const bool failed = f.promise->failed;
            f.handle.destroy();
            e.stack.pop_back();
            if (failed) {  // the routines awaiting a failed one end with it
                DestroyEntry(e);
                break;
            }
            continue;  // resume the caller at once
        }
        // When A awaits B, the stack [A] becomes [A, B] and the loop runs B. Once B ends it is
        // popped, and A resumes within the same Drive call if B never had to wait.
        if (f.promise->pendingChild.handle) {
            Frame child = f.promise->pendingChild;
            f.promise->pendingChild = {};
            e.stack.push_back(child);
            continue;  // a nested routine starts at once
        }
        break;
    }
    e.running = false;
    if (e.stack.empty()) e.dead = true;
}

bool Ready(const Wait& w, WaitKind stage) {
    auto& s = S();
    switch (stage) {
        // These two stages look only at the kind, so such a wait may end in the frame in which it
        // began.
        case WaitKind::EndOfFrame: return w.kind == WaitKind::EndOfFrame;
        case WaitKind::FixedUpdate: return w.kind == WaitKind::FixedUpdate;
        default: break;
    }
    // A wait begun in frame 7 cannot end before frame 8, even if its condition already holds.
    if (w.frame >= s.frameCount) return false;
    switch (w.kind) {
        case WaitKind::NextFrame: return true;
        // The small tolerance keeps rounding in the time sum from costing an extra frame.
        case WaitKind::Seconds: return s.time + 1e-9 >= w.until;
        case WaitKind::SecondsRealtime: return s.realtime + 1e-9 >= w.until;
        // An empty predicate counts as satisfied, since calling an empty std::function would
        // throw.
        case WaitKind::Until: return !w.predicate || w.predicate();
        case WaitKind::While: return !w.predicate || !w.predicate();
        case WaitKind::Operation: return !w.operation || w.operation->isDone;
        default: return false;
    }
}

}  // namespace

Coroutine Start(Frame frame, const Behaviour* owner) {
    // A Routine that was moved from or already released has no frame; the caller gets the "none"
    // Coroutine.
    if (!frame.handle) return {};
    auto& s = S();
    auto e = std::make_unique<RoutineEntry>();
    e->id = s.nextRoutineId++;
    e->stack.push_back(frame);
    if (owner) {
        e->owned = true;
        e->owner = owner;
        e->ownerLife = owner->Life();
    }
    RoutineEntry* raw = e.get();
    // Listed before it is driven, so the routine can be stopped during its first run. raw stays
    // valid if the list grows meanwhile, because the entry has its own allocation.
    s.routines.push_back(std::move(e));
    const int id = raw->id;
    Drive(*raw);  // runs at once up to its first wait
    return Coroutine{id};
}

void StopEntry(RoutineEntry& r) {
    if (r.dead) return;
    if (r.running)
        r.dead = true;  // Drive destroys the frames once the running one has suspended
    else
        DestroyEntry(r);
}

void Stop(Coroutine c) {
    if (!c) return;
    for (auto& r : S().routines)
        if (r->id == c.id) StopEntry(*r);
}

void StopAll(const Behaviour* owner) {
    for (auto& r : S().routines)
        if (r->owned && r->owner == owner) StopEntry(*r);
}

int RunningCount() {
    int n = 0;
    for (auto& r : S().routines)
        if (!r->dead) ++n;
    return n;
}

}  // namespace routine_detail

Coroutine StartRoutine(Routine routine) { return routine_detail::Start(routine.Release(), nullptr); }
void StopRoutine(Coroutine c) { routine_detail::Stop(c); }

namespace engine_detail {

void RunRoutines(WaitKind stage) {
    auto& s = S();
    const size_t n = s.routines.size();  // routines started during this pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index on each turn, because a routine that starts another one may make the
        // list reallocate.
        RoutineEntry* r = s.routines[i].get();
        if (r->dead || r->running || r->stack.empty()) continue;
        if (routine_detail::OwnerGone(*r)) {
            routine_detail::DestroyEntry(*r);
            continue;
        }
        // Only the innermost frame's wait matters; the outer ones are held up by the routine they
        // await.
        if (!routine_detail::Ready(r->stack.back().promise->wait, stage)) continue;
        routine_detail::Drive(*r);
    }
    // Drop finished entries unless one is still on the call stack (a routine that runs this pass).
    size_t w = 0;
    for (size_t k = 0; k < s.routines.size(); ++k)
        if (!s.routines[k]->dead || s.routines[k]->running) {
            // Compacts in place and keeps the starting order: with B dead in A, B, C, entry C
            // moves to slot 1 and the size becomes 2.
            if (w != k) s.routines[w] = std::move(s.routines[k]);
            ++w;
        }
    s.routines.resize(w);
}

// Destroys frames without looking at running, so it must not be called from inside a routine.
void DestroyAllRoutines() {
    auto& s = S();
    for (auto& r : s.routines) routine_detail::DestroyEntry(*r);
    s.routines.clear();
}

}  // namespace engine_detail
