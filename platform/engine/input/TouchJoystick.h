#pragma once
// A named on-screen stick. Its value is the finger's offset from the centre divided by movementRange,
// at most 1 long; it is published as the axes "<name>-X" and "<name>-Y" unless other names are set.
// The centre is the middle of the control's rect, or where the finger went down when floating (or when
// the control has no rect).
#include <string>

#include "engine/input/TouchControl.h"
#include "engine/math/Vector2.h"
#include "engine/object/Event.h"

class TouchJoystick : public TouchControl {
public:
    Vector2 value() const { return value_; }
    // The knob's offset from the centre in pixels (for the UI that draws it).
    Vector2 knobOffset() const { return value_ * movementRange_; }
    bool isMoving() const { return moving_; }

    float movementRange() const { return movementRange_; }
    void SetMovementRange(float pixels) { movementRange_ = pixels > 1.0f ? pixels : 1.0f; }
    bool floating() const { return floating_; }
    void SetFloating(bool floating) { floating_ = floating; }
    // Values shorter than this read as zero.
    float deadZone() const { return deadZone_; }
    void SetDeadZone(float deadZone) { deadZone_ = deadZone; }

    std::string horizontalAxisName() const;
    std::string verticalAxisName() const;
    void SetAxisNames(const std::string& horizontal, const std::string& vertical) {
        horizontalAxis_ = horizontal;
        verticalAxis_ = vertical;
    }

    // A move starts when a finger (or a script) takes the stick and ends when it lets go.
    Event<>& onMoveStart() { return onMoveStart_; }
    Event<Vector2>& onMove() { return onMove_; }  // every frame the value changes while moving
    Event<>& onMoveEnd() { return onMoveEnd_; }

protected:
    void OnFingerDown(const Vector2& position) override;
    void OnFingerMove(const Vector2& position, const Vector2& delta) override;
    void OnFingerUp(const Vector2& position, bool canceled) override;
    void EndFrame() override;
    void ResetState() override;

private:
    Vector2 ValueAt(const Vector2& position) const;

    float movementRange_ = 100.0f;
    bool floating_ = false;
    float deadZone_ = 0.0f;
    std::string horizontalAxis_;
    std::string verticalAxis_;
    Vector2 origin_;
    Vector2 fingerValue_;
    bool fingerHeld_ = false;
    Vector2 value_;
    bool moving_ = false;
    Event<> onMoveStart_;
    Event<Vector2> onMove_;
    Event<> onMoveEnd_;
};
