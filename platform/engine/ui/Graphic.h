#pragma once
// Base of everything the UI draws: a colour, a ray-cast target switch and an optional material. The
// renderer reads renderColor(): the colour times the transition tint (CrossFadeColor/Alpha, used by
// Selectable and Toggle) with the canvas groups' alpha applied.
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

class Canvas;
class Material;
class RectTransform;

class Graphic : public Behaviour {
public:
    Graphic() = default;
    ~Graphic() override = default;

    Color color() const { return color_; }
    virtual void SetColor(const Color& color) { color_ = color; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }
    // Not owned.
    Material* material() const { return material_; }
    void SetMaterial(Material* material) { material_ = material; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas on this object or above it.
    Canvas* canvas() const;

    // Tweens the tint towards `target` over `duration` seconds (0: at once). Without useAlpha the tint's
    // alpha stays; without useRGB its colour does.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The tint now (white when nothing faded it).
    Color tintColor() const;
    // color x tint, alpha x canvas-group alpha.
    Color renderColor() const;

    // The rect as drawn.
    Rect GetPixelAdjustedRect() const;
    // The screen point lies in the rect (masks and groups are the raycaster's business).
    virtual bool Raycast(const Vector2& screenPoint) const;
    virtual void SetNativeSize() {}

private:
    struct Fade {
        Color from{1, 1, 1, 1};
        Color to{1, 1, 1, 1};
        double start = 0.0;
        float duration = 0.0f;
        bool unscaled = true;
    };

    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    Material* material_ = nullptr;
    Fade fade_;
};
