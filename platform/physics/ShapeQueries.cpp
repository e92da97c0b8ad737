/*
 * Finds where a ray, or a sphere swept along a segment, first touches one collision shape.
 * CastAgainstShape takes the segment into the shape's local frame and solves boxes, spheres and
 * capsules directly; the remaining non-empty shapes go to Bullet's own tests in world space. A
 * swept sphere is handled there by growing the shape by its radius and casting a point. The local
 * helpers report the hit as a fraction of the segment, 0 at the start and 1 at the end, and treat
 * a start inside or touching the shape as no hit.
 */
#include "internal/ShapeQueries.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace {

// Mostly compared with squared lengths, where it stands for a length of about 3e-5; the slab test
// compares it with a single component of d.
constexpr float kEps = 1e-9f;

// Segment o + t d, t in [0, 1], against a sphere; a start inside is no hit.
bool SegmentSphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    const btVector3 m = o - c;
    const float cc = m.dot(m) - r * r;
    if (cc <= 0.0f) return false;
    const float a = d.dot(d);
    if (a < kEps) return false;
    const float b = m.dot(d);
    if (b > 0.0f) return false;  // pointing away
    const float disc = b * b - a * cc;
    if (disc < 0.0f) return false;
    // The smaller root of a t^2 + 2 b t + cc = 0 is the entry point. For o = (-5, 0, 0), d = (10,
    // 0, 0) and r = 1 at the origin, a = 100, b = -50, cc = 24 and disc = 100, so t = 0.4, which
    // is x = -1.
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0.0f && t <= 1.0f;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& q, const btVector3& x) {
    const btVector3 ab = q - p;
    const float dd = ab.dot(ab);
    // A segment of no length counts as a point, which avoids dividing by zero.
    if (dd < kEps) return p;
    const float s = std::clamp((x - p).dot(ab) / dd, 0.0f, 1.0f);
    return p + ab * s;
}

// Segment against a capsule around p..q; the normal points out of the capsule at the hit.
bool SegmentCapsule(const btVector3& o, const btVector3& d, const btVector3& p, const btVector3& q, float r, float& t,
                    btVector3& normal) {
    if ((o - ClosestOnSegment(p, q, o)).length2() <= r * r) return false;
    bool found = false;
    // Beyond the largest valid fraction of 1, so the first hit found replaces it.
    float best = 2.0f;
    const btVector3 ab = q - p;
    const btVector3 m = o - p;
    const float dd = ab.dot(ab), md = m.dot(ab), nd = d.dot(ab), nn = d.dot(d), mn = m.dot(d);
    // This is the squared length of ab cross d. It vanishes when the segment runs parallel to the
    // axis, and then only the end spheres can be entered from outside.
    const float a = dd * nn - nd * nd;
    if (std::fabs(a) > kEps * std::max(1.0f, dd * nn)) {
        const float k = m.dot(m) - r * r;
        // The quadratic for the endless cylinder, multiplied through by dd so that the axis need
        // not be normalised.
        const float c = dd * k - md * md;
        const float b = dd * mn - nd * md;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float tc = (-b - std::sqrt(disc)) / a;
            // Position along the axis, scaled by dd: 0 is p and dd is q. Outside that range the
            // cylinder hit lies past an end, where the end spheres decide instead.
            const float s = md + tc * nd;
            if (tc >= 0.0f && tc <= 1.0f && s >= 0.0f && s <= dd) {
                best = tc;
                found = true;
            }
        }
    }
    float ts;
    if (SegmentSphere(o, d, p, r, ts) && ts < best) {
        best = ts;
        found = true;
    }
    if (SegmentSphere(o, d, q, r, ts) && ts < best) {
        best = ts;
        found = true;
    }
    if (!found) return false;
    t = best;
    const btVector3 x = o + d * t;
    normal = (x - ClosestOnSegment(p, q, x));
    // A hit practically on the axis, possible with a tiny radius, has no direction to normalise,
    // so up is used.
    normal = normal.length2() > kEps ? normal.normalized() : btVector3(0, 1, 0);
    return true;
}

// Slab test; `axis` and `sign` name the face the segment enters through.
bool SegmentBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, int& axis, float& sign) {
    // tmin tracks the latest entry into a slab and tmax the earliest exit; the segment is inside
    // the box only between the two.
    float tmin = -1e30f, tmax = 1e30f;
    axis = -1;
    sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: it either misses for good or this axis sets no limit.
        // Dividing by d[i] has to be avoided here.
        if (std::fabs(d[i]) < kEps) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            // Moving in the positive direction enters through the negative face. For h = 1, o = -3
            // and d = 4 on x, entry is at t = 0.5 with sign -1.
            sign = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // No axis was set if the segment has no length; a tmin of zero or less means that it starts
    // inside or that the box is behind it.
    if (axis < 0 || tmin <= 0.0f || tmin > 1.0f || tmax < 0.0f) return false;
    t = tmin;
    return true;
}

