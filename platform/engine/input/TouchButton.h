#pragma once
// A named on-screen button: held while a finger is on it (or a script presses it by name). Optionally
// feeds a named axis with `axisValue` while held, for hold-to-turn and hold-to-scale controls.
#include <string>

#include "engine/input/TouchControl.h"
#include "engine/object/Event.h"

class TouchButton : public TouchControl {
public:
    bool isPressed() const { return pressed_; }
    bool pressedDown() const { return down_; }  // went down this frame
    bool releasedUp() const { return up_; }     // went up this frame

    // While held the button adds `value` to the named axis (empty name: no axis).
    void SetAxis(const std::string& axisName, float value) {
        axisName_ = axisName;
        axisValue_ = value;
    }
    const std::string& axisName() const { return axisName_; }
    float axisValue() const { return axisValue_; }

    Event<>& onPressDown() { return onPressDown_; }
    Event<>& onPressUp() { return onPressUp_; }

protected:
    void OnFingerDown(const Vector2& position) override;
    void OnFingerUp(const Vector2& position, bool canceled) override;
    void EndFrame() override;
    void ResetState() override;

private:
    bool fingerHeld_ = false;
    bool pressed_ = false;
    bool down_ = false;
    bool up_ = false;
    std::string axisName_;
    float axisValue_ = 0.0f;
    Event<> onPressDown_;
    Event<> onPressUp_;
};
