#include "text/ArabicShaper.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "text/ArabicChars.h"
#include "text/RichTextTag.h"
#include "text/Utf8.h"

namespace {

bool IsLam(char32_t c) { return c == 0x0644; }
bool IsAlefForLigature(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// One tag opened somewhere in the text; it stays on the open stack until its closer.
struct OpenedTag {
    std::u32string openText;  // as written, e.g. <color=red>
    std::u32string name;      // lower case, for matching the closer
    std::u32string writtenName;
    std::u32string closeText;  // as written, once the closer has been read
};

class LineShaper {
public:
    LineShaper(bool keepDiacritics, bool arabicIndicDigits)
        : keepDiacritics_(keepDiacritics), arabicIndicDigits_(arabicIndicDigits) {}

    std::u32string Run(const std::u32string& in) {
        size_t lineBegin = 0;
        size_t i = 0;
        RichTextTag tag;
        while (i < in.size()) {
            if (in[i] == U'\n') {
                size_t end = i;
                if (end > lineBegin && in[end - 1] == U'\r') --end;
                ShapeLine(std::u32string_view(in).substr(lineBegin, end - lineBegin));
                out_.append(in, end, i + 1 - end);
                lineBegin = ++i;
            } else if (in[i] == U'<' && MatchRichTextTag(in, i, tag) && tag.kind == RichTextTagKind::LineBreak) {
                ShapeLine(std::u32string_view(in).substr(lineBegin, i - lineBegin));
                out_.append(in, i, tag.length);
                i += tag.length;
                lineBegin = i;
            } else {
                ++i;
            }
        }
        ShapeLine(std::u32string_view(in).substr(lineBegin));
        return std::move(out_);
    }

private:
    // A letter's glyph as written out: digits switched, invisible controls dropped (0 = drop).
    char32_t Output(char32_t c) const {
        if (IsInvisibleFormat(c)) return 0;
        if (arabicIndicDigits_ && c >= U'0' && c <= U'9') return 0x0660 + (c - U'0');
        return c;
    }

    void ShapeLine(std::u32string_view line) {
        const std::vector<int> startStack = open_;
        std::u32string chars;                                   // the line without tags (and without dropped marks)
        std::vector<size_t> stackOf;                            // per char: index into stacks
        std::vector<std::vector<int>> stacks{open_};            // open tags in effect, outermost first
        std::vector<std::pair<size_t, std::u32string>> strays;  // closers of nothing, before char index
        std::u32string logical;                                 // the line as it goes out when nothing needs reordering
        bool stackChanged = false;

        RichTextTag tag;
        for (size_t i = 0; i < line.size(); ++i) {
            const char32_t c = line[i];
            if (c == U'<' && MatchRichTextTag(line, i, tag)) {
                std::u32string text(line.substr(i, tag.length));
                logical += text;
                if (tag.kind == RichTextTagKind::Open) {
                    open_.push_back(static_cast<int>(tags_.size()));
                    tags_.push_back({text, tag.name, std::u32string(line.substr(i + 1, tag.name.size())), {}});
                    stackChanged = true;
                } else if (!CloseTag(tag.name, text)) {
                    strays.emplace_back(chars.size(), std::move(text));
                } else {
                    stackChanged = true;
                }
                i += tag.length - 1;
                continue;
            }
            if (!keepDiacritics_ && IsArabicMark(c)) continue;
            if (const char32_t o = Output(c)) logical.push_back(o);
            if (stackChanged) {
                stacks.push_back(open_);
                stackChanged = false;
            }
            chars.push_back(c);
            stackOf.push_back(stacks.size() - 1);
        }

        if (chars.empty() || !ShapeAndReorder(chars, stackOf, stacks, strays, startStack)) out_ += logical;
    }

    // Pops the innermost open tag of that name; false when none is open.
    bool CloseTag(const std::u32string& name, const std::u32string& text) {
        for (size_t k = open_.size(); k-- > 0;) {
            if (tags_[open_[k]].name == name) {
                tags_[open_[k]].closeText = text;
                open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(k));
                return true;
            }
        }
        return false;
    }

    // Writes the line in visual order; false when it needs no reordering (or FriBidi failed) and the
    // logical text should go out instead.
    bool ShapeAndReorder(std::u32string& chars, std::vector<size_t>& stackOf,
                         const std::vector<std::vector<int>>& stacks,
                         const std::vector<std::pair<size_t, std::u32string>>& strays,
                         const std::vector<int>& startStack) {
        // Lam, marks, alef: move the marks behind the alef so the mandatory ligature still forms.
        for (size_t i = 0; i + 2 < chars.size(); ++i) {
            if (!IsLam(chars[i]) || !IsArabicMark(chars[i + 1])) continue;
            size_t j = i + 1;
            while (j < chars.size() && IsArabicMark(chars[j])) ++j;
            if (j < chars.size() && IsAlefForLigature(chars[j])) {
                std::rotate(chars.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            chars.begin() + static_cast<std::ptrdiff_t>(j),
                            chars.begin() + static_cast<std::ptrdiff_t>(j + 1));
                std::rotate(stackOf.begin() + static_cast<std::ptrdiff_t>(i + 1),
                            stackOf.begin() + static_cast<std::ptrdiff_t>(j),
                            stackOf.begin() + static_cast<std::ptrdiff_t>(j + 1));
            }
        }

        const auto n = static_cast<FriBidiStrIndex>(chars.size());
        std::vector<FriBidiChar> str(chars.begin(), chars.end());
        std::vector<FriBidiCharType> types(chars.size());
        std::vector<FriBidiBracketType> brackets(chars.size());
        std::vector<FriBidiLevel> levels(chars.size());
        fribidi_get_bidi_types(str.data(), n, types.data());

        bool rightToLeft = false;
        for (FriBidiCharType t : types) rightToLeft = rightToLeft || t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL;
        FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;

        fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
        // Returns the highest level + 1; 1 means all left-to-right, 0 a failure.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) <= 1)
            return false;

        std::vector<FriBidiArabicProp> joining(chars.size());
        fribidi_get_joining_types(str.data(), n, joining.data());
        fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
        fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(),
                      str.data());

        std::vector<FriBidiStrIndex> map(chars.size());
        std::iota(map.begin(), map.end(), 0);
        if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, direction, levels.data(), str.data(),
                                 map.data()) == 0)
            return false;

        std::vector<int> current = startStack;
        std::vector<std::vector<const std::u32string*>> straysAt(chars.size() + 1);
        for (const auto& [at, text] : strays) straysAt[at].push_back(&text);

        for (FriBidiStrIndex v = 0; v < n; ++v) {
            const auto l = static_cast<size_t>(map[static_cast<size_t>(v)]);
            for (const std::u32string* s : straysAt[l]) out_ += *s;
            const char32_t c = Output(str[static_cast<size_t>(v)]);
            if (c == 0) continue;  // lam-alef filler, controls
            MoveTo(current, stacks[stackOf[l]]);
            out_.push_back(c);
        }
        for (const std::u32string* s : straysAt[chars.size()]) out_ += *s;
        MoveTo(current, open_);
        return true;
    }

    // Closes and opens tags so that exactly `target` is in effect, keeping them properly nested.
    void MoveTo(std::vector<int>& current, const std::vector<int>& target) {
        size_t common = 0;
        while (common < current.size() && common < target.size() && current[common] == target[common]) ++common;
        for (size_t k = current.size(); k-- > common;) {
            const OpenedTag& t = tags_[current[k]];
            out_ += t.closeText.empty() ? U"</" + t.writtenName + U">" : t.closeText;
        }
        for (size_t k = common; k < target.size(); ++k) out_ += tags_[target[k]].openText;
        current = target;
    }

    bool keepDiacritics_;
    bool arabicIndicDigits_;
    std::vector<OpenedTag> tags_;
    std::vector<int> open_;  // tags open at the current point of the logical text
    std::u32string out_;
};

}  // namespace

