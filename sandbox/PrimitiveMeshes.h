#pragma once
// Simple solid shapes for the sandbox's props, built at the size of the collider they show so that what
// is drawn is what is hit. Faces are wound clockwise seen from outside (the left-handed cross product of
// a triangle's edges points along its normals), as the render backends expect.
#include <memory>

#include "engine/math/Vector3.h"

class Mesh;

class PrimitiveMeshes {
public:
    // A box of `size` around `center`, four vertices per face so the edges stay hard.
    static std::shared_ptr<Mesh> Box(const Vector3& size, const Vector3& center = Vector3::zero);
    // An upright cone with a closed base: base radius `radius` at center.y - height/2, tip at
    // center.y + height/2. `segments` is rounded up to a multiple of 4 (at least 8) so the base touches
    // the box of size (2 radius, height, 2 radius) on all four sides.
    static std::shared_ptr<Mesh> Cone(float radius, float height, int segments = 16,
                                      const Vector3& center = Vector3::zero);
    // A flat ring facing up in the y = 0 plane around the origin, between the two radii.
    static std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius, int segments = 128);
};
