/*
 * Grows boxes and answers overlap, nearest-point and ray queries. Storage is centre and extents,
 * but most of the work is done on the min and max corners, which are derived on demand and folded
 * back through SetMinMax.
 */
#include "engine/math/Bounds.h"

#include <cmath>
#include <limits>
#include <utility>

void Bounds::Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

// Two opposite corners are enough, because the box is axis-aligned.
void Bounds::Encapsulate(const Bounds& other) {
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
}

void Bounds::Expand(float amount) {
    // Half goes to each side: size 2 expanded by 1 becomes 3, so extents go from 1 to 1.5.
    const float half = amount * 0.5f;
    extents += Vector3(half, half, half);
}

void Bounds::Expand(const Vector3& amount) { extents += amount * 0.5f; }

bool Bounds::Contains(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

// Clamps each axis separately, so a point already inside comes back unchanged.
Vector3 Bounds::ClosestPoint(const Vector3& point) const { return Vector3::Min(Vector3::Max(point, min()), max()); }

bool Bounds::IntersectRay(const Ray& ray) const {
    float distance;
    return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slab test: the entry is the latest near plane, the exit the earliest far plane.
    const Vector3 lo = min(), hi = max();
    const Vector3& o = ray.origin();
    const Vector3& d = ray.direction();
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this slab never crosses its planes, and dividing could give 0/0 on a
        // face. It can hit only if its origin lies between them.
        if (d[axis] == 0.0f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis];
        float t1 = (hi[axis] - o[axis]) / d[axis];
        // A negative direction meets the max plane first. From 5 heading -1 towards the slab
        // -1..1, t0 = 6 and t1 = 4 become 4 and 6.
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::fmax(tNear, t0);
        tFar = std::fmin(tFar, t1);
        if (tNear > tFar) return false;
    }
    // distance is written only on a hit; a miss leaves the caller's value alone.
    if (tFar < 0.0f) return false;                // the box is behind the ray
    distance = std::isinf(tNear) ? 0.0f : tNear;  // infinite only for a zero direction
    return true;
}
