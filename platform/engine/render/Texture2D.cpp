/*
 * Holds an image as one row-major array of Color32, whatever the format, and converts it from and
 * to PNG and JPG bytes. Colours written into an existing texture pass through Store, which fixes
 * the channels the format does not carry, so size and format must be set before pixels are stored.
 * Reinitialize, LoadImage and Apply raise the update count; SetPixel, the SetPixels overloads,
 * SetPixels32 and ReadPixels change memory only and need an Apply afterwards. LoadFromFile reads a
 * file and leaves the decoding to LoadImage.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/render/RenderBackend.h"

// The only place the stb image code is compiled; static keeps its symbols private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

Color32 Fresh(TextureFormat f) { return f == TextureFormat::RGB24 ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 0); }

// Maps any coordinate into 0 to size - 1; size must be at least 1. With size 4, Repeat turns -1
// into 3, while Mirror turns 4 into 3 and -1 into 0.
int Wrap(int v, int size, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Repeat: {
            // The remainder takes the sign of v in C++, so negative coordinates need one size
            // added.
            const int m = v % size;
            return m < 0 ? m + size : m;
        }
        case TextureWrapMode::Mirror: {
            const int period = 2 * size;
            int m = v % period;
            if (m < 0) m += period;
            // The second half of the period runs backwards: with size 4, m = 5 gives 8 - 1 - 5 =
            // 2.
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::Clamp:
        case TextureWrapMode::MirrorOnce:
        default: return std::clamp(v, 0, size - 1);
    }
}

// Write callback for stb, which may deliver one image in several chunks; context is the output
// vector, so each chunk is added at its end.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

// Four pixels match the 2 x 2 default of width_ and height_; the two must change together.
Texture2D::Texture2D() : pixels_(4, Color32(255, 255, 255, 255)) {}

// Members are initialised in declaration order, so pixels_ is sized from the already raised width_
// and height_, not from the raw arguments.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      format_(format),
      mipChain_(mipChain),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Fresh(format)) {}

// Counts the halvings of the longer side down to 1, plus the full-size level: 300 x 100 gives
// floor(8.2) + 1 = 9.
int Texture2D::MipCount() const {
    return 1 + static_cast<int>(std::floor(std::log2(static_cast<double>(std::max(width_, height_)))));
}

// Channels missing from the format get fixed values, so readers can treat each stored pixel as
// full RGBA: RGB24 is opaque, and Alpha8 is white with its own alpha.
Color32 Texture2D::Store(const Color32& c) const {
    switch (format_) {
        case TextureFormat::RGB24: return Color32(c.r, c.g, c.b, 255);
        case TextureFormat::Alpha8: return Color32(255, 255, 255, c.a);
        case TextureFormat::RGBA32:
        default: return c;
    }
}

Color Texture2D::GetPixel(int x, int y) const {
    x = Wrap(x, width_, wrapMode());
    y = Wrap(y, height_, wrapMode());
    return pixels_[Index(x, y)];
}

// Unlike GetPixel, a write does not follow the wrap mode, so a coordinate past the edge cannot
// alter the opposite side.
void Texture2D::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[Index(x, y)] = Store(Color32(color));
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres lie at half positions, hence the 0.5 shift. With width 4, u = 0.125 gives fx =
    // 0, exactly column 0; u = 0 gives -0.5, an even blend of columns -1 and 0, where GetPixel
    // wraps the -1.
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    // floor rather than a plain cast, which would round -0.5 to 0 and make the blend weight
    // negative.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    const Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

std::vector<Color> Texture2D::GetPixels() const { return std::vector<Color>(pixels_.begin(), pixels_.end()); }
std::vector<Color32> Texture2D::GetPixels32() const { return pixels_; }

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    if (colors.size() != pixels_.size()) {
        Debug::LogError("[Texture2D] SetPixels: " + std::to_string(colors.size()) + " colours for a " +
                            std::to_string(width_) + "x" + std::to_string(height_) + " texture.",
                        this);
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) pixels_[i] = Store(Color32(colors[i]));
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != pixels_.size()) {
        Debug::LogError("[Texture2D] SetPixels32: " + std::to_string(colors.size()) + " colours for a " +
                            std::to_string(width_) + "x" + std::to_string(height_) + " texture.",
                        this);
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) pixels_[i] = Store(colors[i]);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors) {
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ || y + blockHeight > height_ ||
        colors.size() != static_cast<size_t>(blockWidth) * static_cast<size_t>(blockHeight)) {
        Debug::LogError("[Texture2D] SetPixels: the block does not fit the texture or the colour count.", this);
        return;
    }
    // The colours run row by row from the block's bottom-left corner, so in a block 2 wide, entry
    // 3 lands at (x + 1, y + 1).
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            pixels_[Index(x + i, y + j)] = Store(
                Color32(colors[static_cast<size_t>(j) * static_cast<size_t>(blockWidth) + static_cast<size_t>(i)]));
}

void Texture2D::Apply(bool, bool) { MarkUpdated(); }

// Sizes below 1 are refused here, not raised as in the constructor, and the texture then stays as
// it was.
bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    mipChain_ = mipChain;
    // assign overwrites old entries too; resize would keep them in the new layout.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Fresh(format));
    MarkUpdated();
    return true;
}

bool Texture2D::LoadImage(const std::string& bytes, bool markNonReadable) {
    return LoadImage(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                     markNonReadable);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool) {
    // stb takes the length as an int, so larger inputs are refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        Debug::LogError("[Texture2D] LoadImage: no image data.", this);
        return false;
    }
    int w = 0, h = 0, comp = 0;
    // The final 4 asks stb for RGBA whatever the file holds, so the copy loop can step 4 bytes per
    // pixel. No member changes until decoding has succeeded.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!data) {
        Debug::LogError(
            std::string("[Texture2D] LoadImage: could not decode the image (") + stbi_failure_reason() + ").", this);
        return false;
    }
    // JPEG data starts with the bytes FF D8; the file name plays no part.
    const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
    width_ = w;
    height_ = h;
    // Set ahead of the copy loop, since Store depends on format_ and Index on width_.
    format_ = jpeg ? TextureFormat::RGB24 : TextureFormat::RGBA32;
    pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // The decoded rows run top first, so they are taken in reverse: with h = 3, y = 0 reads
        // decoded row 2.
        const stbi_uc* row = data + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = row + static_cast<size_t>(x) * 4;
            pixels_[Index(x, y)] = Store(Color32(p[0], p[1], p[2], p[3]));
        }
    }
    stbi_image_free(data);
    MarkUpdated();
    return true;
}

// Packs the rows top first and without padding, so the stride is width_ * comp. Alpha8 is written
// as four channels, white plus alpha. If the encoder fails, the result is empty.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    const int comp = format_ == TextureFormat::RGB24 ? 3 : 4;
    std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                                   static_cast<size_t>(comp));
    size_t o = 0;
    for (int y = height_ - 1; y >= 0; --y)
        for (int x = 0; x < width_; ++x) {
            const Color32& c = pixels_[Index(x, y)];
            rows[o++] = c.r;
            rows[o++] = c.g;
            rows[o++] = c.b;
            if (comp == 4) rows[o++] = c.a;
        }
    std::vector<std::uint8_t> out;
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, comp, rows.data(), width_ * comp)) out.clear();
    return out;
}

// JPG has no alpha, so that channel is dropped, not blended. Quality is limited to 1 to 100, and a
// failed encode returns an empty vector.
std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<std::uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
    size_t o = 0;
    for (int y = height_ - 1; y >= 0; --y)
        for (int x = 0; x < width_; ++x) {
            const Color32& c = pixels_[Index(x, y)];
            rows[o++] = c.r;
            rows[o++] = c.g;
            rows[o++] = c.b;
        }
    std::vector<std::uint8_t> out;
    if (!stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 3, rows.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

// Fractions in the source rectangle are cut off. An empty rectangle, a failed backend read or a
// frame of the wrong size leaves the texture unchanged.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
    const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    if (w <= 0 || h <= 0) return;
    std::vector<Color32> frame;
    if (!RenderBackend::Active().ReadPixels(sx, sy, w, h, frame) ||
        frame.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const int x = destX + i, y = destY + j;
            // Clips each pixel separately, so a block partly outside the texture still fills the
            // part that overlaps.
            if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
            pixels_[Index(x, y)] =
                Store(frame[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)]);
        }
}

namespace {
Texture2D* SolidTexture(const char* name, Color32 c) {
    auto* t = new Texture2D(4, 4);  // lives for the whole run
    // 16 is 4 * 4; SetPixels32 rejects any other count for this size.
    t->SetPixels32(std::vector<Color32>(16, c));
    t->SetName(name);
    return t;
}
}  // namespace

// Built on the first call, then the same pointer is handed to every caller. It is writable, so a
// change made through it shows wherever the texture is used.
Texture2D* Texture2D::whiteTexture() {
    static Texture2D* t = SolidTexture("white", Color32(255, 255, 255, 255));
    return t;
}

Texture2D* Texture2D::blackTexture() {
    static Texture2D* t = SolidTexture("black", Color32(0, 0, 0, 255));
    return t;
}

std::unique_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& file) {
    // Binary mode keeps the platform from translating line endings, which would damage image
    // bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogError("[Texture2D] cannot read " + file);
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto tex = std::make_unique<Texture2D>();
    if (!tex->LoadImage(bytes)) return nullptr;
    // The stem drops folder and extension: "icons/star.png" gives "star".
    tex->SetName(std::filesystem::path(file).stem().string());
    return tex;
}
