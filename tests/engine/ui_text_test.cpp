// Text: the rich-text subset, measuring through the font-metrics hook, wrapping, alignment, best fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/ArabicShaper.h"
#include "text/Utf8.h"
#include "ui_fixture.h"

namespace {

TextRun Plain(const std::string& text, bool bold = false, bool italic = false, int size = 0) {
    TextRun r;
    r.text = text;
    r.bold = bold;
    r.italic = italic;
    r.size = size;
    return r;
}
TextRun Colored(const std::string& text, Color c, bool bold = false) {
    TextRun r = Plain(text, bold);
    r.hasColor = true;
    r.color = c;
    return r;
}

std::string Dump(const std::vector<TextRun>& runs) {
    std::string s;
    for (const auto& r : runs) {
        s += "[" + r.text + (r.bold ? " b" : "") + (r.italic ? " i" : "") +
             (r.size ? " s" + std::to_string(r.size) : "");
        if (r.hasColor)
            s += " c(" + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," + std::to_string(r.color.b) +
                 "," + std::to_string(r.color.a) + ")";
        s += "]";
    }
    return s;
}

TEST(UiRichText, ParseTable) {
    const Color red(1, 0, 0, 1);
    struct Case {
        const char* input;
        std::vector<TextRun> runs;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"plain", {Plain("plain")}},
        {"a <b>bold</b> word", {Plain("a "), Plain("bold", true), Plain(" word")}},
        {"<i>it</i><b>bo</b>", {Plain("it", false, true), Plain("bo", true)}},
        {"<b><i>both</i></b>", {Plain("both", true, true)}},
        {"<color=#FF0000>r</color>", {Colored("r", red)}},
        {"<color=#00FF0080>g</color>", {Colored("g", Color(0, 1, 0, 128.0f / 255.0f))}},
        {"<color=red>r</color>x", {Colored("r", red), Plain("x")}},
        {"<color=\"blue\">q</color>", {Colored("q", Color(0, 0, 1, 1))}},
        {"<b><color=red>bad</color></b>", {Colored("bad", red, true)}},
        {"<size=20>big</size>small", {Plain("big", false, false, 20), Plain("small")}},
        {"<size=10>a<size=30>b</size>c</size>",
         {Plain("a", false, false, 10), Plain("b", false, false, 30), Plain("c", false, false, 10)}},
        {"one<br>two", {Plain("one\ntwo")}},
        {"<b>x<br>y</b>", {Plain("x\ny", true)}},
        // Unknown tags and malformed values stay as text.
        {"<u>under</u>", {Plain("<u>under</u>")}},
        {"<color=nonsense>x</color>", {Plain("<color=nonsense>x</color>")}},
        {"<color=#12>x</color>", {Plain("<color=#12>x</color>")}},
        {"<size=big>x</size>", {Plain("<size=big>x</size>")}},
        {"<size=-3>x</size>", {Plain("<size=-3>x</size>")}},
        {"1 < 2 and 3 > 2", {Plain("1 < 2 and 3 > 2")}},
        {"a <b", {Plain("a <b")}},
        {"<<b>x</b>", {Plain("<"), Plain("x", true)}},
        // A closing tag without its opener is text; an open tag runs to the end.
        {"</b>x", {Plain("</b>x")}},
        {"<b>no end", {Plain("no end", true)}},
        {"<color=red>open <i>and more",
         {Colored("open ", red),
          [] {
              TextRun r = Colored("and more", Color(1, 0, 0, 1));
              r.italic = true;
              return r;
          }()}},
        // Overlapping tags close by kind.
        {"<b>1<i>2</b>3</i>", {Plain("1", true), Plain("2", true, true), Plain("3", false, true)}},
        // Tag names are case-insensitive; text is UTF-8 passed through.
        {"<B>مرحبا</B>", {Plain("مرحبا", true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Dump(Text::ParseRichText(c.input)), Dump(c.runs));
    }
}

class UiTextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        label = MakeRect("Label", canvas, {0, 0}, {100, 60})->AddComponent<Text>();
        label->SetFontSize(20);  // default metrics: 10 wide per code point, lines 23 high
    }
    GameObject* canvas = nullptr;
    Text* label = nullptr;
};

TEST_F(UiTextTest, RichTextOffShowsTagsAsText) {
    label->SetText("<b>x</b>");
    ASSERT_EQ(label->runs().size(), 1u);
    EXPECT_TRUE(label->runs()[0].bold);
    label->SetSupportRichText(false);
    EXPECT_EQ(Dump(label->runs()), Dump({Plain("<b>x</b>")}));
}

TEST_F(UiTextTest, PreferredSizeCountsCodePointsNotBytes) {
    label->SetText("abc");
    EXPECT_FLOAT_EQ(label->preferredWidth(), 30);
    label->SetText("مرحبا");  // five code points, ten bytes
    EXPECT_FLOAT_EQ(label->preferredWidth(), 50);
    label->SetText("<size=40>ab</size>cd<br>x");
    EXPECT_FLOAT_EQ(label->preferredWidth(), 60);        // 2 x 20 + 2 x 10
    EXPECT_FLOAT_EQ(label->preferredHeight(), 46 + 23);  // a 40-size line and a 20-size line
}

