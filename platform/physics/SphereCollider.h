#pragma once
#include "engine/math/Vector3.h"
#include "physics/Collider.h"

// A sphere; the radius scales with the largest axis of the transform's scale.
class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);

private:
    Vector3 center_;
    float radius_ = 0.5f;
};
