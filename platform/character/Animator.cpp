/*
 * Runs one state machine per layer, driven by parameters stored under the hash of their name.
 * SetController fills both. A setter stores its value and evaluates at once, so a transition that
 * needs just conditions has happened by the time the call returns. Advance moves the clocks first
 * and then evaluates with exit times included. Parameters are shared by the layers, which are
 * evaluated in order, so a trigger consumed by one layer is already cleared for those after it.
 */
#include "character/Animator.h"

#include <algorithm>
#include <cstdint>

#include "engine/object/Debug.h"
#include "engine/object/Time.h"

// The result is reinterpreted as a signed int, so ids can be negative.
int Animator::StringToHash(const std::string& name) {
    // FNV-1a: stable across runs and platforms.
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned gives non-ASCII names the same hash whether or not plain char is
    // signed.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Replaces parameters and layers completely, so values set earlier are lost.
void Animator::SetController(const AnimatorController& controller) {
    params_.clear();
    for (const AnimatorParameter& p : controller.Parameters) {
        Param q{p.Type, p.Name};
        q.f = p.DefaultFloat;
        q.i = p.DefaultInt;
        q.b = p.DefaultBool;
        // Names are not compared again after this, so with two equal hashes the later parameter
        // replaces the earlier one.
        params_[StringToHash(p.Name)] = q;
    }
    layers_.clear();
    for (const AnimatorLayerData& l : controller.Layers) {
        Layer layer{l, 0, 0.0f};
        const int def = StateIndex(layer, l.DefaultState);
        // An unknown default state falls back to the first one.
        layer.state = def >= 0 ? def : 0;
        layers_.push_back(std::move(layer));
    }
    // Transitions whose conditions already hold with the default values are taken right away.
    Evaluate(false);
}

// Used by the setters, which warn about an unknown id; the const overload behind the getters and
// conditions stays silent.
Animator::Param* Animator::Find(int id, const char* what) {
    auto it = params_.find(id);
    if (it == params_.end()) {
        Debug::LogWarning(std::string("[Animator] ") + what + ": no parameter with id " + std::to_string(id), this);
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::Find(int id) const {
    auto it = params_.find(id);
    return it == params_.end() ? nullptr : &it->second;
}

// The name overloads hash the string and forward to the id version. The parameter's declared type
// is not checked, so each setter writes its own field whatever that type is.
void Animator::SetFloat(const std::string& name, float value) { SetFloat(StringToHash(name), value); }
void Animator::SetFloat(int id, float value) {
    if (Param* p = Find(id, "SetFloat")) {
        p->f = value;
        Evaluate(false);
    }
}
float Animator::GetFloat(const std::string& name) const { return GetFloat(StringToHash(name)); }
float Animator::GetFloat(int id) const {
    const Param* p = Find(id);
    return p ? p->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) { SetInteger(StringToHash(name), value); }
void Animator::SetInteger(int id, int value) {
    if (Param* p = Find(id, "SetInteger")) {
        p->i = value;
        Evaluate(false);
    }
}
int Animator::GetInteger(const std::string& name) const { return GetInteger(StringToHash(name)); }
int Animator::GetInteger(int id) const {
    const Param* p = Find(id);
    return p ? p->i : 0;
}
void Animator::SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
void Animator::SetBool(int id, bool value) {
    if (Param* p = Find(id, "SetBool")) {
        p->b = value;
        Evaluate(false);
    }
}
bool Animator::GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
bool Animator::GetBool(int id) const {
    const Param* p = Find(id);
    return p && p->b;
}
void Animator::SetTrigger(const std::string& name) { SetTrigger(StringToHash(name)); }
// The flag stays set until a transition that tests it is taken or ResetTrigger clears it, so a
// trigger set too early can still fire later.
void Animator::SetTrigger(int id) {
    if (Param* p = Find(id, "SetTrigger")) {
        p->b = true;
        Evaluate(false);
    }
}
void Animator::ResetTrigger(const std::string& name) { ResetTrigger(StringToHash(name)); }
void Animator::ResetTrigger(int id) {
    // Does not evaluate, so a transition waiting for the flag to be off is noticed at the next
    // setter or Advance.
    if (Param* p = Find(id, "ResetTrigger")) p->b = false;
}

std::string Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[layer].data.Name : std::string();
}
int Animator::GetLayerIndex(const std::string& name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (layers_[i].data.Name == name) return i;
    return -1;
}
float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[layer].data.Weight : 0.0f;
}
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < layerCount()) layers_[layer].data.Weight = weight;
}

