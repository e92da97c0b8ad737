#pragma once
// Arabic text prepared for a renderer that lays glyphs out left to right and knows no Arabic shaping.
//
// ShapeArabic(text, keepDiacritics, arabicIndicDigits) takes UTF-8 in logical (typing) order and
// returns UTF-8 in display order:
// - each Arabic letter becomes its contextual presentation form (isolated, initial, medial, final;
//   Forms-B U+FE70..U+FEFC, Forms-A for Persian and other extended letters), lam + alef becomes one of
//   the ligatures U+FEF5..U+FEFC, with no filler left behind; a lam separated from its alef only by
//   diacritics still ligates (the diacritics then follow the ligature);
// - each line is put in visual order by the Unicode bidi algorithm: Arabic runs are reversed, runs of
//   Latin letters and numbers keep their reading order, brackets in Arabic runs are mirrored, and
//   diacritics stay after their letter. A line that contains an Arabic (or other right-to-left) letter
//   is laid out as a right-to-left paragraph, so "BMW" in an Arabic sentence stays where an Arabic
//   reader expects it; a line without one is a left-to-right paragraph (Latin text comes back as it was);
// - keepDiacritics false drops the Arabic marks (harakat U+064B..U+065F, U+0670, Quranic marks);
//   tatweel U+0640 is always kept, as the joiner it is;
// - arabicIndicDigits true writes the digits 0-9 as U+0660..U+0669 (after ordering, so numbers read
//   the same either way);
// - lines split at "\n" (a "\r" before it is kept) and at the <br> tag; each is shaped on its own and
//   the line order is kept;
// - the tags <b>, <i>, <color=..>, <size=..> and their closers stay intact and keep covering the same
//   letters; in a reordered line they are written properly nested around the visual runs they cover
//   (a tag may then be closed and reopened around a run; a pair around no letters is dropped), and a
//   closer that closes nothing is kept as it was written;
// - bidi controls, ZWJ/ZWNJ, zero-width space and U+FEFF are removed;
// - invalid UTF-8 comes out as U+FFFD; empty text gives empty text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string ShapeArabic(const std::string& text, bool keepDiacritics, bool arabicIndicDigits);

// Wrapping shaped text. ShapeArabic orders each line for one row, so a label that wraps a right-to-left
// line onto several rows has to break it in reading order and order each row again; wrapped as shown,
// the sentence would start on its last row. Read takes one line as ShapeArabic wrote it (tags and "\n"
// taken out) and recovers the order it is read in; Row then orders any run of it for display, the way
// ShapeArabic orders a line (bidi levels of the whole line, trailing spaces to the line's direction).
// Glyphs keep their shaped forms: a row is as wide as its glyphs measured, and a word cut across two
// rows keeps its joins. Where a number stands between an Arabic word and a Latin one, a shown line can
// be read two ways; the reading taken is always one that is shown as that line.
class ShapedLineReading {
public:
    // False when the line holds no shaped right-to-left letter (an Arabic presentation form): it then
    // reads as it is shown.
    bool Read(std::u32string_view shownLine);
    // order()[k]: the index in the shown line of the k-th character read.
    const std::vector<size_t>& order() const { return order_; }
    // The characters at reading positions [begin, end) as one row: their indices in the shown line,
    // left to right.
    std::vector<size_t> Row(size_t begin, size_t end) const;

private:
    std::vector<size_t> order_;
    std::vector<uint32_t> types_;      // bidi types, by reading position
    std::vector<signed char> levels_;  // bidi levels, by reading position
};
