/*
 * Counts frames and works out what the main camera would see, without drawing anything. Each
 * Render turns the camera's matrices into six planes and tells every listed renderer whether it
 * passes the active, layer and bounds tests. ReadPixels fills its output with one opaque colour.
 */
#include "engine/NullRenderBackend.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"

namespace {

struct Plane {
    Vector3 n;
    float d;
};

// The six planes of the view volume, pointing inwards, from the combined view-projection matrix.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A clip-space point is inside when -w <= x, y, z <= w, so each plane is row 3 plus or minus
    // another row. The normals are not unit length, which is enough while only the sign of the
    // distance is used.
    const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) out[i] = {Vector3(p[i].x, p[i].y, p[i].z), p[i].w};
}

bool Touches(const Plane planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Vector3& n = planes[i].n;
        // The box corner furthest along the plane's normal.
        const Vector3 far(b.center.x + (n.x >= 0 ? b.extents.x : -b.extents.x),
                          b.center.y + (n.y >= 0 ? b.extents.y : -b.extents.y),
                          b.center.z + (n.z >= 0 ? b.extents.z : -b.extents.z));
        // With n = (1, 0, 0), d = 5, centre x = -7 and extent 1, the furthest corner is at -6 and
        // gives -1, so the whole box is outside.
        if (Vector3::Dot(n, far) + planes[i].d < 0.0f) return false;
    }
    return true;
}

}  // namespace

void NullRenderBackend::Render() {
    ++frames_;
    Camera* cam = Camera::main();
    Plane planes[6];
    if (cam) FrustumPlanes(cam->projectionMatrix() * cam->worldToCameraMatrix(), planes);
    for (Renderer* r : Renderer::allRenderers()) {
        bool visible = false;
        if (cam && Object::IsAlive(r) && r->enabled() && r->gameObject() && r->gameObject()->activeInHierarchy()) {
            const int layer = r->gameObject()->layer();
            const bool layerDrawn = layer >= 0 && layer < 32 && ((static_cast<unsigned>(cam->cullingMask()) >> layer) & 1u);
            visible = layerDrawn && Touches(planes, r->bounds());
        }
        r->SetVisible(visible);
    }
}

bool NullRenderBackend::ReadPixels(int, int, int width, int height, std::vector<Color32>& out) {
    if (width <= 0 || height <= 0) return false;
    Color32 c(0, 0, 0, 255);
    if (Camera* cam = Camera::main()) {
        c = Color32(cam->backgroundColor());
        c.a = 255;
    }
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), c);
    return true;
}