// A sphere of radius r swept along o + t d against a box: the ray against the box grown by r, with the
// edges and corners rounded (the Minkowski sum).
bool SweepBox(const btVector3& o, const btVector3& d, const btVector3& h, float r, float& t, btVector3& normal) {
    // Already touching: not a hit.
    const btVector3 inner(std::clamp(o.x(), -h.x(), h.x()), std::clamp(o.y(), -h.y(), h.y()),
                          std::clamp(o.z(), -h.z(), h.z()));
    if ((o - inner).length2() <= r * r) return false;
    int axis;
    float sign;
    // The square-cornered grown box encloses the rounded one, so missing it settles the matter.
    if (!SegmentBox(o, d, h + btVector3(r, r, r), t, axis, sign)) return false;
    const btVector3 x = o + d * t;
    int outside = 0;
    for (int i = 0; i < 3; ++i)
        if (x[i] < -h[i] || x[i] > h[i]) ++outside;
    // At most one axis past the original box means a flat face, where both grown boxes agree. With
    // h = 1 and r = 0.5, entry at (-1.5, 0.2, 0) is on a face, while (-1.5, 1.3, 0) is past two
    // axes and needs the rounded test.
    if (outside <= 1) {
        normal = btVector3(0, 0, 0);
        normal[axis] = sign;
        return true;
    }
    // Near an edge or a corner: the first entry into the rounded box, the union of the three boxes grown
    // along one axis and the twelve edge capsules (whose ends are the corner spheres).
    bool found = false;
    float best = 2.0f;
    btVector3 bestN;
    for (int i = 0; i < 3; ++i) {
        btVector3 hi = h;
        hi[i] += r;
        float ts;
        int ax;
        float sg;
        if (SegmentBox(o, d, hi, ts, ax, sg) && ts < best) {
            best = ts;
            bestN = btVector3(0, 0, 0);
            bestN[ax] = sg;
            found = true;
        }
    }
    for (int along = 0; along < 3; ++along) {
        // The two axes across the edge; the bits of corner pick their signs, so corner 1 is +a1
        // and -a2. Three directions with four corners give the twelve edges.
        const int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            btVector3 p, q;
            p[a1] = q[a1] = (corner & 1) ? h[a1] : -h[a1];
            p[a2] = q[a2] = (corner & 2) ? h[a2] : -h[a2];
            p[along] = -h[along];
            q[along] = h[along];
            float te;
            btVector3 ne;
            if (SegmentCapsule(o, d, p, q, r, te, ne) && te < best) {
                best = te;
                bestN = ne;
                found = true;
            }
        }
    }
    // The segment can clip the square corner of the grown box yet pass outside the rounded one.
    if (!found) return false;
    t = best;
    normal = bestN;
    return true;
}

struct ClosestRay : public btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {
        // Makes rays pass through triangles that they meet from behind.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
};

}  // namespace

bool CastAgainstShape(const btCollisionShape* shape, const btTransform& world, const btVector3& from,
                      const btVector3& to, float radius, ShapeHit& hit) {
    const btTransform inv = world.inverse();
    const btVector3 o = inv * from;
    // Left unnormalised, so that t is the same fraction of the segment in local and in world
    // space.
    const btVector3 d = inv * to - o;
    float t = 0.0f;
    btVector3 n;
    bool ok = false;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet stores box extents with the collision margin taken off; this call gives the
            // full size.
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            if (radius > 0.0f) {
                ok = SweepBox(o, d, h, radius, t, n);
            } else {
                int axis;
                float sign;
                ok = SegmentBox(o, d, h, t, axis, sign);
                if (ok) {
                    n = btVector3(0, 0, 0);
                    n[axis] = sign;
                }
            }
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
            ok = SegmentSphere(o, d, btVector3(0, 0, 0), r, t);
            // The sphere is centred on the local origin, so the hit position itself gives the
            // normal's direction.
            if (ok) n = (o + d * t).normalized();
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<const btCapsuleShape*>(shape);
            btVector3 p(0, 0, 0), q(0, 0, 0);
            p[cap->getUpAxis()] = -cap->getHalfHeight();
            q[cap->getUpAxis()] = cap->getHalfHeight();
            ok = SegmentCapsule(o, d, p, q, cap->getRadius() + radius, t, n);
            break;
        }
        case EMPTY_SHAPE_PROXYTYPE: return false;
        default: {
            // Meshes and hulls: Bullet's own tests in world space.
            btCollisionObject probe;
            probe.setCollisionShape(const_cast<btCollisionShape*>(shape));
            probe.setWorldTransform(world);
            btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
            a.setOrigin(from);
            b.setOrigin(to);
            if (radius > 0.0f) {
                btSphereShape sphere(radius);
                btCollisionWorld::ClosestConvexResultCallback cb(from, to);
                btCollisionWorld::objectQuerySingle(&sphere, a, b, &probe, shape, world, cb, 0.0f);
                // A hit at practically zero distance means that the sweep began in contact, which
                // is dropped as in the direct tests.
                if (!cb.hasHit() || cb.m_closestHitFraction <= 1e-6f) return false;
                hit.fraction = cb.m_closestHitFraction;
                hit.normal = cb.m_hitNormalWorld.normalized();
                hit.point = cb.m_hitPointWorld;
                return true;
            }
            ClosestRay cb(from, to);
            btCollisionWorld::rayTestSingle(a, b, &probe, shape, world, cb);
            if (!cb.hasHit() || cb.m_closestHitFraction <= 1e-6f) return false;
            hit.fraction = cb.m_closestHitFraction;
            hit.normal = cb.m_hitNormalWorld.normalized();
            hit.point = cb.m_hitPointWorld;
            return true;
        }
    }
    if (!ok) return false;
    hit.fraction = t;
    // Only the rotation applies to a direction; the shape's position must not be added.
    hit.normal = (world.getBasis() * n).normalized();
    // At fraction t this is the sphere's centre, so it steps back by the radius to the contact
    // point. A 0.5 sphere going from x = -5 to 5 against a unit sphere at the origin stops at t =
    // 0.35 with its centre at -1.5, touching at -1. For a ray the radius is 0 and nothing changes.
    hit.point = from + (to - from) * t - hit.normal * radius;
    return true;
}
