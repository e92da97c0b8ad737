// Text through the glyph atlas: real metrics, rich text, alignment, and shaped Arabic drawn joined.
#include "UIBuild.h"
#include "WindowFixture.h"
#include "backends/GlyphAtlas.h"
#ifdef BRIMOR_TEST_HAVE_TEXT
#include "text/ArabicShaper.h"
#endif

using namespace testwin;

namespace {

// Decodes UTF-8 without checking it, so the input must be well formed: a cut-off sequence would be
// read past its end.
std::u32string CodePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length: 110 means two bytes, 1110 three, and what
        // remains is taken as four.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // Keeps the lead byte's payload; each following byte adds six bits. D8 B3 gives 0x18, then
        // 0x18 * 64 + 0x33 = 0x633.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Ink (bright pixels) of a screen rect, as a mask.
std::vector<bool> Ink(const Picture& p, int x0, int y0, int w, int h) {
    // Row by row from the rect's bottom, so masks of two rects of equal size can be compared index
    // by index.
    std::vector<bool> m(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m[static_cast<size_t>(y * w + x)] = Luma(p.At(x0 + x, y0 + y)) > 128;
    return m;
}

int Count(const std::vector<bool>& m) { return static_cast<int>(std::count(m.begin(), m.end(), true)); }

class TextRenderTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // scene would be built with no window to draw in.
        if (IsSkipped()) return;
        Camera* cam = MainCamera(Vector3(0, 0, -10), Vector3::zero);
        // On plain black, with no sky, the bright pixels can only be text.
        cam->SetClearFlags(CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(Color::black);
        canvas = MakeCanvas("Canvas");
    }
    Canvas* canvas = nullptr;
};

}  // namespace

TEST(GlyphAtlasTest, DejaVuMetricsReachTextLayout) {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    ASSERT_TRUE(atlas.loaded());
    EXPECT_GT(atlas.Advance(U'W', 20), atlas.Advance(U'i', 20) * 2);
    // Advances scale linearly with the size, so layout at one size predicts another.
    EXPECT_FLOAT_EQ(atlas.Advance(U'W', 40), 2 * atlas.Advance(U'W', 20));
    EXPECT_TRUE(atlas.HasGlyph(U'\u0628'));   // ba
    EXPECT_TRUE(atlas.HasGlyph(U'\uFE91'));   // ba, initial form
    EXPECT_TRUE(atlas.HasGlyph(U'\uFEFB'));   // lam-alef ligature
    EXPECT_FALSE(atlas.HasGlyph(U'\u4E2D'));  // CJK: not in this font
    // HasGlyph asks about the font, IsBaked about the atlas, where other glyphs are added as they
    // are needed.
    EXPECT_TRUE(atlas.IsBaked(U'A'));         // Latin is there from the start

    atlas.InstallTextMetrics();
    EXPECT_FLOAT_EQ(Text::fontMetrics().advance(nullptr, 20, FontStyle::Normal, U'W'), atlas.Advance(U'W', 20));
    EXPECT_FLOAT_EQ(Text::fontMetrics().lineHeight(nullptr, 20, FontStyle::Normal), atlas.LineHeight(20));
    // The metrics are shared by all Text, so they are put back for later tests. The default is
    // half the size per character, hence 10 at size 20.
    Text::ResetFontMetrics();
    EXPECT_FLOAT_EQ(Text::fontMetrics().advance(nullptr, 20, FontStyle::Normal, U'W'), 10.0f);
}