TEST_F(UiTextTest, WrapsAtSpacesWithinTheRectAndAligns) {
    label->SetText("aaa bbb cccccccccccc");
    label->SetAlignment(TextAnchor::UpperRight);
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    const TextLayout layout = label->GetLayout();
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].runs[0].text, "aaa bbb");
    EXPECT_EQ(layout.lines[1].runs[0].text, "cccccccccc");  // a word longer than the line is cut
    EXPECT_EQ(layout.lines[2].runs[0].text, "cc");
    // Right-aligned inside the 100 x 60 rect (local x -50..50, top 30).
    EXPECT_FLOAT_EQ(layout.lines[0].position.x, 50 - 70);
    EXPECT_FLOAT_EQ(layout.lines[0].position.y, 30);
    EXPECT_FLOAT_EQ(layout.lines[1].position.y, 30 - 23);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 69);

    // Truncated vertically: only the lines that fit 60 units are kept.
    label->SetVerticalOverflow(VerticalWrapMode::Truncate);
    EXPECT_EQ(label->GetLayout().lines.size(), 2u);
    // Overflowing horizontally: no wrapping at all.
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(label->GetLayout().lines.size(), 1u);
}

std::vector<std::string> Rows(const TextLayout& layout) {
    std::vector<std::string> rows;
    for (const TextLine& line : layout.lines) {
        rows.emplace_back();
        for (const TextRun& run : line.runs) rows.back() += run.text;
    }
    return rows;
}

std::vector<std::string> ShapedRows(const std::vector<std::string>& logicalRows) {
    std::vector<std::string> rows;
    for (const std::string& r : logicalRows) rows.push_back(ShapeArabic(r, true, false));
    return rows;
}

TEST_F(UiTextTest, ShapedRightToLeftTextWrapsInReadingOrder) {
    // Ten glyphs to a row. Each row must show the next words of the sentence, shaped as a line of their own.
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    struct Case {
        const char* logical;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"مرحبا بك في اللعبة", {"مرحبا بك", "في اللعبة"}},
        // An explicit break still breaks; the line that fits is drawn as it was shaped.
        {"مرحبا بك\nفي اللعبة الجديدة", {"مرحبا بك", "في اللعبة", "الجديدة"}},
        // Western digits among the words.
        {"الفوز 250 مرة في 3 سباقات", {"الفوز 250", "مرة في 3", "سباقات"}},
        // A left-to-right run cut between two rows keeps its reading order on both.
        {"سيارتك BMW X5 جاهزة", {"سيارتك BMW", "X5 جاهزة"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logical);
        label->SetText(ShapeArabic(c.logical, true, false));
        EXPECT_EQ(Rows(label->GetLayout()), ShapedRows(c.rows));
    }

    // A single word longer than a row: the first row holds its first ten letters, that is the right-hand
    // end of the shaped word; the letters keep their joined forms.
    const std::u32string word = DecodeUtf8(ShapeArabic("أفاستسقيناكموها", true, false));
    ASSERT_EQ(word.size(), 15u);
    label->SetText(EncodeUtf8(word));
    EXPECT_EQ(Rows(label->GetLayout()),
              (std::vector<std::string>{EncodeUtf8(word.substr(5)), EncodeUtf8(word.substr(0, 5))}));
}

TEST_F(UiTextTest, ShapedRowsKeepTheirStylesAndTheirWidths) {
    label->SetVerticalOverflow(VerticalWrapMode::Overflow);
    label->SetText(ShapeArabic("مرحبا <b>بك</b> في اللعبة", true, false));
    const TextLayout layout = label->GetLayout();
    ASSERT_EQ(layout.lines.size(), 2u);
    // Drawn left to right: the second word (bold), a space, the first word.
    EXPECT_EQ(Dump(layout.lines[0].runs), Dump({Plain(ShapeArabic("بك", true, false), true, false, 20),
                                                Plain(" " + ShapeArabic("مرحبا", true, false), false, false, 20)}));
    EXPECT_FLOAT_EQ(layout.lines[0].width, 80);
    EXPECT_EQ(Dump(layout.lines[1].runs), Dump({Plain(ShapeArabic("في اللعبة", true, false), false, false, 20)}));
}

TEST_F(UiTextTest, BestFitPicksTheLargestSizeThatFits) {
    label->SetText("abcdefgh");  // 8 code points in a 100 x 60 rect
    label->SetResizeTextForBestFit(true);
    label->SetResizeTextMinSize(4);
    label->SetResizeTextMaxSize(40);
    // Up to 25 it fits on one line; at 26 the word is cut into two lines 59.8 high; at 27 they would be
    // 62.1 high.
    EXPECT_EQ(label->cachedFontSize(), 26);
    EXPECT_EQ(label->GetLayout().lines.size(), 2u);
}

TEST_F(UiTextTest, TheFontMetricsHookMeasuresText) {
    FontMetrics m;
    m.advance = [](const Font*, int size, FontStyle style, char32_t cp) {
        const float w = cp == U'i' ? 0.25f : 0.6f;
        return w * static_cast<float>(size) * (style == FontStyle::Bold ? 1.5f : 1.0f);
    };
    m.lineHeight = [](const Font*, int size, FontStyle) { return 2.0f * static_cast<float>(size); };
    Text::SetFontMetrics(m);
    label->SetText("ii<b>m</b>");
    EXPECT_FLOAT_EQ(label->preferredWidth(), 5 + 5 + 18);
    EXPECT_FLOAT_EQ(label->preferredHeight(), 40);
    Text::ResetFontMetrics();
    EXPECT_FLOAT_EQ(label->preferredWidth(), 30);
}

}  // namespace
