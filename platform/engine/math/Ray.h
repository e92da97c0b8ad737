#pragma once
// Half-line from origin along a unit direction.
#include "engine/math/Vector3.h"

class Ray {
public:
    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin_(origin), direction_(direction.normalized()) {}

    const Vector3& origin() const { return origin_; }
    void SetOrigin(const Vector3& origin) { origin_ = origin; }
    const Vector3& direction() const { return direction_; }
    // Stored normalised; a zero direction stays zero.
    void SetDirection(const Vector3& direction) { direction_ = direction.normalized(); }

    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    Vector3 origin_;
    Vector3 direction_;
};
