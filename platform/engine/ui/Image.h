#pragma once
// A sprite (or a plain white quad without one) tinted by the colour: simple, nine-sliced, tiled or
// filled (a fraction of it drawn, horizontally, vertically or radially).
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"

class Sprite;

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };
    enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
    enum class Origin180 { Bottom, Left, Top, Right };
    enum class Origin360 { Bottom, Right, Top, Left };

    Sprite* sprite() const { return sprite_; }
    void SetSprite(Sprite* sprite) { sprite_ = sprite; }
    // Shown instead of sprite while set (a Selectable's sprite swap).
    Sprite* overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
    void SetOverrideSprite(Sprite* sprite) { overrideSprite_ = sprite; }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    // Clamped to 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { fillCenter_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float v) { pixelsPerUnitMultiplier_ = v; }

    // The sprite's size in UI units (pixels scaled by the canvas's reference pixels per unit); zero
    // without a sprite.
    Vector2 spriteSize() const;
    // The rect the sprite is drawn in: the whole rect, or with preserveAspect the largest centred
    // (by pivot) rect of the sprite's aspect.
    Rect GetDrawingRect() const;
    // Sizes the rect to the sprite (no sprite: unchanged).
    void SetNativeSize() override;

    // Layout: the sprite's size for simple and filled images, its borders for sliced and tiled ones.
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }

private:
    Sprite* sprite_ = nullptr;
    Sprite* overrideSprite_ = nullptr;
    Type type_ = Type::Simple;
    float fillAmount_ = 1.0f;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    float pixelsPerUnitMultiplier_ = 1.0f;
};
