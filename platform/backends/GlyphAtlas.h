#pragma once
// One TrueType font (DejaVuSans by default) as signed-distance glyphs packed into a single-channel atlas.
// Glyphs are rasterised once, at a fixed size, the first time they are asked for; the renderer scales
// them to any font size and thresholds the distance, so one atlas serves every size, and a lower
// threshold draws bold. Latin is baked when the font loads; Arabic and its presentation forms
// (U+FB50..U+FDFF, U+FE70..U+FEFF) join on first use, which is what shaped Arabic text draws.
//
// Metrics need no GPU: InstallTextMetrics makes Text measure with this font's real advances.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct AtlasGlyph {
    // Place in the atlas, in pixels (top-left origin, rows as stored).
    int x = 0, y = 0, width = 0, height = 0;
    // Offset of the bitmap's top-left corner from the pen on the baseline, in bake pixels (y down).
    float offsetX = 0.0f, offsetY = 0.0f;
    // Horizontal advance in bake pixels.
    float advance = 0.0f;
    bool hasBitmap = false;  // false for blanks (space) and code points the font lacks
    bool inFont = false;
};

class GlyphAtlas {
public:
    static constexpr float kBakeSize = 32.0f;  // em size glyphs are rasterised at
    static constexpr int kPadding = 4;         // distance field reach around each glyph, pixels
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kMaxAtlasHeight = 4096;
    // Distance value of the outline (of 255) and its change per pixel.
    static constexpr int kOnEdge = 128;
    static constexpr float kDistScale = 128.0f / kPadding;

    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The process's atlas over /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (or BRIMOR_FONT), loaded
    // on first use; loaded() is false when the font file is missing.
    static GlyphAtlas& Shared();
    static const char* DefaultFontPath();

    bool Load(const std::string& ttfPath);
    bool loaded() const { return font_ != nullptr; }

    // Measurements for a font size in pixels (the em size).
    float Advance(char32_t codePoint, float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;  // negative: below the baseline
    float LineHeight(float size) const;
    // The font has an outline for this code point.
    bool HasGlyph(char32_t codePoint) const;

    // The glyph, rasterised into the atlas if it is not there yet.
    const AtlasGlyph& Get(char32_t codePoint);
    // Code points rasterised so far.
    bool IsBaked(char32_t codePoint) const { return glyphs_.count(codePoint) != 0; }
    int bakedCount() const { return static_cast<int>(glyphs_.size()); }

    int width() const { return kAtlasWidth; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Rows changed since the last call ([begin, end)); false when none. A grown atlas reports all rows.
    bool TakeDirtyRows(int& begin, int& end);
    // Grows whenever the atlas was reallocated (the GPU texture must be made again).
    int generation() const { return generation_; }

    // Text measures with this font from now on (Text::SetFontMetrics); Text::ResetFontMetrics undoes it.
    void InstallTextMetrics();

private:
    struct Font;
    bool Place(int w, int h, int& x, int& y);
    void MarkDirty(int y0, int y1);

    std::unique_ptr<Font> font_;
    std::unordered_map<char32_t, AtlasGlyph> glyphs_;
    std::vector<std::uint8_t> pixels_;
    int height_ = 512;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
    int generation_ = 0;
    AtlasGlyph missing_;
};
