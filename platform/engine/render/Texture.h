#pragma once
// Base of images the renderer samples (Texture2D, RenderTexture).
#include <cstdint>
#include <string>

#include "engine/object/Object.h"

enum class TextureWrapMode { Repeat, Clamp, Mirror, MirrorOnce };
enum class FilterMode { Point, Bilinear, Trilinear };

class Texture : public Object {
public:
    Texture() = default;
    explicit Texture(const std::string& name) : Object(name) {}

    virtual int width() const = 0;
    virtual int height() const = 0;

    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    int anisoLevel() const { return anisoLevel_; }
    void SetAnisoLevel(int level) { anisoLevel_ = level; }

    // Grows whenever the pixels given to the renderer change (Apply, LoadImage, Resize), so a backend
    // knows when to upload again.
    std::uint32_t updateCount() const { return updateCount_; }

protected:
    void MarkUpdated() { ++updateCount_; }

private:
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    FilterMode filterMode_ = FilterMode::Bilinear;
    int anisoLevel_ = 1;
    std::uint32_t updateCount_ = 0;
};
