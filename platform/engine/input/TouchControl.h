#pragma once
// Base of the on-screen touch controls (TouchButton, TouchJoystick, TouchPad): a behaviour on a UI object
// that takes one finger which goes down inside it and follows that finger until it lifts. With no touches
// the left mouse button acts as finger -1. While enabled and active the control is listed by
// TouchControls, which updates it at the input stage of every frame (before any Update runs).
//
// Where a control listens: its own screen rect when one is set (SetScreenRect), otherwise the rect that
// the UI's provider reports for its object (TouchControls::SetScreenRectProvider). A control with neither
// is moved only by scripted calls.
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

class TouchControl : public Behaviour {
public:
    ~TouchControl() override;

    // The name game code reads it by; the game object's name when none is set.
    const std::string& controlName() const;
    void SetControlName(const std::string& name) { controlName_ = name; }

    // Screen pixels, origin bottom-left.
    void SetScreenRect(const Rect& rect);
    void ClearScreenRect() { hasRect_ = false; }
    // The rect the control listens in; false when it has none.
    bool GetScreenRect(Rect& out) const;

    // A finger (or the mouse) is on the control.
    bool isTouched() const { return finger_ != kNoFinger; }
    int fingerId() const { return finger_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    static constexpr int kNoFinger = -1000;
    // Finger events, in screen pixels. Release comes with canceled true when the touch was cancelled or
    // the control lost its finger for another reason.
    virtual void OnFingerDown(const Vector2& /*position*/) {}
    virtual void OnFingerMove(const Vector2& /*position*/, const Vector2& /*delta*/) {}
    virtual void OnFingerUp(const Vector2& /*position*/, bool /*canceled*/) {}
    // Once per frame after the fingers: settle the frame's state, raise events, publish axes and buttons.
    virtual void EndFrame() = 0;
    // Back to rest without events (the control is disabled or everything is reset).
    virtual void ResetState() {}

private:
    friend class TouchControls;
    std::string controlName_;
    Rect rect_;
    bool hasRect_ = false;
    int finger_ = kNoFinger;
    Vector2 lastPosition_;
    bool listed_ = false;
};
