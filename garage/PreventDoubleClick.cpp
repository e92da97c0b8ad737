// The double-press guards.
#include "garage/PreventDoubleClick.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "garage/PreventDoubleClickValidate.h"
#include "text/Utf8.h"

namespace {

// Counts decoded characters instead of bytes: "é" takes two bytes in UTF-8 but counts as one here.
int CodePoints(const std::string& utf8) { return static_cast<int>(DecodeUtf8(utf8).size()); }

}  // namespace

// Timers keep running while the guard is disabled, so a button is never left unusable by a hidden panel.
PreventDoubleClick::PreventDoubleClick() {
    // Invoke finds this action by its name, so the string must match the one used in OnPress.
    RegisterInvokable("ReEnable", [this] { SetAll(true); });
}

void PreventDoubleClick::Start() {
    button_ = GetComponent<Button>();
    if (!button_) {
        SetEnabled(false);
        return;
    }
    button_->onClick().AddListener([this] { OnPress(); }, this);
}

void PreventDoubleClick::SetAll(bool interactable) {
    if (button_) button_->SetInteractable(interactable);
    for (auto& b : otherButtons)
        if (b) b->SetInteractable(interactable);
}

void PreventDoubleClick::OnPress() {
    // Without AutoReEnable nothing in this class turns the buttons on again; that is then left to
    // other code.
    SetAll(false);
    if (AutoReEnable) Invoke("ReEnable", kReEnableDelay);
}

PreventDoubleClickValidate::PreventDoubleClickValidate() {
    RegisterInvokable("ReEnable", [this] {
        if (button_) button_->SetInteractable(true);
    });
}

void PreventDoubleClickValidate::Start() {
    button_ = GetComponent<Button>();
    if (!button_) return;
    button_->onClick().AddListener([this] { OnPress(); }, this);
}

void PreventDoubleClickValidate::OnPress() {
    // A missing input field counts as too short. Three characters return here and leave the button
    // usable; four go on.
    if (!inptValidate || CodePoints(inptValidate->text()) < kMinLength) return;
    // No null check is needed: OnPress is bound only after Start has found the button.
    button_->SetInteractable(false);
    if (resetButton) Invoke("ReEnable", kResetDelay);
}
