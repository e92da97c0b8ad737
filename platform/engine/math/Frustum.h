#pragma once
// The view volume of a view-projection matrix as six inward planes, for culling boxes against it.
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

struct Frustum {
    struct Plane {
        Vector3 n;
        float d = 0.0f;
    };
    Plane planes[6];

    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    // False only when the box lies wholly outside one of the planes.
    bool Touches(const Bounds& b) const;
};
