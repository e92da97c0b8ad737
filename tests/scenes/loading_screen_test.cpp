// The loading curtain: the counter text, opening and closing, the one-per-run rule and the error panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "data/Translator.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/Ref.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "scenes/LoadingScreen.h"
#include "support/EngineFixture.h"
#include "support/ShapedRows.h"
#include "text/ArabicShaper.h"

namespace {}  // namespace

TEST(LoadingCounterText, TruncatesToWholePercentAndFollowsTheLanguage) {
    // The percentage is cut down, not rounded: 0.899 is 89.9 percent and shows 89%. The text is
    // empty at exactly 0 but not for a small progress that merely cuts down to zero, so 0.005
    // still shows 0%. The Arabic strings are written as already shaped for display and compared
    // byte for byte.
    struct Case {
        float p;
        bool arabic;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, false, ""},
        {0.0f, true, ""},
        {0.005f, false, "LOADING 0%"},
        {0.3f, false, "LOADING 30%"},
        {0.899f, false, "LOADING 89%"},
        {1.0f, false, "LOADING 100%"},
        {0.899f, true, " 89% ﻞﻴﻤﺤﺘﻟﺍ ﻱﺭﺎﺟ"},
        {1.0f, true, " 100% ﻞﻴﻤﺤﺘﻟﺍ ﻱﺭﺎﺟ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadingScreen::FormatPercentage(c.p, c.arabic), c.text) << c.p << (c.arabic ? " arabic" : "");
}

class LoadingScreenTest : public EngineFixture {
protected:
    // The base SetUp has to come first, because the prefab needs a running engine. The single step
    // at the end gives the new curtain its first frame before a test looks at it.
    void SetUp() override {
        EngineFixture::SetUp();
        root = Instantiate(LoadingScreen::RegisterPrefab());
        ASSERT_NE(root, nullptr);
        screen = root->GetComponent<LoadingScreen>();
        Step();
    }
    void TearDown() override {
        // The hook is static and a test stores a lambda in it that refers to its own local
        // counters. Left in place, it would point at dead variables in the next test.
        LoadingScreen::AppOpenAdRequest = nullptr;
        EngineFixture::TearDown();
    }
    GameObject* Curtain() const { return screen->transitionCurtain->gameObject(); }

    GameObject* root = nullptr;
    LoadingScreen* screen = nullptr;
};

TEST_F(LoadingScreenTest, ShowLoadingOpensAtOnceAndCallsBackAfterOneSecondAskingForAnAdOnlyWhenTold) {
    // This line in the log would mean the curtain was built from the fallback layout and not from
    // the layout asked for.
    EXPECT_FALSE(Logged("[LoadingScreen]: UI/LoadingScreen-Layout NOT Found, using the built-in layout."));
    EXPECT_EQ(LoadingScreen::Instance(), screen);
    EXPECT_FALSE(LoadingScreen::IsOpen());
    EXPECT_FALSE(Curtain()->activeSelf());

    int ads = 0, done = 0;
    LoadingScreen::AppOpenAdRequest = [&] { ++ads; };
    LoadingScreen::ShowLoading([&] { ++done; }, true);
    EXPECT_TRUE(LoadingScreen::IsOpen());
    EXPECT_TRUE(Curtain()->activeSelf());
    EXPECT_FALSE(screen->txtTip->text().empty());
    // The two waits bracket the one second: nothing has happened at 0.95 s, and both calls have
    // been made by 1.05 s.
    StepSeconds(0.95f);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(ads, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ads, 1);
    EXPECT_FLOAT_EQ(screen->transitionCurtain->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(screen->rectLoadingCounter->anchoredPosition().y, screen->YShow);

    // The curtain is still open here. A second request must call back again, while the false keeps
    // the ad count at 1.
    LoadingScreen::ShowLoading([&] { ++done; }, false);
    StepSeconds(1.1f);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(ads, 1);
}

TEST_F(LoadingScreenTest, HideLoadingSlidesTheCounterOutThenClearsThePercentageAndTheCover) {
    LoadingScreen::ShowLoading(nullptr, false);
    StepSeconds(1.0f);
    LoadingScreen::SetLoadingPercentage(0.6f);
    EXPECT_EQ(screen->txtLoadingPercentage->text(), "LOADING 60%");
    EXPECT_FLOAT_EQ(screen->imgLoadingFill->fillAmount(), 0.6f);

    LoadingScreen::HideLoading();
    // IsOpen turns false at the call itself, before the slide and the fade have run. Code that
    // waits for the curtain to be gone from view can't rely on it.
    EXPECT_FALSE(LoadingScreen::IsOpen());
    StepSeconds(screen->hideDuration * 0.5f);
    EXPECT_EQ(screen->txtLoadingPercentage->text(), "LOADING 60%") << "cleared only when the counter is out";
    // Together with the half before it this makes 1.5 times hideDuration, so the slide is over.
    // The fade gets its own wait further down.
    StepSeconds(screen->hideDuration);
    EXPECT_EQ(screen->txtLoadingPercentage->text(), "");
    EXPECT_FLOAT_EQ(screen->imgLoadingFill->fillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(screen->rectLoadingCounter->anchoredPosition().y, screen->YHide);
    StepSeconds(screen->curtainFadeDuration);
    EXPECT_FALSE(Curtain()->activeSelf());
}

TEST_F(LoadingScreenTest, CounterSpeaksArabicOnceArabicIsChosen) {
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);
    LoadingScreen::SetLoadingPercentage(0.899f);
    EXPECT_EQ(screen->txtLoadingPercentage->text(), " 89% ﻞﻴﻤﺤﺘﻟﺍ ﻱﺭﺎﺟ");
    // Zero clears the text in Arabic too, as it does in English.
    LoadingScreen::SetLoadingPercentage(0.0f);
    EXPECT_EQ(screen->txtLoadingPercentage->text(), "");
}

TEST_F(LoadingScreenTest, OneCurtainPerRunSurvivesSceneLoadsAndLaterOnesRemoveThemselves) {
    // A Ref turns false once its object is destroyed, which a raw pointer could not show. The
    // second curtain exists until its first step and then removes itself, leaving the first as
    // Instance.
    Ref<GameObject> second = Instantiate(LoadingScreen::RegisterPrefab());
    ASSERT_TRUE(second);
    Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(LoadingScreen::Instance(), screen);

    SceneManager::RegisterScene("LoadingScreenTest-Other", [](Scene) { GameObject::Create("Other"); });
    SceneManager::LoadScene("LoadingScreenTest-Other");
    // Held as a Ref so that the check after the scene load tells a surviving curtain from a
    // dangling pointer.
    Ref<LoadingScreen> kept = screen;
    Step(2);
    EXPECT_TRUE(kept);
    EXPECT_EQ(LoadingScreen::Instance(), screen);
}

TEST_F(LoadingScreenTest, ErrorPanelOffersOneRetryInTheCurrentLanguage) {
    const char* retry = "LoadingScreen/Curtain/ErrorPanel/RetryBttn";
    int retries = 0, others = 0;
    // The first handler stays in charge: the press below must raise retries and leave others at 0.
    LoadingScreen::ShowLoadingError([&] { ++retries; });
    LoadingScreen::ShowLoadingError([&] { ++others; });  // already up: ignored
    EXPECT_TRUE(LoadingScreen::IsShowingError());
    EXPECT_TRUE(LoadingScreen::IsOpen());
    EXPECT_EQ(UI::Find("LoadingScreen/Curtain/ErrorPanel/Message")->GetComponent<Text>()->text(),
              "The game content could not be loaded. Check your internet connection and try again.");
    EXPECT_EQ(UI::Find(std::string(retry) + "/Text")->GetComponent<Text>()->text(), "Retry");

    // The panel's texts follow a language change at once.
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);
    EXPECT_EQ(UI::Find(std::string(retry) + "/Text")->GetComponent<Text>()->text(), Translator::Get("Retry"));

    // A press takes the panel down as well as calling the handler, so the second press finds no
    // button and retry runs once.
    ASSERT_TRUE(UI::Press(retry));
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(LoadingScreen::IsShowingError());
    EXPECT_FALSE(UI::Press(retry)) << "the panel is gone";
    EXPECT_EQ(retries, 1);

    LoadingScreen::ShowLoadingError([&] { ++others; });
    // Hiding the curtain removes the panel without calling its handler.
    LoadingScreen::HideLoading();
    EXPECT_FALSE(LoadingScreen::IsShowingError());
    EXPECT_EQ(others, 0);
}

TEST_F(LoadingScreenTest, ArabicErrorMessageWrapsWithItsFirstWordsOnTheFirstRow) {
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);
    LoadingScreen::ShowLoadingError(nullptr);
    const Text* message = UI::Find("LoadingScreen/Curtain/ErrorPanel/Message")->GetComponent<Text>();
    const std::string logical = Translator::GetRaw("Content-Load-Failed-Msg");
    ASSERT_EQ(message->text(), ShapeArabic(logical, true, false));

    const std::vector<std::string> rows = RowPhrases(*message, logical);
    // With a single row the order of the rows would prove nothing, so the message has to wrap.
    ASSERT_GE(rows.size(), 2u);
    std::string read;
    for (const std::string& r : rows) read += (read.empty() ? "" : " ") + r;
    EXPECT_EQ(read, logical) << "rows top to bottom: " << testing::PrintToString(rows);
    // rfind with position 0 is a test for "starts with": the sentence's first words must be on the
    // top row, not the bottom one.
    EXPECT_EQ(rows.front().rfind("تعذر تحميل", 0), 0u);
}

// No fixture here, since the fixture would create a curtain. The test starts the engine itself and
// never steps it, so done == 1 shows that the callback ran inside ShowLoading. The console is off
// while the expected warning is logged, and on again at the end.
TEST(LoadingScreenAbsent, ShowLoadingWithoutACurtainStillGoesOn) {
    Debug::SetConsoleEnabled(false);
    LogCapture log;
    EngineConfig c;
    c.deterministic = true;
    c.inMemoryPrefs = true;
    Engine::Init(c);
    int done = 0;
    LoadingScreen::ShowLoading([&] { ++done; }, false);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(log.Contains("[LoadingScreen] No loading screen to show; going on without it."));
    Engine::Shutdown();
    Debug::SetConsoleEnabled(true);
}
