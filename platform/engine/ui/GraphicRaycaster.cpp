/*
 * Turns a screen point into a list of UI hits by walking the canvas draw list from its last item
 * to its first. Raycast builds a fresh list and restricts the search to its own canvas, while
 * RaycastDrawList works on a list the caller already has. Cheap item and canvas checks come before
 * the graphic's own hit test.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <utility>

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const {
    Canvas* c = canvas();
    if (!c) return;
    RaycastDrawList(Canvas::BuildDrawList(), screenPoint, results, c);
}

void GraphicRaycaster::RaycastDrawList(const std::vector<UIDrawItem>& items, const Vector2& screenPoint,
                                       std::vector<RaycastResult>& results, const Canvas* only) {
    // Raycaster of each canvas, looked up once per call.
    std::vector<std::pair<const Canvas*, GraphicRaycaster*>> casters;
    // A null result is cached too, so a canvas without a raycaster is also looked up once.
    auto casterOf = [&casters](Canvas* c) {
        for (auto& [canvas, caster] : casters)
            if (canvas == c) return caster;
        GraphicRaycaster* caster = c->GetComponent<GraphicRaycaster>();
        casters.emplace_back(c, caster);
        return caster;
    };
    // Later items draw on top, so going backwards yields topmost first; testing before
    // decrementing lets the unsigned index stop at 0.
    for (size_t i = items.size(); i-- > 0;) {
        const UIDrawItem& item = items[i];
        if (item.worldSpace || !item.blocksRaycasts || !item.canvas) continue;
        if (only && item.canvas != only) continue;
        Graphic* g = item.graphic;
        if (!g->raycastTarget()) continue;
        GraphicRaycaster* caster = casterOf(item.canvas);
        if (!caster || !caster->isActiveAndEnabled()) continue;
        // A graphic turned 180 degrees about Y has a forward z of -1 and is skipped.
        if (caster->ignoreReversed_ && (g->transform()->rotation() * Vector3::forward).z < 0.0f) continue;
        if (item.clipped) {
            const Rect& r = item.clipRect;
            if (screenPoint.x < r.xMin() || screenPoint.x > r.xMax() || screenPoint.y < r.yMin() ||
                screenPoint.y > r.yMax())
                continue;
        }
        if (!g->Raycast(screenPoint)) continue;
        RaycastResult hit;
        hit.gameObject = g->gameObject();
        hit.screenPosition = screenPoint;
        hit.sortingOrder = item.sortingOrder;
        // The index in the whole draw list, so a larger depth is nearer the top.
        hit.depth = static_cast<int>(i);
        results.push_back(hit);
    }
}
