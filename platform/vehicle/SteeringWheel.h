#pragma once
// The on-screen steering wheel: dragged around its centre it turns up to maximumSteeringAngle either way
// and reports input() from -1 (full left) to 1 (full right); let go, it turns back to the middle.
// The UI feeds it pointer positions in screen pixels; on a RectTransform it also shows its angle.
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

class SteeringWheel : public Behaviour {
public:
    float maximumSteeringAngle = 200.0f;  // degrees
    float wheelReleasedSpeed = 350.0f;    // degrees per second back to the middle

    void SetCenter(const Vector2& screenCenter) { center_ = screenCenter; }
    void PointerDown(const Vector2& screenPosition);
    void Drag(const Vector2& screenPosition);
    void PointerUp();
    bool held() const { return held_; }
    float angle() const { return angle_; }
    float input() const;

protected:
    void Update() override;

private:
    static float Bearing(const Vector2& v);
    Vector2 center_;
    bool held_ = false;
    float angle_ = 0.0f;
    float lastBearing_ = 0.0f;
};
