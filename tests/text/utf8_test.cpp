// The UTF-8 codec's one policy for bad input: one U+FFFD per maximal bad subpart.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "text/Utf8.h"

namespace {

// Puts one table of byte strings through DecodeUtf8, SanitizeUtf8, IsValidUtf8 and DecodeUtf8At
// and requires all four to agree on where a bad sequence ends. Each row pairs the bytes with the
// code points expected, with R wherever something is replaced, and runs as a test of its own. Two
// plain tests add the valid flag of a single step and the encoding of code points that have no
// UTF-8 form.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string decoded;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

const char32_t R = 0xFFFD;

// A cut sequence is one bad part for as long as its bytes could still begin a character, so E2 82
// gives one R. In E0 80 80 the second byte is already outside the A0 to BF that may follow E0, so
// each byte gives its own R. Literals are split before a or b because \x would take that letter as
// another hex digit.
const Utf8Case kCases[] = {
    {"ascii", "Az\x7F", U"Az\x7F"},
    {"two bytes", "\xC2\x80\xC3\xA9\xDF\xBF", {0x80, 0xE9, 0x7FF}},
    {"three bytes",
     "\xE0\xA0\x80\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
     {0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFF}},
    {"four bytes", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", {0x10000, 0x1F600, 0x10FFFF}},
    {"a real U+FFFD", "\xEF\xBF\xBD", {R}},
    {"lone continuation bytes",
     "a\x80"
     "b\xBF\xBF",
     {U'a', R, U'b', R, R}},
    {"cut 2-byte at the end", "a\xC3", {U'a', R}},
    {"cut 3-byte at the end", "a\xE2\x82", {U'a', R}},
    {"cut 4-byte at the end", "a\xF0\x9F\x98", {U'a', R}},
    {"cut 2-byte before ascii",
     "\xC3"
     "a",
     {R, U'a'}},
    {"cut 3-byte before ascii",
     "\xE2\x82"
     "a",
     {R, U'a'}},
    {"cut 4-byte before ascii",
     "\xF0\x9F\x98"
     "a",
     {R, U'a'}},
    {"cut sequences back to back",
     "\xF1\x80\x80\xE1\x80\xC2"
     "b",
     {R, R, R, U'b'}},
    {"cut 3-byte before a lead", "\xE2\x82\xE2\x82\xAC", {R, 0x20AC}},
    {"overlong 2-byte", "\xC0\x80\xC1\xBF", {R, R, R, R}},
    {"overlong 3-byte", "\xE0\x80\x80", {R, R, R}},
    {"overlong 4-byte", "\xF0\x80\x80\x80", {R, R, R, R}},
    {"surrogate", "\xED\xA0\x80\xED\xBF\xBF", {R, R, R, R, R, R}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}},
    {"leads F8 to FF", "\xF8\xFB\xFC\xFE\xFF", {R, R, R, R, R}},
};

class Utf8Policy : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Policy, DecodesSanitizesAndValidatesAlike) {
    const Utf8Case& c = GetParam();
    EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded);
    EXPECT_EQ(SanitizeUtf8(c.bytes), EncodeUtf8(c.decoded));
    // Valid exactly when nothing was replaced (the one real U+FFFD reads back as its own bytes).
    EXPECT_EQ(IsValidUtf8(c.bytes), EncodeUtf8(c.decoded) == c.bytes);

    // Stepping by DecodeUtf8At walks the same code points and covers every byte once.
    std::u32string stepped;
    for (size_t i = 0; i < c.bytes.size();) {
        const Utf8Char u = DecodeUtf8At(c.bytes, i);
        // Must stop the test here: a length of 0 would leave i in place and the loop would not
        // end.
        ASSERT_GE(u.length, 1u);
        ASSERT_LE(i + u.length, c.bytes.size());
        stepped.push_back(u.codePoint);
        i += u.length;
    }
    EXPECT_EQ(stepped, c.decoded);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Policy, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // Test names may not hold spaces or signs, so "past U+10FFFF" becomes past_U_10FFFF. Case
    // names must stay distinct after this.
    for (const char* p = info.param.name; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
});

TEST(Utf8, DecodeAtTellsABadSubpartFromARealReplacementCharacter) {
    const std::string s = "\xEF\xBF\xBD\xE2\x82";
    const Utf8Char real = DecodeUtf8At(s, 0);
    EXPECT_EQ(real.codePoint, R);
    EXPECT_EQ(real.length, 3u);
    EXPECT_TRUE(real.valid);
    // The first character took 3 bytes, so the cut sequence starts at 3. It gives the same R as
    // before, and only valid tells the two apart.
    const Utf8Char cut = DecodeUtf8At(s, 3);
    EXPECT_EQ(cut.codePoint, R);
    EXPECT_EQ(cut.length, 2u);
    EXPECT_FALSE(cut.valid);
}

TEST(Utf8, EncodingWritesUnencodableCodePointsAsReplacement) {
    EXPECT_EQ(EncodeUtf8(U"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::string out;
    // A surrogate and the first value past U+10FFFF; each appends its own EF BF BD.
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
