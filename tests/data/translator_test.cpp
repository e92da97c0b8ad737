// Translation lookups, language-following labels and the shipped translation table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "data/LanguageSelector.h"
#include "data/Translator.h"
#include "data_fixture.h"
#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Text.h"
#include "text/ArabicShaper.h"

using Brimors::GameSettings;
using Brimors::Language;

namespace {

// Fixture that builds a small table by hand and installs it as the current Translator for the
// length of one test. Its rows cover the awkward cases: Arabic mixed with a digit, the same key
// twice, empty texts, and a row with only one text. The installed pointer refers to the member
// below, so it has to be cleared before the fixture is destroyed.
class TranslatorTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        table.WordList = {Row("Yes", "Yes", "نعم"), Row("Level", "Level 3", "المستوى 3"), Row("Dup", "first", "الأول"),
                          Row("Dup", "second", "الثاني"), Row("Empty", "", "")};
        // Row() always stores two texts, so the row that lacks its Arabic text is built by hand
        // with a single entry.
        LocalizedText englishOnly;
        englishOnly.Key = "EnglishOnly";
        englishOnly.Value = {"Only English"};
        table.WordList.push_back(englishOnly);
        Translator::SetInstance(&table);
    }
    void TearDown() override {
        // Clearing the pointer here, before the table member dies, keeps later tests from reading
        // a destroyed table.
        Translator::SetInstance(nullptr);
        DataTest::TearDown();
    }
    // The order inside Value matters: index 0 is the English text and index 1 the Arabic one.
    static LocalizedText Row(const std::string& key, const std::string& en, const std::string& ar) {
        LocalizedText row;
        row.Key = key;
        row.Value = {en, ar};
        return row;
    }
    // A label with a selector made the way a scene makes it: fields set before it wakes.
    static LanguageSelector* MakeLabel(const std::string& key,
                                       const std::function<void(LanguageSelector&)>& setup = {}) {
        GameObject* go = CreateUIObject("Label");
        // Deactivating the object first delays the selector's waking until SetActive(true), when
        // Key and the optional setup are already applied.
        go->SetActive(false);
        // "before" is a marker: a label that still shows it was never written by its selector.
        go->AddComponent<Text>()->SetText("before");
        auto* selector = go->AddComponent<LanguageSelector>();
        selector->Key = key;
        if (setup) setup(*selector);
        go->SetActive(true);
        return selector;
    }
    static Text* LabelOf(LanguageSelector* s) { return s->gameObject()->GetComponent<Text>(); }

    Translator table;
};

TEST_F(TranslatorTest, LookupsFollowTheLanguageAndShapeOnlyArabic) {
    // One lookup and its expected results: get is for both forms of Get, raw is for GetRaw, and
    // found is what the form with an output argument returns.
    struct Case {
        Language language;
        std::string key;
        std::string get;
        std::string raw;
        bool found;
    };
    // Two kinds of failure differ here. A key with no row gives "NULL:" plus the key, so "Free"
    // gives "NULL:Free", while a row without a text for the language gives an empty string. Both
    // return false, which is how "EnglishOnly" in Arabic is told from the truly empty text of
    // "Empty".
    const std::vector<Case> cases{
        {Language::English, "Yes", "Yes", "Yes", true},
        {Language::English, "Free", "NULL:Free", "NULL:Free", false},
        {Language::English, "Dup", "first", "first", true},         // the first row wins
        {Language::English, "Empty", "", "", true},                 // an empty text is still a text
        {Language::English, "yes", "NULL:yes", "NULL:yes", false},  // ordinal
        {Language::Arabic, "Yes", ShapeArabic("نعم", true, false), "نعم", true},
        {Language::Arabic, "Level", ShapeArabic("المستوى 3", true, false), "المستوى 3", true},
        {Language::Arabic, "Dup", ShapeArabic("الأول", true, false), "الأول", true},
        {Language::Arabic, "Yes2", "NULL:Yes2", "NULL:Yes2", false},  // not shaped
        {Language::Arabic, "EnglishOnly", "", "", false},             // a row without an Arabic text
        {static_cast<Language>(7), "Yes", "Yes", "Yes", true},        // an unknown language reads English
    };
    for (const Case& c : cases) {
        GameSettings::SetSelectedLanguage(c.language);
        EXPECT_EQ(Translator::Get(c.key), c.get) << c.key;
        EXPECT_EQ(Translator::GetRaw(c.key), c.raw) << c.key;
        // The stale start value shows that the output argument is overwritten even when the lookup
        // fails.
        std::string value = "stale";
        EXPECT_EQ(Translator::Get(c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.get) << c.key;
    }
    // Shaping really changed the Arabic text (presentation forms in visual order).
    GameSettings::SetSelectedLanguage(Language::Arabic);
    // The expected Arabic values above come from ShapeArabic itself, so they would still match if
    // it returned its input unchanged. This check rules that out.
    EXPECT_NE(Translator::Get("Yes"), Translator::GetRaw("Yes"));
}

TEST_F(TranslatorTest, MissingTableGivesEmptyTextsAndLogsEachAttempt) {
    Translator::SetInstance(nullptr);
    UseEmptyContent();
    std::string value = "stale";
    EXPECT_EQ(Translator::Get("Yes"), "");
    EXPECT_EQ(Translator::GetRaw("Yes"), "");
    EXPECT_FALSE(Translator::Get("Yes", value));
    EXPECT_EQ(value, "");
    // One message for each of the three lookups above. Without a table the result is empty, not
    // the "NULL:" form used for a missing key.
    EXPECT_EQ(LoggedCount("[Orvan] FETAL: Translator object NOT Found !!!"), 3);
}

TEST_F(TranslatorTest, EditorHelpersAddTwoTextRowsAndSortByKey) {
    Translator t;
    t.WordList = {Row("b", "", ""), Row("B", "", ""), Row("a", "1", ""), Row("a", "2", "")};
    t.AddNewItem();
    ASSERT_EQ(t.WordList.size(), 5u);
    EXPECT_EQ(t.WordList.back().Value.size(), 2u);
    t.Sort();
    std::vector<std::string> keys;
    for (auto& row : t.WordList) keys.push_back(row.Key);
    // Keys compare by character code: the new row's empty key moves from last to first, then "B"
    // (66), "a" (97) and "b" (98).
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "a", "b"}));
    // Lookups take the first row of a duplicated key, so an unstable sort could change which text
    // is shown.
    EXPECT_EQ(t.WordList[2].Value[0], "1");  // equal keys keep their order
}

