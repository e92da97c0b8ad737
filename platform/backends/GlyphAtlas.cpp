/*
 * Bakes glyphs of one TrueType font, on first request, into a single-channel picture of signed
 * distance fields, and answers text measurements from the same font. Load parses the font and
 * resets the picture; Get then looks up a code point and, on a miss, renders it, has Place find
 * room and copies the pixels in. Each change to the picture widens a dirty row range, which
 * TakeDirtyRows hands over and clears. Until a Load succeeds, the measurements fall back to fixed
 * fractions of the text size.
 */
#include "backends/GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/object/Debug.h"
#include "engine/ui/Text.h"

// The only place the TrueType code is compiled; static keeps its symbols private to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

struct GlyphAtlas::Font {
    std::vector<unsigned char> data;
    // Keeps pointers into data, so data must not be resized or freed while info is in use.
    stbtt_fontinfo info{};
    float bakeScale = 1.0f;                               // font units -> bake pixels
    float emScale = 1.0f;                                 // font units -> pixels for an em of 1
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;  // font units
    std::unordered_map<char32_t, int> glyphIndex;
    std::unordered_map<char32_t, float> advance;  // font units

    // Caches misses too: stb_truetype returns 0 for a code point the font lacks, and that 0 is
    // stored like any other index.
    int Index(char32_t cp) {
        auto it = glyphIndex.find(cp);
        if (it != glyphIndex.end()) return it->second;
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        glyphIndex.emplace(cp, g);
        return g;
    }
    float Advance(char32_t cp) {
        auto it = advance.find(cp);
        if (it != advance.end()) return it->second;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, Index(cp), &adv, &lsb);
        advance.emplace(cp, static_cast<float>(adv));
        return static_cast<float>(adv);
    }
};

GlyphAtlas::GlyphAtlas() { pixels_.assign(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height_), 0); }
// Defaulted here, where Font is a complete type, so that its owner can delete it.
GlyphAtlas::~GlyphAtlas() = default;

const char* GlyphAtlas::DefaultFontPath() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("BRIMOR_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas atlas;
    // Set before loading, so a font that fails to load is reported once and not retried on each
    // call.
    static bool tried = false;
    if (!tried) {
        tried = true;
        atlas.Load(DefaultFontPath());
    }
    return atlas;
}

bool GlyphAtlas::Load(const std::string& ttfPath) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) {
        Debug::LogError("[Font] Cannot open the font file " + ttfPath + ".");
        return false;
    }
    auto font = std::make_unique<Font>();
    font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (font->data.empty() || offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset)) {
        Debug::LogError("[Font] " + ttfPath + " is not a TrueType font.");
        return false;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->info, &asc, &desc, &gap);
    font->ascent = static_cast<float>(asc);
    font->descent = static_cast<float>(desc);
    font->lineGap = static_cast<float>(gap);
    font->emScale = stbtt_ScaleForMappingEmToPixels(&font->info, 1.0f);
    font->bakeScale = font->emScale * kBakeSize;

    // The old font and its glyphs stay in use until the new one has passed the checks above. The
    // swap must come before the baking loop below, because Get reads font_. Clearing glyphs_ ends
    // the life of references that Get returned from it.
    font_ = std::move(font);
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    ++generation_;
    MarkDirty(0, height_);
    // Latin is on every screen; bake it now so the first frames do not stall on it.
    for (char32_t cp = 0x20; cp < 0x7F; ++cp) Get(cp);
    return true;
}

float GlyphAtlas::Advance(char32_t cp, float size) const {
    if (!font_) return 0.5f * size;
    // With 2048 units per em, an advance of 1024 at size 20 gives 1024 / 2048 * 20 = 10 pixels.
    return font_->Advance(cp) * font_->emScale * size;
}

float GlyphAtlas::Ascent(float size) const { return font_ ? font_->ascent * font_->emScale * size : 0.9f * size; }
// Negative, as it lies below the baseline; LineHeight therefore subtracts it, and the fallbacks
// agree: 0.9 + 0.25 = 1.15.
float GlyphAtlas::Descent(float size) const { return font_ ? font_->descent * font_->emScale * size : -0.25f * size; }
float GlyphAtlas::LineHeight(float size) const {
    if (!font_) return 1.15f * size;
    return (font_->ascent - font_->descent + font_->lineGap) * font_->emScale * size;
}

