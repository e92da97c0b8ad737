/*
 * Ties a pixel rectangle to a texture and turns it into normalised texture coordinates. Both
 * Create overloads store the texture before calling Setup, because Setup reads its size and name.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

std::unique_ptr<Sprite> Sprite::Create(Texture2D* texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit,
                                       const Vector4& border) {
    auto s = std::make_unique<Sprite>();
    s->texture_ = texture;
    s->Setup(rect, pivot, pixelsPerUnit, border);
    return s;
}

std::unique_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit, const Vector4& border) {
    auto s = std::make_unique<Sprite>();
    s->texture_ = std::move(texture);
    s->Setup(rect, pivot, pixelsPerUnit, border);
    return s;
}

void Sprite::Setup(const Rect& rect, const Vector2& pivot, float pixelsPerUnit, const Vector4& border) {
    Rect r = rect;
    if (Texture2D* t = texture()) {
        const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
        const float x0 = std::clamp(r.xMin(), 0.0f, w), y0 = std::clamp(r.yMin(), 0.0f, h);
        // Using x0 and y0 as the lower limits keeps the maximum from falling below the minimum. On
        // a 64-pixel-wide texture, a rect from x 100 to 150 becomes 64 to 64, an empty width.
        const float x1 = std::clamp(r.xMax(), x0, w), y1 = std::clamp(r.yMax(), y0, h);
        r = Rect::MinMaxRect(x0, y0, x1, y1);
        if (name().empty()) SetName(t->name());
    }
    rect_ = r;
    pivot_ = pivot;
    pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    border_ = border;
}

Vector4 Sprite::uv() const {
    Texture2D* t = texture();
    // Without a texture there is no size to divide by, so the full range is returned.
    if (!t) return Vector4(0, 0, 1, 1);
    const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return Vector4(rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h);
}
