#pragma once
// A texture drawn as it is (no sprite), with a UV rect.
#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

class Texture2D;

class RawImage : public Graphic {
public:
    Texture2D* texture() const { return texture_; }
    void SetTexture(Texture2D* texture) { texture_ = texture; }
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(const Rect& r) { uvRect_ = r; }
    // Sizes the rect to the texture times the UV rect (no texture: unchanged).
    void SetNativeSize() override;

private:
    Texture2D* texture_ = nullptr;
    Rect uvRect_{0, 0, 1, 1};
};
