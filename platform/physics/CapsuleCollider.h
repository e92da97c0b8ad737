#pragma once
#include "engine/math/Vector3.h"
#include "physics/Collider.h"

// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    float height() const { return height_; }
    void SetHeight(float h);
    int direction() const { return direction_; }
    void SetDirection(int axis);

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};
