/*
 * Implements the enabled switch, named timers and coroutine entry points of a component. Invoke
 * calls only append records to the shared timer list, and RunTimers, called once per Engine::Tick
 * after Update, fires those that are due and removes the dead ones. Names are looked up in the
 * behaviour's own table, so RegisterInvokable must come before Invoke.
 */
#include "engine/object/Behaviour.h"

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "internal/EngineState.h"

using namespace engine_detail;

Behaviour::~Behaviour() = default;

// Reached when a class does not override the hook. The bit makes ForEachStartedBehaviour drop the
// behaviour from that hook's list.
void Behaviour::FixedUpdate() { unusedHooks_ |= kFixedUpdateBit; }
void Behaviour::Update() { unusedHooks_ |= kUpdateBit; }
void Behaviour::LateUpdate() { unusedHooks_ |= kLateUpdateBit; }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // In these cases just the flag is stored and no callback runs.
    if (!Object::IsAlive(this) || !gameObject() || !gameObject()->activeInHierarchy() || !awoken_) return;
    if (enabled && !enabledCalled_) {
        // Set before the callback so that a nested SetEnabled(false) inside OnEnable sees it and
        // delivers the matching OnDisable.
        enabledCalled_ = true;
        SafeCall(this, "OnEnable", [this] { OnEnable(); });
        // May queue the same behaviour twice; RunPendingStarts skips one that has already started.
        if (!started_) S().pendingStart.push_back(Life());
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        SafeCall(this, "OnDisable", [this] { OnDisable(); });
    }
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    // Tests the object's active state only, so a disabled behaviour on an active object can still
    // start a routine.
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogWarning("Coroutine couldn't be started because the game object '" + name() + "' is inactive!", this);
        return {};
    }
    return routine_detail::Start(routine.Release(), this);
}
void Behaviour::StopCoroutine(Coroutine routine) { routine_detail::Stop(routine); }
void Behaviour::StopAllCoroutines() { routine_detail::StopAll(this); }

void Behaviour::RegisterInvokable(const std::string& methodName, std::function<void()> fn) {
    invokables_[methodName] = std::move(fn);
}

void Behaviour::Invoke(const std::string& methodName, float time) {
    if (!invokables_.count(methodName)) {
        Debug::LogError("Trying to Invoke method: " + name() + "." + methodName + " couldn't be called.", this);
        return;
    }
    auto& s = S();
    // A negative delay counts as 0. Invoked from Update, such a timer fires later in the same
    // frame; from a timer callback, it waits for the next.
    s.timers.push_back({Life(), this, methodName, s.time + std::max(0.0f, time), 0.0f, false, false});
}

void Behaviour::InvokeRepeating(const std::string& methodName, float time, float repeatRate) {
    if (!invokables_.count(methodName)) {
        Debug::LogError("Trying to Invoke method: " + name() + "." + methodName + " couldn't be called.", this);
        return;
    }
    if (repeatRate <= 0.0f) {
        // A zero rate would fire forever within one frame.
        Debug::LogError("InvokeRepeating: repeat rate of " + methodName + " must be greater than zero.", this);
        return;
    }
    auto& s = S();
    s.timers.push_back({Life(), this, methodName, s.time + std::max(0.0f, time), repeatRate, true, false});
}

void Behaviour::CancelInvoke() {
    // Timers are flagged, not erased, because RunTimers may be in the middle of walking this list
    // by index. It removes them at its end.
    for (auto& t : S().timers)
        if (t.behaviour == this) t.cancelled = true;
}
void Behaviour::CancelInvoke(const std::string& methodName) {
    for (auto& t : S().timers)
        if (t.behaviour == this && t.name == methodName) t.cancelled = true;
}
bool Behaviour::IsInvoking() const {
    // The owner handle is tested as well as the pointer, since a timer can outlast its behaviour
    // until the next cleanup.
    for (auto& t : S().timers)
        if (t.behaviour == this && !t.cancelled && t.owner && t.owner->object) return true;
    return false;
}
bool Behaviour::IsInvoking(const std::string& methodName) const {
    for (auto& t : S().timers)
        if (t.behaviour == this && t.name == methodName && !t.cancelled && t.owner && t.owner->object) return true;
    return false;
}

namespace engine_detail {

void RunTimers() {
    auto& s = S();
    // Fire in due order; timers added while firing wait for the next frame.
    const size_t n = s.timers.size();
    std::vector<size_t> due;
    for (size_t i = 0; i < n; ++i) {
        auto& t = s.timers[i];
        if (!t.cancelled && t.owner && t.owner->object && t.due <= s.time + 1e-9) due.push_back(i);
    }
    // Stable, so timers with the same due time fire in the order they were added.
    std::stable_sort(due.begin(), due.end(), [&](size_t a, size_t b) { return s.timers[a].due < s.timers[b].due; });
    for (size_t i : due) {
        auto& t = s.timers[i];
        // Checked again because an earlier callback in this pass may have cancelled the timer or
        // destroyed its owner.
        if (t.cancelled || !t.owner || !t.owner->object) continue;
        Behaviour* b = t.behaviour;
        // Copied, as the callback may add timers and move the list's storage; t must not be used
        // after the call.
        std::string name = t.name;
        if (t.repeating) {
            // Catch up at most one call per frame; the next one keeps the rate's grid.
            t.due += t.rate;
            // With rate 1 and due 5, firing at 5.25 sets the next call to 6. Firing at 7.5 finds 6
            // already past and sets 8.5.
            if (t.due <= s.time) t.due = s.time + t.rate;
        } else {
            // Marked before the call, so inside the callback IsInvoking is false for this timer
            // and the method can Invoke itself again.
            t.cancelled = true;
        }
        auto& inv = EngineAccess::invokables(b);
        auto it = inv.find(name);
        if (it == inv.end()) continue;
        // A copy keeps the function alive if the callback registers a new one under the same name.
        auto fn = it->second;
        SafeCall(b, name.c_str(), fn);
    }
    size_t w = 0;
    // Closes the gaps in place and keeps the remaining timers in order.
    for (size_t r = 0; r < s.timers.size(); ++r) {
        auto& t = s.timers[r];
        if (!t.cancelled && t.owner && t.owner->object) {
            if (w != r) s.timers[w] = std::move(t);
            ++w;
        }
    }
    s.timers.resize(w);
}

}  // namespace engine_detail