// Returns the first match, or -1 if the layer has no such state.
int Animator::StateIndex(const Layer& l, const std::string& name) const {
    for (int i = 0; i < static_cast<int>(l.data.States.size()); ++i)
        if (l.data.States[i].Name == name) return i;
    return -1;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount() || layers_[layer].data.States.empty()) return info;
    const Layer& l = layers_[layer];
    const AnimatorStateData& s = l.data.States[l.state];
    info.name = s.Name;
    info.fullPath = l.data.Name + "." + s.Name;
    info.shortNameHash = StringToHash(s.Name);
    info.fullPathHash = StringToHash(info.fullPath);
    info.length = s.Length;
    info.loop = s.Loop;
    // Whole loops are included: time 2.5 in a state of length 2 gives 1.25. A state without length
    // counts as finished.
    info.normalizedTime = s.Length > 0.0f ? l.time / s.Length : 1.0f;
    return info;
}

// A negative layer means the first layer that has the state. An unknown name changes nothing.
// Transitions out of the new state are judged at the next evaluation.
void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    for (int i = 0; i < layerCount(); ++i) {
        if (layer >= 0 && i != layer) continue;
        const int s = StateIndex(layers_[i], stateName);
        if (s < 0) continue;
        layers_[i].state = s;
        layers_[i].time = normalizedTime * layers_[i].data.States[s].Length;
        if (layer < 0) break;
    }
}

// Conditions are joined by "and", so an empty list holds, while an unknown parameter makes the
// whole transition fail.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.Conditions) {
        const Param* p = Find(StringToHash(c.Parameter));
        if (!p) return false;
        const float v = p->type == AnimatorControllerParameterType::Int ? static_cast<float>(p->i) : p->f;
        switch (c.Mode) {
            case AnimatorConditionMode::If:
                if (!p->b) return false;
                break;
            case AnimatorConditionMode::IfNot:
                if (p->b) return false;
                break;
            case AnimatorConditionMode::Greater:
                // Written as a negated comparison so that a NaN value fails the condition.
                if (!(v > c.Threshold)) return false;
                break;
            case AnimatorConditionMode::Less:
                if (!(v < c.Threshold)) return false;
                break;
            case AnimatorConditionMode::Equals:
                if (v != c.Threshold) return false;
                break;
            case AnimatorConditionMode::NotEqual:
                if (v == c.Threshold) return false;
                break;
        }
    }
    return true;
}

// Clears just the triggers among the conditions; ordinary bools keep their value.
void Animator::Consume(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.Conditions) {
        auto it = params_.find(StringToHash(c.Parameter));
        if (it != params_.end() && it->second.type == AnimatorControllerParameterType::Trigger) it->second.b = false;
    }
}

// Takes the first transition in list order that qualifies, then looks again from the new state.
// The setters pass false, which leaves transitions with an exit time to Advance.
void Animator::Evaluate(bool exitTimeToo) {
    for (Layer& l : layers_) {
        if (l.data.States.empty()) continue;
        // A bounded number of hops per evaluation: a graph with a loop of instant transitions cannot hang.
        for (int hop = 0; hop < 8; ++hop) {
            const AnimatorStateData& cur = l.data.States[l.state];
            const float normalized = cur.Length > 0.0f ? l.time / cur.Length : 1.0f;
            const AnimatorTransition* taken = nullptr;
            for (const AnimatorTransition& t : l.data.Transitions) {
                if (t.From != "Any" && t.From != cur.Name) continue;
                if (t.From == "Any" && t.To == cur.Name) continue;  // no self-restart through Any
                if (t.HasExitTime && (!exitTimeToo || normalized < t.ExitTime)) continue;
                if (!t.HasExitTime && t.Conditions.empty()) continue;  // would fire forever
                if (!ConditionsHold(t)) continue;
                taken = &t;
                break;
            }
            if (!taken) break;
            const int to = StateIndex(l, taken->To);
            // Leaving before Consume keeps the trigger set when the target state does not exist.
            if (to < 0) break;
            Consume(*taken);
            // Time past the exit point carries into the next state.
            float carry = 0.0f;
            // With length 2, exit time 0.75 and time 1.7, the exit point is 1.5 and the next state
            // starts at 0.2.
            if (taken->HasExitTime && cur.Length > 0.0f) carry = std::max(0.0f, l.time - taken->ExitTime * cur.Length);
            l.state = to;
            l.time = carry;
        }
    }
}

void Animator::Advance(float dt) {
    // The negated test also turns away NaN.
    if (!(dt > 0.0f)) return;
    for (Layer& l : layers_) {
        if (l.data.States.empty()) continue;
        const AnimatorStateData& s = l.data.States[l.state];
        l.time += dt * speed_ * s.Speed;
        // A clip that does not loop holds its last frame.
        if (!s.Loop && s.Length > 0.0f && l.time > s.Length && !l.data.Transitions.empty()) {
            // A state with its own exit-time transition is not held, so its clock can reach an
            // exit time above 1 and the overshoot is kept for the carry in Evaluate.
            bool leaves = false;
            for (const AnimatorTransition& t : l.data.Transitions)
                if (t.From == s.Name && t.HasExitTime) leaves = true;
            if (!leaves) l.time = s.Length;
        }
    }
    Evaluate(true);
}

// A zero frame time, as when the game is paused, changes nothing; setters still evaluate.
void Animator::Update() { Advance(Time::deltaTime()); }
