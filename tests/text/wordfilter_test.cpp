#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/ArabicShaper.h"
#include "text/Utf8.h"
#include "text/WordFilter.h"

namespace {

const char* kList =
    "\xEF\xBB\xBF# test list\r\n"
    "*fuck*\r\n"
    "shit\n"
    "bitch*\n"
    "\n"
    "   \n"
    "*كلب\n"
    "حمار\n"
    "أحمق\n"
    "كلاب\n";

class WordFilterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(filter.LoadFromString(kList), 7u); }
    WordFilter filter;
};

std::string U8(const std::u32string& s) { return EncodeUtf8(s); }

TEST_F(WordFilterTest, ContainsMatchesWholeOrInsideWordsAsListed) {
    struct Case {
        std::string text;
        bool expected;
    };
    const Case cases[] = {
        {"what the FUCK", true},
        {"motherfuckers", true},  // *fuck* matches inside
        {"Shit!", true},
        {"shitty", false},  // shit is whole-word only
        {"bullshit", false},
        {"bitches", true},  // bitch* matches at a word start
        {"abitch", false},
        {"fu ck", false},
        {"fuck_you", true},                 // '_' separates words
        {"<b>shit</b>", true},              // tags separate words
        {"<color=shit>ok</color>", false},  // a tag's value is not text
        {"", false},
        {"\xFF\xFEshit", true},  // invalid bytes are separators, no crash
        {"كلب", true},
        {"يا الكلب", true},  // *كلب also ends a longer word
        {"كلبة", false},
        {"كَلْبٌ", true},     // diacritics ignored
        {"كـــلب", true},  // tatweel ignored
        {"حمار", true},
        {"الحمار", false},
        {"احمق", true},  // alef variants are one letter
        {"إحمق", true},
        {"BMWكلب", true},                         // a Latin run ends the Arabic word
        {U8(U"\uFE90\uFEE0\uFEDB"), true},        // كلب shaped, visual order
        {U8(U"\uFEAD\uFE8E\uFEE4\uFEA3"), true},  // حمار shaped
        {U8(U"\uFE8F\uFEFC\uFEDB"), true},        // كلاب shaped, with the lam-alef ligature
        {"بلك", false},                           // logical letters are not read backwards
    };
    for (const Case& c : cases) EXPECT_EQ(filter.Contains(c.text), c.expected) << c.text;
}

TEST_F(WordFilterTest, FindsWordsInShapedText) {
    EXPECT_TRUE(filter.Contains(ShapeArabic("يا كلاب", true, false)));
    EXPECT_TRUE(filter.Contains(ShapeArabic("أنت حمار يا صديقي", false, false)));
    EXPECT_FALSE(filter.Contains(ShapeArabic("مرحبا يا صديقي", true, false)));
}

TEST_F(WordFilterTest, ReplaceSwapsEachLetterForOneReplacement) {
    EXPECT_EQ(filter.ReplaceBadWords("you are a BITCH!"), "you are a *****!");
    EXPECT_EQ(filter.ReplaceBadWords("shit shitty fuck"), "**** shitty ****");
    EXPECT_EQ(filter.ReplaceBadWords("fuckfuck"), "********");
    EXPECT_EQ(filter.ReplaceBadWords("Motherfuckers!"), "*************!");  // the whole word goes
    EXPECT_EQ(filter.ReplaceBadWords("يا الكلب"), "يا *****");
    EXPECT_EQ(filter.ReplaceBadWords("مرحبا كَلْبٌ"), "مرحبا ***");  // code points, marks go with it
    EXPECT_EQ(filter.ReplaceBadWords("كـلب", U'#'), "###");
    // Shaped: a ligature stands for two letters.
    EXPECT_EQ(filter.ReplaceBadWords(U8(U"\uFE8F\uFEFC\uFEDB \uFE8E\uFEF3")), U8(U"**** \uFE8E\uFEF3"));
    EXPECT_EQ(filter.ReplaceBadWords("nothing to see"), "nothing to see");
}

TEST_F(WordFilterTest, MarkWrapsEachWordOnce) {
    const std::string pre = "<b><color=red>", post = "</color></b>";
    EXPECT_EQ(filter.MarkBadWords("you shit, bitches", pre, post),
              "you <b><color=red>shit</color></b>, <b><color=red>bitches</color></b>");
    EXPECT_EQ(filter.MarkBadWords("fuckfuck", pre, post), "<b><color=red>fuckfuck</color></b>");
    EXPECT_EQ(filter.MarkBadWords("shit shit", pre, post),
              "<b><color=red>shit</color></b> <b><color=red>shit</color></b>");
    EXPECT_EQ(filter.MarkBadWords("كلبٌ", pre, post), "<b><color=red>كلبٌ</color></b>");
    // The placeholder of an Arabic field: shaped first, then marked, in visual order.
    EXPECT_EQ(filter.MarkBadWords(ShapeArabic("يا كلب", true, false), pre, post),
              U8(U"<b><color=red>\uFE90\uFEE0\uFEDB</color></b> \uFE8E\uFEF3"));
    EXPECT_EQ(filter.MarkBadWords("clean", pre, post), "clean");
}

TEST(WordFilter, RejectsWordsThatCouldNeverMatch) {
    WordFilter f;
    EXPECT_TRUE(f.AddWord("  Word* "));
    EXPECT_FALSE(f.AddWord("word*"));  // the same word, folded
    EXPECT_FALSE(f.AddWord("two words"));
    EXPECT_FALSE(f.AddWord("*"));
    EXPECT_FALSE(f.AddWord(""));
    EXPECT_FALSE(f.AddWord("abcكلب"));
    EXPECT_EQ(f.WordCount(), 1u);
    EXPECT_TRUE(f.Contains("WORDS"));
    f.Clear();
    EXPECT_FALSE(f.Contains("word"));
}

TEST(WordFilter, LoadsEveryTextFileOfAFolder) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "wordfilter_lists";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.txt") << "alpha\nbeta\n";
    std::ofstream(dir / "b.txt") << "gamma\nalpha\n";
    std::ofstream(dir / "notes.md") << "delta\n";
    WordFilter f;
    EXPECT_EQ(f.LoadFromFolder(dir.string()), 3u);
    EXPECT_TRUE(f.Contains("gamma"));
    EXPECT_FALSE(f.Contains("delta"));
    EXPECT_EQ(f.LoadFromFolder((dir / "missing").string()), 0u);
    EXPECT_EQ(f.LoadFromFile((dir / "missing.txt").string()), 0u);
    std::filesystem::remove_all(dir);
}

TEST(WordFilter, ShippedListsLoad) {
    const std::string folder = std::string(BRIMOR_SOURCE_CONTENT_DIR) + "/Resources/WordFilter";
    WordFilter en, ar;
    EXPECT_GT(en.LoadFromFile(folder + "/en.txt"), 5u);
    EXPECT_GT(ar.LoadFromFile(folder + "/ar.txt"), 5u);
    EXPECT_TRUE(en.Contains("Fucking hell"));
    EXPECT_FALSE(en.Contains("a classic assessment of Scunthorpe"));
    EXPECT_TRUE(ar.Contains(ShapeArabic("يا خنزير", true, false)));
    EXPECT_FALSE(ar.Contains(ShapeArabic("مرحبا بكم في اللعبة", true, false)));
}

}  // namespace
