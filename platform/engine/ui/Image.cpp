/*
 * Derives an image's natural size, drawing rect and layout sizes from the sprite in effect, the
 * override if one is set. Pixel measures are divided by PixelsPerUnit, which combines the sprite's
 * density, the canvas reference and the image's multiplier, so drawing and layout agree on scale.
 */
#include "engine/ui/Image.h"

#include "engine/math/Mathf.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void Image::SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

namespace {
// Sprite pixels per UI unit.
float PixelsPerUnit(const Image& image, const Sprite& s) {
    Canvas* c = image.canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    // A sprite at 200 against a reference of 100 gives 2, so 64 pixels span 32 units. Results of
    // zero or less become 1 because callers divide by this.
    const float ppu = s.pixelsPerUnit() / (reference > 0.0f ? reference : 100.0f) * image.pixelsPerUnitMultiplier();
    return ppu > 0.0f ? ppu : 1.0f;
}
}  // namespace

Vector2 Image::spriteSize() const {
    Sprite* s = overrideSprite();
    if (!s) return Vector2();
    const float ppu = PixelsPerUnit(*this, *s);
    return Vector2(s->rect().width / ppu, s->rect().height / ppu);
}

Rect Image::GetDrawingRect() const {
    Rect r = GetPixelAdjustedRect();
    const Vector2 size = spriteSize();
    // The ratios below need positive sizes, so an empty rect or missing sprite keeps the plain
    // rect.
    if (!preserveAspect_ || size.x <= 0.0f || size.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    RectTransform* rt = rectTransform();
    const Vector2 pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
    const float spriteRatio = size.x / size.y;
    const float rectRatio = r.width / r.height;
    if (spriteRatio > rectRatio) {
        // A 2:1 sprite in a 100 x 100 rect becomes 50 high, and a pivot y of 0.5 moves it up by
        // 25.
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    const Vector2 size = spriteSize();
    if (!rt || size.x <= 0.0f) return;
    // Keep the anchors: point them together so the size delta is the size.
    rt->SetAnchorMax(rt->anchorMin());
    // Must follow the anchor change, since the delta is relative to the anchors' spread.
    rt->SetSizeDelta(size);
}

// Sliced and tiled images stretch: they only ask for their borders.
float Image::preferredWidth() const {
    Sprite* s = overrideSprite();
    if (!s) return 0.0f;
    // Borders of 12 and 12 pixels at 2 pixels per unit ask for 12 units, whatever the sprite's
    // full width.
    if (type_ == Type::Sliced || type_ == Type::Tiled)
        return (s->border().x + s->border().z) / PixelsPerUnit(*this, *s);
    return spriteSize().x;
}

float Image::preferredHeight() const {
    Sprite* s = overrideSprite();
    if (!s) return 0.0f;
    if (type_ == Type::Sliced || type_ == Type::Tiled)
        return (s->border().y + s->border().w) / PixelsPerUnit(*this, *s);
    return spriteSize().y;
}
