// Reading a shaped line back in logical order, and ordering any row of it for display.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "text/ArabicShaper.h"
#include "text/Utf8.h"

namespace {

std::string Shown(const std::u32string& shown, const std::vector<size_t>& indices) {
    std::u32string out;
    for (size_t i : indices) out.push_back(shown[i]);
    return EncodeUtf8(out);
}

// Broken at any space, a shaped sentence gives the two rows that its two halves give shaped alone, and
// unbroken it shows exactly as it was shaped.
TEST(ShapedLineReading, EveryBreakAtASpaceGivesTheHalvesAsShapedAlone) {
    const char* sentences[] = {
        "مرحبا بك في اللعبة",
        "الفوز 250 مرة في 3 سباقات",
        "سيارتك BMW X5 جاهزة",  // a left-to-right run inside
        "السعر: 1,500 دولار بعد خصم 20% اليوم",
        "وفر اليوم 20%",  // shown "%20" at the left end, apart from the word it follows
        "اشتر (BMW) الآن",
        "مَرْحَبًا بِكَ يا صديقي",  // marks after their letters
        "iPhone 12 جديد",
        "لا يكفي، اجمع المزيد.",
    };
    for (const char* sentence : sentences) {
        SCOPED_TRACE(sentence);
        const std::string text = sentence;
        const std::u32string shown = DecodeUtf8(ShapeArabic(text, true, false));
        ShapedLineReading reading;
        ASSERT_TRUE(reading.Read(shown));
        ASSERT_EQ(reading.order().size(), shown.size());
        std::vector<size_t> whole = reading.Row(0, shown.size());
        EXPECT_EQ(Shown(shown, whole), EncodeUtf8(shown));
        for (size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', space + 1)) {
            const std::string first = ShapeArabic(text.substr(0, space), true, false);
            const size_t cut = DecodeUtf8(first).size();
            EXPECT_EQ(Shown(shown, reading.Row(0, cut)), first) << "broken after byte " << space;
            // A row starting with a number: see below.
            if (std::isdigit(static_cast<unsigned char>(text[space + 1]))) continue;
            const std::string rest = ShapeArabic(text.substr(space + 1), true, false);
            EXPECT_EQ(Shown(shown, reading.Row(cut + 1, shown.size())), rest) << "broken after byte " << space;
        }
    }
}

// A row that starts with a number keeps the reading the number has in the sentence (after an Arabic
// word), which it would lose shaped alone: the row is the left end of the shown line.
TEST(ShapedLineReading, ARowStartingWithANumberReadsAsInTheSentence) {
    const std::u32string shown = DecodeUtf8(ShapeArabic("تم -50% اليوم", true, false));
    const size_t cut = DecodeUtf8(ShapeArabic("تم", true, false)).size();
    ShapedLineReading reading;
    ASSERT_TRUE(reading.Read(shown));
    EXPECT_EQ(Shown(shown, reading.Row(0, cut)), ShapeArabic("تم", true, false));
    EXPECT_EQ(Shown(shown, reading.Row(cut + 1, shown.size())), EncodeUtf8(shown.substr(0, shown.size() - cut - 1)));
    EXPECT_NE(EncodeUtf8(shown.substr(0, shown.size() - cut - 1)), ShapeArabic("-50% اليوم", true, false));
}

TEST(ShapedLineReading, TextWithoutShapedRightToLeftLettersIsLeftAlone) {
    ShapedLineReading reading;
    EXPECT_FALSE(reading.Read(U"Level 3 BMW"));
    EXPECT_FALSE(reading.Read(DecodeUtf8("مرحبا")));  // Arabic not shaped: not in display order either
    EXPECT_FALSE(reading.Read(U""));
    EXPECT_TRUE(reading.order().empty());
}

}  // namespace
