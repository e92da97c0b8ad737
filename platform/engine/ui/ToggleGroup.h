#pragma once
// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Toggle;

class ToggleGroup : public Behaviour {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool v) { allowSwitchOff_ = v; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // `toggle` came on: every other toggle of the group goes off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Without allowSwitchOff: switches the first toggle on when none is, and all but one off when
    // several are.
    void EnsureValidState();
    // Registered toggles, in registration order.
    std::vector<Toggle*> toggles() const;

    void Start() override;
    void OnEnable() override;

private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};