TEST_F(TranslatorTest, SelectorFollowsALanguageChangeAtOnce) {
    LanguageSelector* plain = MakeLabel("Yes");
    LanguageSelector* sized = MakeLabel("Level", [](LanguageSelector& s) {
        s.OverrideSize = true;
        // The size is a float but the label's font size is whole: 30.4 is expected to arrive as
        // 30.
        s.ArabicSize = 30.4f;
        s.EnglishSize = 22.0f;
        s.OverrideAlignment = true;
        s.ArabicAlignment = TextAnchor::MiddleRight;
        s.EnglishAlignment = TextAnchor::MiddleLeft;
    });
    LanguageSelector* raw = MakeLabel("Yes", [](LanguageSelector& s) {
        s.DontFixArabic = true;
        s.OverrideSize = true;  // ignored with DontFixArabic
        s.ArabicSize = 40.0f;
    });
    // No language change has happened yet, so these values were applied on waking, with English as
    // the starting language.
    EXPECT_EQ(LabelOf(plain)->text(), "Yes");
    EXPECT_EQ(LabelOf(sized)->fontSize(), 22);
    EXPECT_EQ(LabelOf(sized)->alignment(), TextAnchor::MiddleLeft);
    // Taken while English is active, as the baseline that must survive the switch despite
    // ArabicSize being 40.
    const int rawSize = LabelOf(raw)->fontSize();

    GameSettings::SetSelectedLanguage(Language::Arabic);  // no frame passes
    EXPECT_EQ(LabelOf(plain)->text(), ShapeArabic("نعم", true, false));
    EXPECT_EQ(LabelOf(sized)->text(), ShapeArabic("المستوى 3", true, false));
    EXPECT_EQ(LabelOf(sized)->fontSize(), 30);
    EXPECT_EQ(LabelOf(sized)->alignment(), TextAnchor::MiddleRight);
    // DontFixArabic puts the stored text on the label unshaped.
    EXPECT_EQ(LabelOf(raw)->text(), "نعم");
    EXPECT_EQ(LabelOf(raw)->fontSize(), rawSize);

    // Hidden labels follow too; destroyed ones are no longer called.
    plain->gameObject()->SetActive(false);
    Object::Destroy(raw->gameObject());
    // The step runs between Destroy and the next language change, so the label is gone when
    // listeners are called. The raw pointer must not be used from here on.
    Step();
    GameSettings::SetSelectedLanguage(Language::English);
    EXPECT_EQ(LabelOf(plain)->text(), "Yes");
    EXPECT_EQ(LabelOf(sized)->fontSize(), 22);
    // Three selectors subscribed and one was destroyed, leaving 2. The hidden label still counts.
    EXPECT_EQ(GameSettings::OnLanguageChange().Count(), 2);
}

TEST_F(TranslatorTest, SelectorWithAMissingKeyLogsAndKeepsItsText) {
    LanguageSelector* s = MakeLabel("Nope", [](LanguageSelector& sel) {
        sel.OverrideSize = true;
        sel.EnglishSize = 18.0f;
    });
    // The label keeps its old text and does not show the "NULL:Nope" that a plain lookup returns.
    EXPECT_EQ(LabelOf(s)->text(), "before");
    EXPECT_EQ(LabelOf(s)->fontSize(), 18);  // the layout still follows the language
    EXPECT_EQ(LoggedCount("Missing translation key Nope"), 1);
    GameSettings::SetSelectedLanguage(Language::Arabic);
    EXPECT_EQ(LabelOf(s)->text(), "before");
    // One message from waking and one from the language change.
    EXPECT_EQ(LoggedCount("Missing translation key Nope"), 2);
}

