/*
 * Derives six planes from the rows of a matrix, then rejects a box by testing one corner against
 * each plane.
 */
#include "engine/math/Frustum.h"

#include "engine/math/Vector4.h"

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // Clip space keeps -w <= x <= w, so w + x >= 0 becomes row 3 plus row 0. The planes stay
    // unnormalised, since Touches needs only the sign.
    const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) f.planes[i] = {Vector3(p[i].x, p[i].y, p[i].z), p[i].w};
    return f;
}

bool Frustum::Touches(const Bounds& b) const {
    for (const Plane& pl : planes) {
        const Vector3& n = pl.n;
        // The box corner furthest along the plane's normal.
        const Vector3 far(b.center.x + (n.x >= 0 ? b.extents.x : -b.extents.x),
                          b.center.y + (n.y >= 0 ? b.extents.y : -b.extents.y),
                          b.center.z + (n.z >= 0 ? b.extents.z : -b.extents.z));
        if (Vector3::Dot(n, far) + pl.d < 0.0f) return false;
    }
    return true;
}
