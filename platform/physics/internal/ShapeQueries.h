#pragma once
// Exact ray and swept-sphere tests against single shapes. Bullet's iterative convex casts lose precision
// on large boxes (a ground slab of a few kilometres), so boxes, spheres and capsules are solved in closed
// form; meshes and hulls go to Bullet.
#include <btBulletDynamicsCommon.h>

struct ShapeHit {
    float fraction = 1.0f;  // along from -> to
    btVector3 normal;       // world space, unit
    btVector3 point;        // world space, on the shape's surface
};

// A segment from `from` to `to` (swept by a sphere of `radius`, 0 for a ray) against `shape` placed at
// `world`. A start inside the shape (or, swept, already touching it) is not a hit. Compound shapes are
// not handled here: callers test their children.
bool CastAgainstShape(const btCollisionShape* shape, const btTransform& world, const btVector3& from,
                      const btVector3& to, float radius, ShapeHit& hit);
