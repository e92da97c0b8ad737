/*
 * Turns the padded local rect into an axis-aligned world rect and tests points against it, edges
 * included.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/RectTransform.h"

RectTransform* RectMask2D::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Rect RectMask2D::canvasRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return Rect();
    // Padding is in local units; scale it by the rect's world size.
    const Rect local = rt->rect();
    const Rect world = rt->worldRect();
    // Local width 100 shown 200 wide gives 2, so a padding of 10 insets by 20. The zero check
    // avoids a division by zero.
    const float sx = local.width != 0.0f ? world.width / local.width : 1.0f;
    const float sy = local.height != 0.0f ? world.height / local.height : 1.0f;
    const float x0 = world.xMin() + padding_.x * sx, y0 = world.yMin() + padding_.y * sy;
    const float x1 = world.xMax() - padding_.z * sx, y1 = world.yMax() - padding_.w * sy;
    // Padding wider than the rect collapses it to zero size at x0 or y0 instead of inverting it.
    return Rect::MinMaxRect(x0, y0, x1 > x0 ? x1 : x0, y1 > y0 ? y1 : y0);
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& p) const {
    // A disabled mask clips nothing, so every point passes.
    if (!isActiveAndEnabled()) return true;
    const Rect r = canvasRect();
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}
