#pragma once
// Clips the children to this object's rect (minus padding), without a stencil.
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Behaviour.h"

class RectTransform;

class RectMask2D : public Behaviour {
public:
    // Insets: x left, y bottom, z right, w top.
    Vector4 padding() const { return padding_; }
    void SetPadding(const Vector4& p) { padding_ = p; }
    // Edge fade in pixels (renderer's business).
    Vector2 softness() const { return softness_; }
    void SetSoftness(const Vector2& s) { softness_ = s; }
    RectTransform* rectTransform() const;
    // The clip rect in world x/y (screen pixels for screen-space canvases).
    Rect canvasRect() const;
    bool IsRaycastLocationValid(const Vector2& screenPoint) const;

private:
    Vector4 padding_;
    Vector2 softness_;
};
