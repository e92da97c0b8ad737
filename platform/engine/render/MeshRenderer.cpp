#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/MeshFilter.h"

Bounds MeshRenderer::bounds() const {
    const Transform* t = transform();
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (!t || !mesh) return Renderer::bounds();
    const Matrix4x4 m = t->localToWorldMatrix();
    const Bounds& local = mesh->bounds();
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // The box of a rotated box: each world half-size is the absolute row of the 3x3 part times the extents.
    const Vector3 we(std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                     std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                     std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z);
    return Bounds(c, we * 2.0f);
}
