#pragma once
// A text label. With rich text on, the subset <b>, <i>, <color=#RRGGBB[AA]> / <color=name>, <size=N> and
// <br> styles runs of the text; any other tag, a closing tag without its opener and a malformed value are
// shown literally, and a tag left open runs to the end of the text.
//
// Text shaped for display (text/ArabicShaper) comes in right-to-left lines already in display order; a
// line of it that has to wrap is broken in reading order and each row ordered again, so its first row
// holds its first words. Other text wraps as it is written.
//
// Measuring goes through a font-metrics hook a render backend fills with its glyph tables; the default
// gives every code point an advance of 0.5 x font size and a line 1.15 x font size high.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/TextAnchor.h"

class Font;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A piece of text in one style.
struct TextRun {
    std::string text;  // UTF-8; "\n" breaks the line
    bool bold = false;
    bool italic = false;
    bool hasColor = false;  // a <color> tag applies: color replaces the label's colour
    Color color{1, 1, 1, 1};
    int size = 0;  // a <size> tag's size; 0 = the label's font size

    friend bool operator==(const TextRun& a, const TextRun& b) {
        return a.text == b.text && a.bold == b.bold && a.italic == b.italic && a.hasColor == b.hasColor &&
               (!a.hasColor || a.color == b.color) && a.size == b.size;
    }
};

// One laid-out line: its runs (sizes resolved), its box's top-left corner in the label's local space
// and its extent.
struct TextLine {
    std::vector<TextRun> runs;
    Vector2 position;
    float width = 0.0f;
    float height = 0.0f;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int fontSize = 0;  // the size used (the best-fit size when best fit is on)
    float width = 0.0f;
    float height = 0.0f;
};

struct FontMetrics {
    // Horizontal advance of one code point.
    std::function<float(const Font* font, int size, FontStyle style, char32_t codePoint)> advance;
    // Height of a line of this size.
    std::function<float(const Font* font, int size, FontStyle style)> lineHeight;
};

class Text : public Graphic, public ILayoutElement {
public:
    Text();
    ~Text() override = default;

    const std::string& text() const { return text_; }
    virtual void SetText(const std::string& text);
    // Not owned.
    Font* font() const { return font_; }
    void SetFont(Font* font) { font_ = font; }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool alignByGeometry() const { return alignByGeometry_; }
    void SetAlignByGeometry(bool v) { alignByGeometry_ = v; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool v);
    HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { hOverflow_ = m; }
    VerticalWrapMode verticalOverflow() const { return vOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { vOverflow_ = m; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s) { lineSpacing_ = s; }
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool v) { bestFit_ = v; }
    int resizeTextMinSize() const { return bestFitMin_; }
    void SetResizeTextMinSize(int s) { bestFitMin_ = s; }
    int resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMaxSize(int s) { bestFitMax_ = s; }

    // The text split into styled runs (one plain run with rich text off).
    const std::vector<TextRun>& runs() const;
    // Lines wrapped and truncated for the current rect, placed by the alignment.
    TextLayout GetLayout() const;
    // The size the text is drawn at (best fit applied).
    int cachedFontSize() const { return GetLayout().fontSize; }

    // Layout: the widest line without wrapping; the height wrapped at the current width.
    float minWidth() const override { return 0.0f; }
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1.0f; }
    float minHeight() const override { return 0.0f; }
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1.0f; }

    // Parses the rich-text subset. Adjacent pieces of the same style are merged into one run.
    static std::vector<TextRun> ParseRichText(const std::string& text);

    static void SetFontMetrics(const FontMetrics& metrics);
    static const FontMetrics& fontMetrics();
    static void ResetFontMetrics();

private:
    TextLayout LayoutAt(int baseSize, float maxWidth, float maxHeight, bool wrap, bool truncate) const;

    std::string text_;
    Font* font_ = nullptr;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool alignByGeometry_ = false;
    bool richText_ = true;
    HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1.0f;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;
    mutable std::vector<TextRun> runs_;
    mutable bool runsValid_ = false;
};
