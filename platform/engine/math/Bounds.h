#pragma once
// Axis-aligned box given by its centre and half size (extents).
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(const Vector3& size) { extents = size * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMin(const Vector3& value) { SetMinMax(value, max()); }
    void SetMax(const Vector3& value) { SetMinMax(min(), value); }
    void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    // Grows to include the point / the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    // Grows the size (not the extents) by amount on every axis.
    void Expand(float amount);
    void Expand(const Vector3& amount);

    // Faces count as inside.
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    Vector3 ClosestPoint(const Vector3& point) const;
    bool IntersectRay(const Ray& ray) const;
    // distance: along the ray to the entry point; negative when the ray starts inside the box.
    bool IntersectRay(const Ray& ray, float& distance) const;

    friend bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
    friend bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};
