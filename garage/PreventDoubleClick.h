#pragma once
// Put next to a button: a press makes it (and otherButtons) unusable, so a second tap cannot repeat the
// action; with AutoReEnable they come back after 1 s.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Button;

class PreventDoubleClick : public Behaviour {
public:
    static constexpr float kReEnableDelay = 1.0f;

    std::vector<Ref<Button>> otherButtons;
    bool AutoReEnable = false;

    PreventDoubleClick();
    // Without a button on its object it disables itself.
    void Start() override;

private:
    void OnPress();
    void SetAll(bool interactable);
    Ref<Button> button_;
};