bool GlyphAtlas::HasGlyph(char32_t cp) const { return font_ && font_->Index(cp) != 0; }

// Fills shelves from left to right with a one-pixel gap: a glyph 30 wide placed at x = 1 moves the
// next one to x = 32. A shelf is as tall as its tallest glyph, and closed shelves are not
// revisited.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 > kAtlasWidth) return false;
    if (shelfX_ + w + 1 > kAtlasWidth) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    while (shelfY_ + h + 1 > height_) {
        if (height_ * 2 > kMaxAtlasHeight) return false;
        // Only the height grows, so rows already baked keep their offsets in pixels_. Coordinates
        // normalised by the height do change, hence the new generation.
        height_ *= 2;
        pixels_.resize(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height_), 0);
        ++generation_;
        MarkDirty(0, height_);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const AtlasGlyph& GlyphAtlas::Get(char32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    // Not cached, so the same code point is looked up afresh once a font is loaded.
    if (!font_) return missing_;
    AtlasGlyph g;
    const int index = font_->Index(cp);
    g.inFont = index != 0;
    // In bake pixels, like the offsets and sizes below. A code point the font lacks gets the
    // advance of glyph 0.
    g.advance = font_->Advance(cp) * font_->bakeScale;
    if (g.inFont && !stbtt_IsGlyphEmpty(&font_->info, index)) {
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&font_->info, font_->bakeScale, index, kPadding,
                                               static_cast<unsigned char>(kOnEdge), kDistScale, &w, &h, &xoff, &yoff);
        int x = 0, y = 0;
        if (sdf && w > 0 && h > 0 && Place(w, h, x, y)) {
            for (int row = 0; row < h; ++row)
                std::copy_n(sdf + static_cast<size_t>(row) * static_cast<size_t>(w), w,
                            pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + row) * kAtlasWidth +
                                                                          static_cast<size_t>(x)));
            MarkDirty(y, y + h);
            g.x = x;
            g.y = y;
            g.width = w;
            g.height = h;
            g.offsetX = static_cast<float>(xoff);
            g.offsetY = static_cast<float>(yoff);
            g.hasBitmap = true;
        } else if (sdf) {
            Debug::LogWarning("[Font] The glyph atlas is full; a glyph is left out.");
        }
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
    }
    // Stored even without a bitmap, so spaces, absent glyphs and ones that found no room are not
    // rendered again on each call.
    return glyphs_.emplace(cp, g).first->second;
}

// Keeps one span covering all changes: rows 10 to 20 and then 50 to 60 become 10 to 60. The end is
// exclusive, and end <= begin means nothing is dirty.
void GlyphAtlas::MarkDirty(int y0, int y1) {
    if (dirtyEnd_ <= dirtyBegin_) {
        dirtyBegin_ = y0;
        dirtyEnd_ = y1;
    } else {
        dirtyBegin_ = std::min(dirtyBegin_, y0);
        dirtyEnd_ = std::max(dirtyEnd_, y1);
    }
}

bool GlyphAtlas::TakeDirtyRows(int& begin, int& end) {
    if (dirtyEnd_ <= dirtyBegin_) return false;
    begin = dirtyBegin_;
    end = std::min(dirtyEnd_, height_);
    dirtyBegin_ = dirtyEnd_ = 0;
    return true;
}

void GlyphAtlas::InstallTextMetrics() {
    FontMetrics m;
    // The callbacks hold this, so the atlas must outlive their use. They ignore the requested font
    // and style: all text is measured with the loaded font. The leading :: is needed because Font
    // alone means the nested struct here.
    m.advance = [this](const ::Font*, int size, FontStyle, char32_t cp) {
        return Advance(cp, static_cast<float>(size));
    };
    m.lineHeight = [this](const ::Font*, int size, FontStyle) { return LineHeight(static_cast<float>(size)); };
    Text::SetFontMetrics(m);
}
