#pragma once
// An image in memory, readable and writable. Pixels are stored bottom row first (y = 0 is the bottom),
// as the renderer and ReadPixels use them; PNG and JPG files (top row first) are flipped on the way in
// and out. SetPixel and friends change the memory copy; Apply hands it to the renderer.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Texture.h"

enum class TextureFormat { Alpha8, RGB24, RGBA32 };

class Texture2D : public Texture {
public:
    // A 2 x 2 white RGBA32 texture.
    Texture2D();
    // Sizes below 1 are raised to 1. New pixels are opaque white for RGB24 and clear for the others.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipChain_ ? MipCount() : 1; }
    bool isReadable() const { return true; }

    // Out-of-range coordinates follow the wrap mode (clamped or repeated).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);  // ignored outside the texture
    // Bilinear sample at normalised coordinates.
    Color GetPixelBilinear(float u, float v) const;
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const;
    // Needs exactly width * height entries; otherwise logs an error and changes nothing.
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels32(const std::vector<Color32>& colors);
    // A block of pixels; the block must lie inside the texture.
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    const std::vector<Color32>& rawPixels() const { return pixels_; }

    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    // New size and format; the content is cleared.
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain = false);
    bool Resize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

    // Decodes a PNG or JPG file's bytes and replaces size and pixels (the format becomes RGBA32 for PNG,
    // RGB24 for JPG without alpha). Bad data logs an error, leaves the texture as it was and returns false.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false);
    bool LoadImage(const std::string& bytes, bool markNonReadable = false);
    std::vector<std::uint8_t> EncodeToPNG() const;
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    // Copies a rectangle of the last drawn frame (screen pixels, origin bottom-left) to (destX, destY).
    // The active render backend supplies the pixels; the headless one gives the main camera's background.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    static Texture2D* whiteTexture();
    static Texture2D* blackTexture();

    // A texture decoded from a PNG or JPG file, named after the file; nullptr (with an error line) when the
    // file is missing or not an image.
    static std::unique_ptr<Texture2D> LoadFromFile(const std::string& file);

private:
    int MipCount() const;
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }
    Color32 Store(const Color32& c) const;

    int width_ = 2;
    int height_ = 2;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    std::vector<Color32> pixels_;
};
