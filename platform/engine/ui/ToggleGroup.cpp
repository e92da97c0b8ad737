/*
 * Keeps a set of toggles in step so that switching one on can switch its peers off. Toggles enter
 * and leave through RegisterToggle and UnregisterToggle, and the queries and switches work on the
 * list that toggles() makes from the live references. EnsureValidState repairs the on/off state at
 * Start and at OnEnable.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

void ToggleGroup::Start() { EnsureValidState(); }
void ToggleGroup::OnEnable() { EnsureValidState(); }

std::vector<Toggle*> ToggleGroup::toggles() const {
    // A fresh list, so a callback that registers or unregisters toggles does not disturb a loop
    // over it.
    std::vector<Toggle*> out;
    for (const auto& t : toggles_)
        if (Toggle* p = t.get()) out.push_back(p);
    return out;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle) return;
    // Dead references go first, so they do not pile up; a toggle that is already listed keeps its
    // place.
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return !t; }),
                   toggles_.end());
    for (const auto& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    for (Toggle* t : toggles()) {
        if (t == toggle) continue;
        t->Set(false, sendCallback);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return true;
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff_;
    // Code that runs inside the Set calls sees switching off as allowed; the previous setting
    // returns after the loop.
    allowSwitchOff_ = true;
    for (Toggle* t : toggles()) t->Set(false, sendCallback);
    allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
    const auto all = toggles();
    if (!allowSwitchOff_ && !AnyTogglesOn() && !all.empty()) {
        all.front()->SetIsOn(true);
        NotifyToggleOn(all.front());
    }
    // Asked again because the step above may have changed the states. This reduction runs whatever
    // allowSwitchOff_ says, and the earliest registered toggle wins.
    const auto on = ActiveToggles();
    if (on.size() > 1) {
        Toggle* first = on.front();
        for (Toggle* t : on)
            if (t != first) t->SetIsOn(false);
    }
}
