#pragma once
// A rectangle of a texture drawn by the UI and 2D renderers. The texture is shared or watched (see
// AssetHandle); a sprite made by Sprite::Create from a shared texture keeps it alive.
#include <memory>

#include "engine/assets/AssetHandle.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"
#include "engine/render/Texture2D.h"

class Sprite : public Object {
public:
    Sprite() = default;

    // rect in texture pixels; pivot normalised within rect ((0.5, 0.5) is the centre); border is left,
    // bottom, right, top in pixels (nine-slicing). The rect is clamped to the texture. The caller owns the
    // sprite (a unique_ptr turns into a shared_ptr where sharing is wanted).
    static std::unique_ptr<Sprite> Create(Texture2D* texture, const Rect& rect, const Vector2& pivot,
                                          float pixelsPerUnit = 100.0f, const Vector4& border = Vector4());
    static std::unique_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot,
                                          float pixelsPerUnit = 100.0f, const Vector4& border = Vector4());

    Texture2D* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    // Pivot in pixels from the rect's bottom-left corner.
    Vector2 pivot() const { return Vector2(pivot_.x * rect_.width, pivot_.y * rect_.height); }
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const Vector4& border() const { return border_; }
    // The rect's corners in normalised texture coordinates (min, max).
    Vector4 uv() const;

private:
    void Setup(const Rect& rect, const Vector2& pivot, float pixelsPerUnit, const Vector4& border);

    AssetHandle<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    Vector4 border_;
};
