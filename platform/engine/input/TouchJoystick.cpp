/*
 * Turns a finger or a scripted position into a stick value and publishes it as two axes. The
 * finger callbacks just record state; EndFrame, run from TouchControls::ProcessFrame, picks the
 * source, updates value_ and fires the move events.
 */
#include "engine/input/TouchJoystick.h"

#include "engine/input/TouchControls.h"

std::string TouchJoystick::horizontalAxisName() const {
    return horizontalAxis_.empty() ? controlName() + "-X" : horizontalAxis_;
}
std::string TouchJoystick::verticalAxisName() const {
    return verticalAxis_.empty() ? controlName() + "-Y" : verticalAxis_;
}

// With the origin at (100, 100) and a range of 50, a finger at (125, 100) gives (0.5, 0), and one
// at (200, 100) is clamped from (2, 0) to (1, 0).
Vector2 TouchJoystick::ValueAt(const Vector2& position) const {
    return Vector2::ClampMagnitude((position - origin_) / movementRange_, 1.0f);
}

void TouchJoystick::OnFingerDown(const Vector2& position) {
    Rect rect;
    origin_ = (!floating_ && GetScreenRect(rect)) ? rect.center() : position;
    fingerHeld_ = true;
    fingerValue_ = ValueAt(position);
}

void TouchJoystick::OnFingerMove(const Vector2& position, const Vector2&) { fingerValue_ = ValueAt(position); }

void TouchJoystick::OnFingerUp(const Vector2&, bool) {
    fingerHeld_ = false;
    fingerValue_ = Vector2::zero;
}

void TouchJoystick::EndFrame() {
    Vector2 scripted;
    const bool hasScripted = TouchControls::ScriptedJoystick(controlName(), scripted);
    const bool active = fingerHeld_ || hasScripted;
    // A finger takes priority over a script. A stick resting inside the dead zone still counts as
    // active.
    Vector2 v = fingerHeld_ ? fingerValue_ : (hasScripted ? scripted : Vector2::zero);
    if (v.magnitude() < deadZone_) v = Vector2::zero;

    const bool starting = active && !moving_;
    const bool changed = v != value_;
    value_ = v;
    if (starting) {
        moving_ = true;
        onMoveStart_.Invoke();
    }
    if (active && changed) onMove_.Invoke(v);
    if (!active && moving_) {
        moving_ = false;
        value_ = Vector2::zero;
        onMoveEnd_.Invoke();
    }
    // Published after the events, so a move handler that calls GetAxis does not yet see this
    // stick's share.
    TouchControls::PublishAxis(horizontalAxisName(), value_.x);
    TouchControls::PublishAxis(verticalAxisName(), value_.y);
}

void TouchJoystick::ResetState() {
    fingerHeld_ = false;
    fingerValue_ = value_ = Vector2::zero;
    moving_ = false;
}
