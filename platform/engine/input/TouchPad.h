#pragma once
// A named drag area: while a finger drags on it, the frame's movement in pixels times `sensitivity` is
// published as the axes "<name>-X" and "<name>-Y" (so "TouchPad-X" for a pad named "TouchPad"); both
// read 0 in frames without movement.
#include <string>

#include "engine/input/TouchControl.h"
#include "engine/math/Vector2.h"
#include "engine/object/Event.h"

class TouchPad : public TouchControl {
public:
    // This frame's movement (already multiplied by the sensitivity).
    Vector2 delta() const { return delta_; }

    float sensitivity() const { return sensitivity_; }
    void SetSensitivity(float s) { sensitivity_ = s; }

    std::string horizontalAxisName() const;
    std::string verticalAxisName() const;
    void SetAxisNames(const std::string& horizontal, const std::string& vertical) {
        horizontalAxis_ = horizontal;
        verticalAxis_ = vertical;
    }

    Event<>& onTouchStart() { return onTouchStart_; }
    Event<Vector2>& onDrag() { return onDrag_; }  // each frame with movement, with that frame's delta
    Event<>& onRelease() { return onRelease_; }

protected:
    void OnFingerDown(const Vector2& position) override;
    void OnFingerMove(const Vector2& position, const Vector2& delta) override;
    void OnFingerUp(const Vector2& position, bool canceled) override;
    void EndFrame() override;
    void ResetState() override;

private:
    float sensitivity_ = 1.0f;
    std::string horizontalAxis_;
    std::string verticalAxis_;
    Vector2 fingerDelta_;
    bool started_ = false;
    bool released_ = false;
    bool scriptedTouch_ = false;
    Vector2 delta_;
    Event<> onTouchStart_;
    Event<Vector2> onDrag_;
    Event<> onRelease_;
};
