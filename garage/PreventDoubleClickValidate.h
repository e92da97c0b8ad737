#pragma once
// Put next to a submit button: a press with at least 4 characters in inptValidate makes the button
// unusable (again usable after 0.5 s with resetButton); shorter texts change nothing.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Button;
class InputField;

class PreventDoubleClickValidate : public Behaviour {
public:
    static constexpr int kMinLength = 4;  // characters (code points), not bytes
    static constexpr float kResetDelay = 0.5f;

    Ref<InputField> inptValidate;
    bool resetButton = false;

    PreventDoubleClickValidate();
    void Start() override;

private:
    void OnPress();
    Ref<Button> button_;
};
