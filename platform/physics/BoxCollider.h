#pragma once
#include "engine/math/Vector3.h"
#include "physics/Collider.h"

// A box of `size` around `center`, both in the object's local space (scaled by the transform).
class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c);
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s);

private:
    Vector3 center_;
    Vector3 size_ = Vector3(1, 1, 1);
};