// The shipped table: every key the game asks for, a real text in both columns, Arabic in the Arabic one.
class ShippedTranslationTest : public DataTest {};

// Bytes are read as unsigned, because a signed char would be negative for these values and never
// match. The letter U+0646 is stored as D9 86, so its first byte matches; continuation bytes stay
// within 80 to BF and cannot. Shaped presentation forms start with EF, so a text made only of them
// does not count as Arabic here.
bool HasArabicLetter(const std::string& s) {
    // UTF-8 lead bytes 0xD8..0xDB cover U+0600..U+06FF.
    for (unsigned char c : s)
        if (c >= 0xD8 && c <= 0xDB) return true;
    return false;
}
// Only ASCII letters count. Digits, spaces and punctuation pass, so an Arabic text such as
// "المستوى 3" returns false.
bool HasLatinLetter(const std::string& s) {
    for (unsigned char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

TEST_F(ShippedTranslationTest, HoldsEveryKeyTheGameUsesInEnglishAndArabic) {
    // This fixture installs no table of its own. The assertion stops the test before the pointer
    // is used, and prints the log to show why loading failed.
    Translator* t = Translator::Instance();
    ASSERT_NE(t, nullptr) << LogText();
    std::set<std::string> keys;
    for (const LocalizedText& row : t->WordList) {
        // insert() reports false for a key already in the set. A second row with the same key
        // could never be reached by a lookup.
        EXPECT_TRUE(keys.insert(row.Key).second) << "duplicate key " << row.Key;
        // An assertion rather than an expectation, because both entries are indexed right after
        // it.
        ASSERT_EQ(row.Value.size(), 2u) << row.Key;
        EXPECT_FALSE(row.Value[0].empty()) << row.Key;
        EXPECT_FALSE(HasArabicLetter(row.Value[0])) << row.Key;
        // Needing an Arabic letter also rules out an empty text, so this column has no separate
        // check for that.
        EXPECT_TRUE(HasArabicLetter(row.Value[1])) << row.Key;
        EXPECT_FALSE(HasLatinLetter(row.Value[1])) << row.Key << ": " << row.Value[1];
    }
    // This list is kept by hand and is case-sensitive: a key newly requested by the game has to be
    // added here to be covered.
    std::vector<std::string> required{"BadWordName",
                                      "Cancel",
                                      "Claim",
                                      "Completed",
                                      "ConfirmCarPurchase",
                                      "ConfirmCarPurchaseMsg",
                                      "Connection-Lost-Msg",
                                      "ConnectionLost",
                                      "DiscardChanges",
                                      "DiscardChangesMsg",
                                      "Error",
                                      "Free",
                                      "HintNameLength",
                                      "Level",
                                      "MaxReached",
                                      "No",
                                      "NoAds",
                                      "NotEnoughCoinsTitle",
                                      "NotEnoughCoinsUpgradeMsg",
                                      "NotEnoughMoney",
                                      "NotEnoughMoneyMsg",
                                      "OK",
                                      "Private",
                                      "Public",
                                      "QuitGame",
                                      "QuitGameQuestion",
                                      "Yes",
                                      "Low",
                                      "Mid",
                                      "High",
                                      "Airport",
                                      "Desert",
                                      "DriftArenaMap",
                                      "Parking",
                                      "Harbor",
                                      "collect",
                                      "collected",
                                      "SelectLanguage",
                                      "ContentLoadFailed",
                                      "Content-Load-Failed-Msg",
                                      "Retry"};
    // Adds AIName1 to AIName8.
    for (int i = 1; i <= 8; ++i) required.push_back("AIName" + std::to_string(i));
    // Achievement titles are keys of this table too.
    const auto achievements = nlohmann::json::parse(*Resources::LoadText("Achievements"));
    // at() throws when a field is absent, so a changed file layout fails the test instead of
    // silently adding no keys.
    for (const auto& a : achievements.at("Achievements"))
        for (const auto& level : a.at("Levels")) required.push_back(level.at("TitleId").get<std::string>());
    // The check goes one way: extra keys in the table are allowed.
    for (const std::string& key : required) EXPECT_TRUE(keys.count(key)) << "missing " << key;

    GameSettings::SetSelectedLanguage(Language::Arabic);
    EXPECT_EQ(Translator::GetRaw("Yes"), "نعم");
    EXPECT_EQ(Translator::Get("QuitGameQuestion"), ShapeArabic(Translator::GetRaw("QuitGameQuestion"), true, false));
}

}  // namespace
