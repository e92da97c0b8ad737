/*
 * Does the per-frame culling without drawing, and answers pixel reads with one flat colour.
 */
#include "engine/render/NullRenderBackend.h"

#include "engine/math/Frustum.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

void NullRenderBackend::Render() {
    ++frames_;
    Camera* cam = Camera::main();
    Frustum frustum;
    // Projection times view takes world positions to clip space, so the planes can be tested
    // against world-space bounds.
    if (cam) frustum = Frustum::FromMatrix(cam->projectionMatrix() * cam->worldToCameraMatrix());
    for (Renderer* r : Renderer::allRenderers()) {
        bool visible = false;
        if (cam && Object::IsAlive(r) && r->enabled() && r->gameObject() && r->gameObject()->activeInHierarchy()) {
            const int layer = r->gameObject()->layer();
            // The range check comes first because shifting a 32-bit value by a negative amount or
            // by 32 or more is undefined.
            const bool layerDrawn =
                layer >= 0 && layer < 32 && ((static_cast<unsigned>(cam->cullingMask()) >> layer) & 1u);
            visible = layerDrawn && frustum.Touches(r->bounds());
        }
        // Also reached without a camera, so no renderer keeps last frame's visibility.
        r->SetVisible(visible);
    }
}

bool NullRenderBackend::ReadPixels(int, int, int width, int height, std::vector<Color32>& out) {
    if (width <= 0 || height <= 0) return false;
    Color32 c(0, 0, 0, 255);
    if (Camera* cam = Camera::main()) {
        c = Color32(cam->backgroundColor());
        // The picture is opaque whatever alpha the background has.
        c.a = 255;
    }
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), c);
    return true;
}