std::string ShapeArabic(const std::string& text, bool keepDiacritics, bool arabicIndicDigits) {
    if (text.empty()) return {};
    return EncodeUtf8(LineShaper(keepDiacritics, arabicIndicDigits).Run(DecodeUtf8(text)));
}

namespace {

bool IsPresentationForm(char32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC); }

// Bidi levels of a paragraph laid out right to left.
bool RightToLeftLevels(const std::vector<FriBidiChar>& str, std::vector<FriBidiCharType>& types,
                       std::vector<FriBidiLevel>& levels) {
    const auto n = static_cast<FriBidiStrIndex>(str.size());
    types.resize(str.size());
    levels.resize(str.size());
    std::vector<FriBidiBracketType> brackets(str.size());
    fribidi_get_bidi_types(str.data(), n, types.data());
    fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    return fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) != 0;
}

}  // namespace

bool ShapedLineReading::Read(std::u32string_view shownLine) {
    order_.clear();
    types_.clear();
    levels_.clear();
    if (std::none_of(shownLine.begin(), shownLine.end(), IsPresentationForm)) return false;

    const auto n = static_cast<FriBidiStrIndex>(shownLine.size());
    std::vector<FriBidiChar> shown(shownLine.begin(), shownLine.end());
    std::vector<FriBidiCharType> shownTypes;
    std::vector<FriBidiLevel> shownLevels;
    if (!RightToLeftLevels(shown, shownTypes, shownLevels)) return false;

    // Ordering by levels undoes itself: the shown line ordered by the levels its characters were shaped
    // with reads in logical order again (marks after their letters). The shown line's own levels are the
    // first guess at those; they miss where a number no longer follows the Arabic word it followed
    // ("20%" after a word is shown "%20"), so the levels of that reading are the next guess. A reading
    // is taken once it shows as the shown line again (else the last guess is).
    for (int guess = 0; guess < 3; ++guess) {
        std::vector<FriBidiStrIndex> map(shown.size());
        std::iota(map.begin(), map.end(), 0);
        std::vector<FriBidiLevel> scratch = shownLevels;
        if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, shownTypes.data(), n, 0, FRIBIDI_PAR_RTL, scratch.data(),
                                 nullptr, map.data()) == 0)
            return false;
        // Brackets mirrored back first, so that pairs still pair.
        std::vector<FriBidiChar> logical(shown.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            const auto at = static_cast<size_t>(map[k]);
            FriBidiChar c = shown[at];
            if (FRIBIDI_LEVEL_IS_RTL(shownLevels[at])) fribidi_get_mirror_char(c, &c);
            logical[k] = c;
        }
        std::vector<FriBidiCharType> types;
        std::vector<FriBidiLevel> levels;
        if (!RightToLeftLevels(logical, types, levels)) return false;
        order_.assign(map.begin(), map.end());
        types_.assign(types.begin(), types.end());
        levels_.assign(levels.begin(), levels.end());

        const std::vector<size_t> again = Row(0, order_.size());
        bool same = true;
        for (size_t v = 0; v < again.size(); ++v) same = same && again[v] == v;
        if (same) break;
        for (size_t k = 0; k < order_.size(); ++k) shownLevels[order_[k]] = levels_[k];
    }
    return true;
}

std::vector<size_t> ShapedLineReading::Row(size_t begin, size_t end) const {
    end = std::min(end, order_.size());
    if (begin >= end) return {};
    const auto first = static_cast<std::ptrdiff_t>(begin);
    // Trailing spaces take the line's direction (rule L1), which changes their levels: a copy is ordered.
    std::vector<FriBidiLevel> levels(levels_.begin() + first, levels_.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<FriBidiStrIndex> map(levels.size());
    std::iota(map.begin(), map.end(), static_cast<FriBidiStrIndex>(begin));
    if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types_.data() + first, static_cast<FriBidiStrIndex>(map.size()),
                             0, FRIBIDI_PAR_RTL, levels.data(), nullptr, map.data()) == 0)
        std::iota(map.begin(), map.end(), static_cast<FriBidiStrIndex>(begin));
    std::vector<size_t> row;
    row.reserve(map.size());
    for (FriBidiStrIndex m : map) row.push_back(order_[static_cast<size_t>(m)]);
    return row;
}