TEST_F(TextRenderTest, RichTextColourAndAlignment) {
    Text* rich = MakeLabel(canvas->transform(), "Rich", 20, 250, 600, 60, "<color=#FF0000>RED</color> <b>and</b> white",
                           40, Color::white);
    Text* right = MakeLabel(canvas->transform(), "Right", 20, 100, 600, 60, "right", 30, Color::white);
    right->SetAlignment(TextAnchor::MiddleRight);
    Frames(2);
    DesktopBackend::SaveScreenshot(ShotPath("desktop_text.png"));
    const Picture p = Grab();
    int red = 0, white = 0;
    for (int y = 250; y < 310; ++y)
        for (int x = 20; x < 620; ++x) {
            const Color32 c = p.At(x, y);
            // Both limits are strict, so the blended edge pixels of the glyphs count as neither
            // colour.
            if (c.r > 200 && c.g < 40 && c.b < 40) ++red;
            if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
        }
    EXPECT_GT(red, 100);
    EXPECT_GT(white, 100);
    // Right-aligned: all ink in the right part of the rect, ending near its edge.
    int leftInk = 0, rightInk = 0;
    // The rect ends at x = 620, and 460 leaves the word its last 160 pixels.
    for (int y = 100; y < 160; ++y)
        for (int x = 20; x < 620; ++x)
            if (Luma(p.At(x, y)) > 128) (x < 460 ? leftInk : rightInk)++;
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 50);
    (void)rich;
}

#ifdef BRIMOR_TEST_HAVE_TEXT
TEST_F(TextRenderTest, ShapedArabicDrawsJoinedPresentationForms) {
    const std::string logical = "\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645";  // salam alaykum
    const std::string shaped = ShapeArabic(logical, false, false);
    // Every letter became a presentation form.
    for (char32_t cp : CodePoints(shaped)) {
        if (cp == U' ') continue;
        // These are the two Unicode blocks of Arabic presentation forms, A and B. A letter the
        // shaper missed would still be in the basic block at 0x0600.
        EXPECT_TRUE((cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
            << std::hex << static_cast<unsigned>(cp);
    }
    // The same letters one by one, isolated, in the same visual order.
    std::u32string isolated;
    // Inserting at the front reverses the text: the label draws its characters from left to right,
    // while Arabic reads from right to left.
    for (char32_t cp : CodePoints(logical)) isolated.insert(isolated.begin(), cp);
    std::string isolatedUtf8;
    for (char32_t cp : isolated) {
        if (cp < 0x80) {
            isolatedUtf8 += static_cast<char>(cp);
        } else {  // the Arabic block is all two-byte sequences
            // The reverse of CodePoints: 0x633 splits into 0x18 and 0x33, which become D8 and B3.
            isolatedUtf8 += static_cast<char>(0xC0 | (cp >> 6));
            isolatedUtf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    Text* joined = MakeLabel(canvas->transform(), "Joined", 20, 220, 600, 80, shaped, 48, Color::white);
    Text* apart = MakeLabel(canvas->transform(), "Apart", 20, 60, 600, 80, isolatedUtf8, 48, Color::white);
    // Equal rects, size and alignment put both lines in the same place within their masks, so
    // differences come from the glyph shapes and widths.
    joined->SetAlignment(TextAnchor::MiddleCenter);
    apart->SetAlignment(TextAnchor::MiddleCenter);
    Frames(2);
    DesktopBackend::SaveScreenshot(ShotPath("desktop_arabic.png"));

    // Checked after the frames, since drawing the label is what brings its glyphs into the atlas.
    for (char32_t cp : CodePoints(shaped)) EXPECT_TRUE(cp == U' ' || GlyphAtlas::Shared().IsBaked(cp));
    const Picture p = Grab();
    const std::vector<bool> a = Ink(p, 20, 220, 600, 80), b = Ink(p, 20, 60, 600, 80);
    // Without enough ink in both, two empty labels could confuse the comparison below.
    ASSERT_GT(Count(a), 500);
    ASSERT_GT(Count(b), 500);
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
    EXPECT_GT(differ, Count(a) / 3) << "the joined forms must not look like the isolated letters";
    // Joined words are narrower than the same letters set apart.
    EXPECT_LT(joined->GetLayout().lines.at(0).width, apart->GetLayout().lines.at(0).width);
}
#endif
