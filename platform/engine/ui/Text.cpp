/*
 * Splits a label's text into styled runs, breaks them into lines and places the lines inside the
 * label's rect. ParseRichText fills a run cache that runs() rebuilds on demand; LayoutAt measures
 * those runs code point by code point, wraps, reorders right-to-left rows and truncates; GetLayout
 * picks the font size and applies the alignment. Measuring goes through one set of metrics
 * functions shared by the labels, so replacing it affects the next layout of each. Layouts are
 * computed anew on each call, and only the runs are cached.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>

#include "engine/math/ColorUtility.h"
#include "engine/ui/RectTransform.h"
#include "text/ArabicShaper.h"
#include "text/Utf8.h"

namespace {

FontMetrics DefaultMetrics() {
    FontMetrics m;
    m.advance = [](const Font*, int size, FontStyle, char32_t) { return 0.5f * static_cast<float>(size); };
    m.lineHeight = [](const Font*, int size, FontStyle) { return 1.15f * static_cast<float>(size); };
    return m;
}

// The function-local static is built on first use, so a label can measure during start-up whatever
// the initialisation order. The reference is writable: SetFontMetrics and ResetFontMetrics assign
// through it.
FontMetrics& Metrics() {
    static FontMetrics m = DefaultMetrics();
    return m;
}

// The colour names rich text knows.
bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        const char* hex;
    };
    static constexpr Named kNames[] = {
        {"aqua", "00FFFF"},    {"black", "000000"},    {"blue", "0000FF"},      {"brown", "A52A2A"},
        {"cyan", "00FFFF"},    {"darkblue", "0000A0"}, {"fuchsia", "FF00FF"},   {"green", "008000"},
        {"grey", "808080"},    {"gray", "808080"},     {"lightblue", "ADD8E6"}, {"lime", "00FF00"},
        {"magenta", "FF00FF"}, {"maroon", "800000"},   {"navy", "000080"},      {"olive", "808000"},
        {"orange", "FFA500"},  {"purple", "800080"},   {"red", "FF0000"},       {"silver", "C0C0C0"},
        {"teal", "008080"},    {"white", "FFFFFF"},    {"yellow", "FFFF00"},
    };
    for (const Named& n : kNames)
        if (name == n.name) return ColorUtility::TryParseHtmlString(n.hex, out);
    return false;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which UTF-8 bytes can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Leaves out untouched on failure. "18" in quotes gives 18, while "0", "+5" and "12px" are
// rejected and their tag is then shown literally.
bool ParseSize(std::string_view v, int& out) {
    v = Unquote(v);
    if (v.empty() || v.size() > 4) return false;  // at most 9999: a size is never more
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n <= 0) return false;
    out = n;
    return true;
}

// Tags only add to the label's style: an italic tag in a bold label gives BoldAndItalic, and no
// tag takes the label's own bold away.
FontStyle StyleOf(FontStyle base, bool bold, bool italic) {
    const bool b = bold || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
    const bool i = italic || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
    if (b && i) return FontStyle::BoldAndItalic;
    if (b) return FontStyle::Bold;
    if (i) return FontStyle::Italic;
    return FontStyle::Normal;
}

bool SameStyle(const TextRun& a, const TextRun& b) {
    return a.bold == b.bold && a.italic == b.italic && a.hasColor == b.hasColor &&
           (!a.hasColor || a.color == b.color) && a.size == b.size;
}

// Dropping empty runs and merging equal neighbours makes "a<b></b>b" come out as the single run
// "ab".
void AppendRun(std::vector<TextRun>& runs, TextRun run) {
    if (run.text.empty()) return;
    if (!runs.empty() && SameStyle(runs.back(), run)) {
        runs.back().text += run.text;
        return;
    }
    runs.push_back(std::move(run));
}

}  // namespace

Text::Text() { SetColor(Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f)); }

void Text::SetText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    runsValid_ = false;
}

void Text::SetFontSize(int size) { fontSize_ = size < 0 ? 0 : size; }
void Text::SetFontStyle(FontStyle style) { fontStyle_ = style; }

void Text::SetSupportRichText(bool v) {
    if (v == richText_) return;
    richText_ = v;
    runsValid_ = false;
}

// The cache is rebuilt only after the text or the rich-text switch has changed. The next rebuild
// overwrites what the returned reference points to, so don't hold it across such a change.
const std::vector<TextRun>& Text::runs() const {
    if (!runsValid_) {
        if (richText_) {
            runs_ = ParseRichText(text_);
        } else {
            runs_.clear();
            if (!text_.empty()) {
                TextRun r;
                r.text = text_;
                runs_.push_back(std::move(r));
            }
        }
        runsValid_ = true;
    }
    return runs_;
}

// Bold and italic are depth counters, while colours and sizes are stacks, so closing a nested tag
// restores the outer value: in "<color=red>a<color=blue>b</color>c" the c is red again. Since
// these are separate, tags of different kinds may overlap without being properly nested.
std::vector<TextRun> Text::ParseRichText(const std::string& text) {
    std::vector<TextRun> runs;
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
    TextRun current;
    auto styled = [&]() {
        TextRun r;
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.hasColor = !colors.empty();
        if (r.hasColor) r.color = colors.back();
        r.size = sizes.empty() ? 0 : sizes.back();
        return r;
    };
    // Must run before a tag changes the counters or stacks, because the pending text belongs to
    // the style in force until then. The new current still carries that old style; the end of the
    // tag handling refreshes it.
    auto flush = [&]() {
        if (current.text.empty()) return;
        AppendRun(runs, std::move(current));
        current = styled();
    };
    current = styled();

    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '<') {
            current.text.push_back(c);
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        const size_t nextOpen = text.find('<', i + 1);
        // A '<' that meets another '<' before any '>' is plain text: in "1 < 2 <b>x</b>" the first
        // one is kept and the scan still finds the bold tag.
        if (close == std::string::npos || (nextOpen != std::string::npos && nextOpen < close)) {
            current.text.push_back(c);
            ++i;
            continue;
        }
        // The views point into text, which stays unchanged during the parse. The tag name is
        // lowercased, so <B> works like <b>.
        const std::string_view body(text.data() + i + 1, close - i - 1);
        const size_t eq = body.find('=');
        const std::string name = Lower(eq == std::string_view::npos ? body : body.substr(0, eq));
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
        bool handled = true;
        if (eq == std::string_view::npos && (name == "b" || name == "i")) {
            flush();
            (name == "b" ? bold : italic) += 1;
        } else if (eq == std::string_view::npos && (name == "/b" || name == "/i")) {
            int& depth = name == "/b" ? bold : italic;
            if (depth > 0) {
                flush();
                --depth;
            } else {
                handled = false;
            }
        } else if (eq == std::string_view::npos && (name == "br" || name == "br/" || name == "br /")) {
            // No flush is needed, as a line break leaves the style alone and simply joins the
            // pending text.
            current.text.push_back('\n');
        } else if (eq != std::string_view::npos && name == "color") {
            const std::string_view v = Unquote(value);
            Color col;
            const bool ok =
                !v.empty() && (v.front() == '#' ? ColorUtility::TryParseHtmlString(v, col) : NamedColor(Lower(v), col));
            if (ok) {
                flush();
                colors.push_back(col);
            } else {
                handled = false;
            }
        } else if (eq == std::string_view::npos && name == "/color") {
            if (!colors.empty()) {
                flush();
                colors.pop_back();
            } else {
                handled = false;
            }
        } else if (eq != std::string_view::npos && name == "size") {
            int n = 0;
            if (ParseSize(value, n)) {
                flush();
                sizes.push_back(n);
            } else {
                handled = false;
            }
        } else if (eq == std::string_view::npos && name == "/size") {
            if (!sizes.empty()) {
                flush();
                sizes.pop_back();
            } else {
                handled = false;
            }
        } else {
            handled = false;
        }
        if (handled) {
            // Text is still pending only after a <br>, where the style has not changed. After the
            // other tags current is empty and takes the new style.
            current = current.text.empty() ? styled() : current;
            i = close + 1;
        } else {
            current.text.append(text, i, close - i + 1);
            i = close + 1;
        }
    }
    flush();
    return runs;
}

// Works in stages: runs become glyphs, overlong shaped lines get a reading order, glyphs are cut
// into ranges, and ranges become measured lines. An infinite maxWidth or maxHeight lifts that
// limit. The lines' positions are left for GetLayout to set.
TextLayout Text::LayoutAt(int baseSize, float maxWidth, float maxHeight, bool wrap, bool truncate) const {
    const FontMetrics& m = Metrics();
    struct Glyph {
        char32_t cp;
        int run;
        float advance;
    };
    const auto& rs = runs();
    // A copy, because sizes are filled in below. The cached runs must keep size 0 so that another
    // call can resolve them to a different base size, as the best-fit search does; runs with a
    // <size> tag keep theirs at each try.
    std::vector<TextRun> resolved(rs);
    std::vector<Glyph> glyphs;
    for (size_t r = 0; r < resolved.size(); ++r) {
        TextRun& run = resolved[r];
        if (run.size <= 0) run.size = baseSize;
        const FontStyle st = StyleOf(fontStyle_, run.bold, run.italic);
        for (char32_t cp : DecodeUtf8(run.text))
            glyphs.push_back({cp, static_cast<int>(r), cp == U'\n' ? 0.0f : m.advance(font_, run.size, st, cp)});
    }
    auto heightOf = [&](int r) {
        const TextRun& run = resolved[static_cast<size_t>(r)];
        return m.lineHeight(font_, run.size, StyleOf(fontStyle_, run.bold, run.italic));
    };

    // The glyphs in reading order: as stored, except in a right-to-left line that was shaped for one row
    // and has to wrap, which is read from its logical start so that its first row holds its first words.
    std::vector<size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    struct ShapedLine {
        size_t begin, end;
        ShapedLineReading reading;
    };
    std::vector<ShapedLine> shaped;
    for (size_t b = 0; wrap && b < glyphs.size();) {
        size_t e = b;
        float lineWidth = 0.0f;
        for (; e < glyphs.size() && glyphs[e].cp != U'\n'; ++e) lineWidth += glyphs[e].advance;
        // The small tolerance keeps rounding in the summed advances from wrapping a line that just
        // fits.
        if (lineWidth > maxWidth + 0.001f) {
            std::u32string shown;
            for (size_t g = b; g < e; ++g) shown.push_back(glyphs[g].cp);
            ShapedLine line{b, e, {}};
            if (line.reading.Read(shown)) {
                // order maps a reading position to a glyph index. It is permuted only inside this
                // line, so the other lines keep order[g] == g.
                for (size_t k = 0; k < shown.size(); ++k) order[b + k] = b + line.reading.order()[k];
                shaped.push_back(std::move(line));
            }
        }
        b = e + 1;
    }

    // Break into lines of ranges [begin, end) of reading positions.
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    size_t start = 0;
    float width = 0.0f;
    size_t lastSpace = std::string::npos;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        const Glyph& gl = glyphs[order[g]];
        if (gl.cp == U'\n') {
            ranges.push_back({start, g});
            start = g + 1;
            width = 0.0f;
            lastSpace = std::string::npos;
            continue;
        }
        // Requiring g > start guarantees progress: a glyph wider than the limit still gets a row
        // of its own. A space never starts a wrap and may hang over the edge. With advances of 7
        // and a limit of 35, "aaa bbb" overflows at the second b (35 + 7) and is cut at the space
        // into "aaa" and "bbb".
        if (wrap && g > start && width + gl.advance > maxWidth + 0.001f && gl.cp != U' ') {
            if (lastSpace != std::string::npos) {
                // Break at the last space; the space itself is not drawn.
                ranges.push_back({start, lastSpace});
                start = lastSpace + 1;
            } else {
                ranges.push_back({start, g});
                start = g;
            }
            width = 0.0f;
            // Glyphs after the break space have moved to the new row, so their widths are counted
            // again; in the example above that is the first b, 7.
            for (size_t k = start; k < g; ++k) width += glyphs[order[k]].advance;
            lastSpace = std::string::npos;
        }
        if (gl.cp == U' ') lastSpace = g;
        width += gl.advance;
    }
    // Text ending in a newline gets an empty last line here, while empty text gets no line.
    if (!glyphs.empty()) ranges.push_back({start, glyphs.size()});

    TextLayout layout;
    layout.fontSize = baseSize;
    const float baseHeight = m.lineHeight(font_, baseSize, fontStyle_);
    float total = 0.0f;
    for (size_t li = 0; li < ranges.size(); ++li) {
        const Range& rg = ranges[li];
        // A row of a reordered line is ordered on its own; a line that stayed whole is drawn as shaped.
        std::vector<size_t> shown;
        for (const ShapedLine& sl : shaped) {
            if (rg.begin < sl.begin || rg.begin >= sl.end || (rg.begin == sl.begin && rg.end == sl.end)) continue;
            // Row works with positions relative to the shaped line, so sl.begin is taken off going
            // in and added back to reach glyph indices.
            for (size_t k : sl.reading.Row(rg.begin - sl.begin, rg.end - sl.begin)) shown.push_back(sl.begin + k);
        }
        if (shown.empty())
            for (size_t g = rg.begin; g < rg.end; ++g) shown.push_back(g);
        TextLine line;
        float h = 0.0f;
        int runIndex = -1;
        for (size_t g : shown) {
            const Glyph& gl = glyphs[g];
            // A new piece starts whenever the run changes along the row. After reordering, the
            // same run can therefore supply several pieces of one line.
            if (gl.run != runIndex) {
                runIndex = gl.run;
                TextRun piece = resolved[static_cast<size_t>(gl.run)];
                piece.text.clear();
                line.runs.push_back(std::move(piece));
                h = std::max(h, heightOf(gl.run));
            }
            AppendUtf8(line.runs.back().text, gl.cp);
            line.width += gl.advance;
        }
        // The tallest run sets the line's height; a line without glyphs takes the label's base
        // height, so blank lines still take up space.
        line.height = h > 0.0f ? h : baseHeight;
        const float advance = li == 0 ? line.height : line.height * lineSpacing_;
        // The first line that does not fit ends the layout, even when it is the very first, which
        // leaves no lines at all. Width and height count only the lines kept.
        if (truncate && total + advance > maxHeight + 0.001f) break;
        total += advance;
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
    }
    layout.height = total;
    return layout;
}

TextLayout Text::GetLayout() const {
    const Rect r = GetPixelAdjustedRect();
    const bool wrap = hOverflow_ == HorizontalWrapMode::Wrap;
    const bool truncate = vOverflow_ == VerticalWrapMode::Truncate;
    int size = fontSize_;
    if (bestFit_) {
        // The largest size in range at which everything fits the rect.
        auto fits = [&](int s) {
            // Measured without truncation or a height limit: dropped lines would otherwise make a
            // size that is too large seem to fit.
            const TextLayout l = LayoutAt(s, r.width, std::numeric_limits<float>::infinity(), wrap, false);
            return l.height <= r.height + 0.001f && l.width <= r.width + 0.001f;
        };
        // A negative minimum becomes 0 and a maximum below the minimum is raised to it. The search
        // relies on larger sizes fitting no better than smaller ones: for 10..40 it tries 25, then
        // 33 if that fits or 17 if not. When nothing fits, the minimum is used.
        int lo = std::max(0, bestFitMin_), hi = std::max(lo, bestFitMax_);
        size = lo;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (fits(mid)) {
                size = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    TextLayout layout = LayoutAt(size, r.width, r.height, wrap, truncate);
    // Place the block and each line by the alignment.
    const int a = static_cast<int>(alignment_);
    // LowerCenter is 7, giving column 1 and row 2.
    const int col = a % 3, row = a / 3;
    float top = r.yMax();
    // Y grows upwards, so top is the block's upper edge: in a rect from -50 to 50, a block 40 high
    // starts at 20 and ends at -20.
    if (row == 1) top = r.y + r.height * 0.5f + layout.height * 0.5f;
    if (row == 2) top = r.yMin() + layout.height;
    float bottom = top;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        // The spacing must match the sum in LayoutAt, or the block would be misplaced. Extra
        // spacing opens above a line: from a top of 100 with height 20 and spacing 1.5, the first
        // line covers 100 to 80 and the second 70 to 50.
        bottom -= i == 0 ? line.height : line.height * lineSpacing_;
        float x = r.xMin();
        if (col == 1) x = r.x + (r.width - line.width) * 0.5f;
        if (col == 2) x = r.xMax() - line.width;
        line.position = Vector2(x, bottom + line.height);
    }
    return layout;
}

// Uses the label's own font size even with best fit on, so the result does not depend on the
// current rect.
float Text::preferredWidth() const {
    const float inf = std::numeric_limits<float>::infinity();
    return LayoutAt(fontSize_, inf, inf, false, false).width;
}

float Text::preferredHeight() const {
    const Rect r = GetPixelAdjustedRect();
    return LayoutAt(fontSize_, r.width, std::numeric_limits<float>::infinity(), hOverflow_ == HorizontalWrapMode::Wrap,
                    false)
        .height;
}

void Text::SetFontMetrics(const FontMetrics& metrics) {
    FontMetrics m = metrics;
    const FontMetrics d = DefaultMetrics();
    // LayoutAt calls both functions unchecked, and calling an empty std::function throws, so a
    // missing one is replaced by the default.
    if (!m.advance) m.advance = d.advance;
    if (!m.lineHeight) m.lineHeight = d.lineHeight;
    Metrics() = std::move(m);
}

const FontMetrics& Text::fontMetrics() { return Metrics(); }
void Text::ResetFontMetrics() { Metrics() = DefaultMetrics(); }
