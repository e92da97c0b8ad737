// Expected outputs are written from the Unicode Arabic Presentation Forms tables: each letter's form
// follows from its neighbours' joining types, then the line is laid out in visual order.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "text/ArabicShaper.h"
#include "text/Utf8.h"

namespace {

// "U+FEE1 U+FEFC ..." so a failure shows which code point is off.
std::string CodePoints(const std::u32string& s) {
    std::string out;
    char buf[16];
    for (char32_t c : s) {
        if (c >= 0x21 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(buf, sizeof buf, "[U+%04X]", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

struct ShapeCase {
    const char* name;
    const char* input;
    bool keepDiacritics;
    bool arabicIndicDigits;
    std::u32string expected;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeArabicTable : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeArabicTable, GivesExactCodePoints) {
    const ShapeCase& c = GetParam();
    const std::string out = ShapeArabic(c.input, c.keepDiacritics, c.arabicIndicDigits);
    EXPECT_EQ(CodePoints(DecodeUtf8(out)), CodePoints(c.expected));
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(out)), out) << "output must be valid UTF-8";
}

// Forms used below: seen init FEB3 / medial FEB4; lam init FEDF; lam-alef isolated FEFB / final FEFC;
// meem isolated FEE1 / init FEE3; alef isolated FE8D / final FE8E; reh isolated FEAD / final FEAE;
// hah init FEA3; beh init FE91 / medial FE92 / final FE90; yeh init FEF3 / medial FEF4;
// teh marbuta isolated FE93; kaf final FEDA; jeem init FE9F; dal final FEAA.
const ShapeCase kCases[] = {
    {"single_word", "سلام", true, false, U"\uFEE1\uFEFC\uFEB3"},
    {"lam_alef_alone", "لا", true, false, U"\uFEFB"},
    {"lam_alef_in_word", "السلام", true, false, U"\uFEE1\uFEFC\uFEB4\uFEDF\uFE8D"},
    {"diacritics_kept", "مَرْحَبًا", true, false, U"\uFE8E\uFE92\u064B\uFEA3\u064E\uFEAE\u0652\uFEE3\u064E"},
    {"diacritics_removed", "مَرْحَبًا", false, false, U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
    // A mark between lam and alef does not stop the ligature; it follows it.
    {"lam_mark_alef", "لَا", true, false, U"\uFEFB\u064E"},
    // Right-to-left paragraph: the Arabic word is read first (rightmost), "BMW 2024" keeps its order.
    {"arabic_latin_digits", "سيارة BMW 2024", true, false, U"BMW 2024 \uFE93\uFEAD\uFE8E\uFEF4\uFEB3"},
    {"arabic_indic_digits", "سيارة BMW 2024", true, true,
     U"BMW \u0662\u0660\u0662\u0664 \uFE93\uFEAD\uFE8E\uFEF4\uFEB3"},
    {"number_after_arabic", "سيارة 2024", true, false, U"2024 \uFE93\uFEAD\uFE8E\uFEF4\uFEB3"},
    {"brackets_mirrored", "(سلام)", true, false, U"(\uFEE1\uFEFC\uFEB3)"},
    // Tatweel joins on both sides and stays, with or without diacritics.
    {"tatweel_kept", "بـب", false, false, U"\uFE90\u0640\uFE91"},
    {"persian_forms_a", "پک", true, false, U"\uFB8F\uFB58"},
    {"tag_around_arabic", "مرحبا <b>بك</b>", true, false, U"<b>\uFEDA\uFE91</b> \uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
    {"tag_with_value", "<color=#FF0000>سلام</color> BMW", true, false,
     U"BMW <color=#FF0000>\uFEE1\uFEFC\uFEB3</color>"},
    // The bold run covers the Arabic word and the Latin word; visually that is one stretch.
    {"tag_over_mixed_run", "<b>سلام BMW</b> جديد", true, false,
     U"\uFEAA\uFEF3\uFEAA\uFE9F <b>BMW \uFEE1\uFEFC\uFEB3</b>"},
    {"two_lines", "سلام\nالسلام", true, false, U"\uFEE1\uFEFC\uFEB3\n\uFEE1\uFEFC\uFEB4\uFEDF\uFE8D"},
    {"crlf_and_br_lines", "لا\r\nسلام<br>لا<BR />لا", true, false,
     U"\uFEFB\r\n\uFEE1\uFEFC\uFEB3<br>\uFEFB<BR />\uFEFB"},
    // A tag open across a line break: each line keeps its part, the renderer sees the same state.
    {"tag_across_lines", "<b>سلام\nلا</b>", true, false, U"<b>\uFEE1\uFEFC\uFEB3\n\uFEFB</b>"},
    {"stray_closer_kept", "سلام</b>", true, false, U"\uFEE1\uFEFC\uFEB3</b>"},
    // Latin text is untouched, tags and all; only the digits switch, never inside a tag.
    {"latin_untouched", "Hello, <b>World</b>! 42", true, false, U"Hello, <b>World</b>! 42"},
    {"latin_digits_not_in_tags", "<size=20>Score 42</size>", true, true, U"<size=20>Score \u0664\u0662</size>"},
    {"controls_removed", "\u200Fسلام\uFEFF", true, false, U"\uFEE1\uFEFC\uFEB3"},
    {"invalid_utf8", "\xFFسلام\xC0\xAF", true, false, U"\uFFFD\uFFFD\uFEE1\uFEFC\uFEB3\uFFFD"},
    {"empty", "", true, true, U""},
};

INSTANTIATE_TEST_SUITE_P(Shaper, ShapeArabicTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(Utf8, DecodesWellFormedAndReplacesEachBadSubpart) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    // Overlong, surrogate, past U+10FFFF, truncated, lone continuation.
    EXPECT_EQ(DecodeUtf8("\xC0\x80"), (std::u32string{0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xF4\x90\x80\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82x"), (std::u32string{0xFFFD, U'x'}));
    EXPECT_EQ(DecodeUtf8("\x80"), (std::u32string{0xFFFD}));
    EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
