/*
 * The finger callbacks only set a flag; EndFrame merges it with scripted presses, derives the
 * edges and publishes the result.
 */
#include "engine/input/TouchButton.h"

#include "engine/input/TouchControls.h"

void TouchButton::OnFingerDown(const Vector2&) { fingerHeld_ = true; }
void TouchButton::OnFingerUp(const Vector2&, bool) { fingerHeld_ = false; }

void TouchButton::EndFrame() {
    const std::string& name = controlName();
    const bool now = fingerHeld_ || TouchControls::ScriptedButton(name);
    // pressed_ still holds the previous frame's value, so both edges come before its update.
    down_ = now && !pressed_;
    up_ = !now && pressed_;
    pressed_ = now;
    TouchControls::PublishButton(name, pressed_);
    if (!axisName_.empty()) TouchControls::PublishAxis(axisName_, pressed_ ? axisValue_ : 0.0f);
    if (down_) onPressDown_.Invoke();
    if (up_) onPressUp_.Invoke();
}

void TouchButton::ResetState() { fingerHeld_ = pressed_ = down_ = up_ = false; }
