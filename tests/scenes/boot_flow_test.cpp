// Launches end to end: the first launch asks for the language, stores the choice and a new profile, and
// reaches the garage; a second launch on the same store reads the profile back and asks nothing; the
// back key in the garage, and under the boot curtain, asks whether to quit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/BlackFade.h"
#include "data/GameSettings.h"
#include "data/QualityController.h"
#include "data/Translator.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInput.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "garage/Popups.h"
#include "launch_fixture.h"
#include "platform/services/AnalyticsSdk.h"
#include "profile/Encryption.h"
#include "scenes/GarageSet.h"
#include "scenes/SplashScreen.h"
#include "support/AnalyticsEventsFile.h"

using namespace launch;

namespace {

// Every counter text the curtain showed, in order, without repeats of the same text.
struct CounterLog {
    std::vector<std::string> texts;
    void Sample() {
        const std::string t = CounterText();
        if (!t.empty() && (texts.empty() || texts.back() != t)) texts.push_back(t);
    }
};

// The number in a counter text, -1 without one.
int PercentOf(const std::string& text) {
    const size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at));
}

// The Arabic counter for a whole percentage.
std::string ArabicCounter(int percent) {
    std::string text = LoadingScreen::kArabicFormat;
    return text.replace(text.find("{0}"), 3, std::to_string(percent));
}

}  // namespace

class BootFlowTest : public LaunchFixture {
protected:
    // The first launch up to the garage, choosing Arabic; checks what every first launch must show.
    void FirstLaunchToGarage() {
        Launch();
        ASSERT_TRUE(StepUntil(LanguageGroupShown, 2.0f)) << LogText();
        auto* group = UI::Find(kLanguageGroup)->GetComponent<CanvasGroup>();
        ASSERT_TRUE(StepUntil([&] { return group->alpha() >= 1.0f; }, 3.5f));
        EXPECT_FALSE(PlayerPrefs::HasKey("First-Run"));

        ASSERT_TRUE(UI::Press(kArabicButton));
        // Stored at once, while the group is still on screen.
        EXPECT_EQ(PlayerPrefs::GetInt("First-Run", -1), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), 1);
        EXPECT_TRUE(LanguageGroupShown());
        EXPECT_FALSE(UI::Press(kEnglishButton)) << "the group takes one choice";

        // Nothing moves towards the garage until the group has faded out.
        bool curtainBeforeFadeEnded = false;
        StepUntil([] { return false; }, 2.9f, [&] { curtainBeforeFadeEnded |= LoadingScreen::IsOpen(); });
        EXPECT_FALSE(curtainBeforeFadeEnded);
        EXPECT_TRUE(LanguageGroupShown());

        ASSERT_TRUE(StepUntil(GarageUp, 10.0f, [&] { counter.Sample(); })) << LogText();
        EXPECT_FALSE(LanguageGroupShown());
        firstLaunchFrames = FramesSinceLaunch();
        firstLaunchSeconds = SecondsSinceLaunch();
    }

    CounterLog counter;
    int firstLaunchFrames = 0;
    float firstLaunchSeconds = 0.0f;
};

TEST_F(BootFlowTest, FirstLaunchChoosesArabicStoresANewProfileAndReachesTheGarage) {
    Application::SetTargetFrameRate(-1);  // a process-wide value: earlier runs may have set it
    int framesToMainMenu = -1;
    float secondsToMainMenu = 0.0f;
    const int listener = SceneManager::sceneLoaded().AddListener([&](Scene s, LoadSceneMode) {
        if (s.name() == GameScenes::MainMenu) {
            framesToMainMenu = FramesSinceLaunch();
            secondsToMainMenu = SecondsSinceLaunch();
        }
    });
    FirstLaunchToGarage();
    SceneManager::sceneLoaded().RemoveListener(listener);
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(Loaded(GameScenes::MainMenu));
    EXPECT_FALSE(Loaded(GameScenes::Boot));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), GameScenes::GarageBaked);
    EXPECT_NE(GameObject::Find("Garage/Turntable"), nullptr);
    // The black fade that covered the scene switch has lifted by itself.
    EXPECT_FALSE(Orvan::Common::BlackFade::Instance()->isBlackOn);
    EXPECT_FALSE(Orvan::Common::BlackFade::FadeOutOnSceneLoad);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    for (const LogEntry& e : log->Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
    ASSERT_TRUE(SplashScreen::HasLoadedProfile());
    EXPECT_EQ(SplashScreen::LastProfileLoad(), (PlayerDataManager::LoadResult{false, true}));

    // The curtain counted in Arabic and never showed more than 89 % before 100 %.
    ASSERT_GE(counter.texts.size(), 2u);
    bool sawHundred = false;
    for (const std::string& text : counter.texts) {
        const int p = PercentOf(text);
        ASSERT_GE(p, 0) << "not a counter text: " << text;
        EXPECT_EQ(text, ArabicCounter(p));
        if (!sawHundred) {
            EXPECT_TRUE(p <= 89 || p == 100) << text;
        }
        sawHundred |= p == 100;
    }
    EXPECT_TRUE(sawHundred);
    EXPECT_LT(PercentOf(counter.texts.front()), 90);

    // The stored profile decrypts with the build's cipher to the new profile, fields in order.
    const std::string json = Orvan::Encryption::Decrypt(PlayerPrefs::GetString("PPR"));
    const auto profile = nlohmann::ordered_json::parse(json);
    std::vector<std::string> keys;
    for (const auto& item : profile.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"NoMissionsAtStart", "Profile", "Stats", "Progress", "SelectedCharacter",
                                              "CharacterCustomData", "OutfitsPurchaseHistory", "Cars", "Properties"}));
    EXPECT_EQ(profile["Stats"]["Coins"], 5000);
    EXPECT_EQ(profile["SelectedCharacter"], 1);
    std::vector<std::string> cars;
    for (const auto& car : profile["Cars"]["CarsList"]) cars.push_back(car["Id"]);
    EXPECT_EQ(cars, (std::vector<std::string>{"Hyundai_Sonata", "Toyota_Hilux_16", "Range_Rover_16"}));
    EXPECT_EQ(profile["Cars"]["SelectedCarID"], "Hyundai_Sonata");

    // The choice reached the analytics SDK.
    const std::vector<std::string> events = ReadAnalyticsEvents(AnalyticsSdk::EventsFilePath());
    EXPECT_NE(std::find(events.begin(), events.end(), "btn_select_language_firstopen:selected_language=arabic"),
              events.end());

    ASSERT_GT(framesToMainMenu, 0);
    std::printf("[figures] first launch: boot to MainMenu in %d frames (%.2f s); garage up after %d frames (%.2f s)\n",
                framesToMainMenu, static_cast<double>(secondsToMainMenu), firstLaunchFrames,
                static_cast<double>(firstLaunchSeconds));
    RecordProperty("first_launch_frames_to_mainmenu", framesToMainMenu);
}

TEST_F(BootFlowTest, SecondLaunchReadsTheProfileBackAndAsksNothing) {
    FirstLaunchToGarage();
    ASSERT_FALSE(HasFailure());
    const std::string stored = PlayerPrefs::GetString("PPR");

    int framesToMainMenu = -1;
    float secondsToMainMenu = 0.0f;
    Relaunch();
    const int listener = SceneManager::sceneLoaded().AddListener([&](Scene s, LoadSceneMode) {
        if (s.name() == GameScenes::MainMenu) {
            framesToMainMenu = FramesSinceLaunch();
            secondsToMainMenu = SecondsSinceLaunch();
        }
    });
    bool groupEverShown = false;
    const bool up = StepUntil(GarageUp, 10.0f, [&] { groupEverShown |= LanguageGroupShown(); });
    SceneManager::sceneLoaded().RemoveListener(listener);
    ASSERT_TRUE(up) << LogText();

    EXPECT_FALSE(groupEverShown);
    EXPECT_EQ(SplashScreen::LastProfileLoad(), (PlayerDataManager::LoadResult{true, false}));
    EXPECT_TRUE(PlayerDataManager::IsDataLoaded);
    ASSERT_NE(PlayerDataManager::Data, nullptr);
    EXPECT_EQ(PlayerDataManager::Data->Stats.Coins, 5000);
    EXPECT_EQ(PlayerPrefs::GetString("PPR"), stored);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("First-Run", -1), 0);
    EXPECT_EQ(Brimors::GameSettings::SelectedLanguage(), Brimors::Language::Arabic);

    ASSERT_GT(framesToMainMenu, 0);
    std::printf("[figures] second launch: boot to MainMenu in %d frames (%.2f s); garage up after %d frames (%.2f s)\n",
                framesToMainMenu, static_cast<double>(secondsToMainMenu), FramesSinceLaunch(),
                static_cast<double>(SecondsSinceLaunch()));
}

// The quality picked from the device's memory on the first launch is the one the garage runs at on that
// very launch, as on every later one: one level change, to the stored choice, and no resolution change.
TEST_F(BootFlowTest, FirstLaunchGarageRunsAtTheQualityPickedFromMemory) {
    struct Restore {
        ~Restore() { Application::SetSystemMemorySize(0); }  // back to the machine's own memory
    } restore;
    Application::SetSystemMemorySize(1024);  // Low; the stored default is Mid
    Screen::SetSize(2400, 1080);
    std::vector<int> levels;
    const int levelListener =
        QualitySettings::activeQualityLevelChanged().AddListener([&](int, int level) { levels.push_back(level); });
    std::vector<std::string> sizes;
    const int sizeListener = Screen::resolutionChanged().AddListener(
        [&](int w, int h) { sizes.push_back(std::to_string(w) + "x" + std::to_string(h)); });
    FirstLaunchToGarage();
    QualitySettings::activeQualityLevelChanged().RemoveListener(levelListener);
    Screen::resolutionChanged().RemoveListener(sizeListener);
    ASSERT_FALSE(HasFailure());

    EXPECT_EQ(Brimors::GameSettings::Quality(), Brimors::GameQuality::Low);
    EXPECT_EQ(PlayerPrefs::GetInt("QualityInit", 0), 1);
    QualityController* controller = QualityController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->qualityPreset.has_value());
    EXPECT_EQ(controller->qualityPreset->qualityId, "Low");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);  // the shipped Low preset
    EXPECT_EQ(levels, (std::vector<int>{1}));
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
    EXPECT_EQ(Screen::width(), 2400);
    EXPECT_EQ(Screen::height(), 1080);
    EXPECT_TRUE(sizes.empty()) << sizes.front();

    // A later launch applies the same stored choice the same way.
    Relaunch();
    Screen::SetSize(2400, 1080);
    ASSERT_TRUE(StepUntil(GarageUp, 10.0f)) << LogText();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    ASSERT_NE(QualityController::Instance(), nullptr);
    EXPECT_EQ(QualityController::Instance()->qualityPreset->qualityId, "Low");
}

class QuitQuestionTest : public LaunchFixture {
protected:
    static constexpr const char* kYes = "Popups/UIContainer/Window/TwoBttnsGroup/OkBttn";
    static constexpr const char* kNo = "Popups/UIContainer/Window/TwoBttnsGroup/CancelBttn";

    void PressBack() {
        ScriptedInput::TapKey(KeyCode::Escape);
        Step(2);
    }
};

TEST_F(QuitQuestionTest, BackKeyInTheGarageAsksWhetherToQuitNoKeepsPlayingYesQuits) {
    PlayerPrefs::SetInt("First-Run", 0);
    Launch();
    // While the garage loads behind the curtain, back presses are refused.
    int loadingFrames = 0, refusedFrames = 0;
    ASSERT_TRUE(StepUntil([] { return Loaded(GameScenes::MainMenu); }, 5.0f,
                          [&] {
                              if (CounterText().empty()) return;
                              ++loadingFrames;
                              refusedFrames += Orvan::BackManager::CanBack() ? 0 : 1;
                          }));
    EXPECT_GT(loadingFrames, 0);
    EXPECT_EQ(refusedFrames, loadingFrames);
    ASSERT_TRUE(StepUntil(GarageUp, 5.0f)) << LogText();

    Popups* popups = Popups::Instance();
    ASSERT_NE(popups, nullptr);
    EXPECT_FALSE(popups->IsShown());
    PressBack();
    ASSERT_TRUE(popups->IsShown());
    EXPECT_EQ(popups->Title->text(), "Quit Game");
    EXPECT_EQ(popups->Message->text(), "Are you sure you want to quit the game?");
    EXPECT_EQ(popups->OkBttnText->text(), "Yes");
    EXPECT_EQ(popups->CancelBttnText->text(), "No");

    StepSeconds(0.6f);
    ASSERT_TRUE(UI::Press(kNo));
    StepSeconds(0.6f);
    EXPECT_FALSE(popups->IsShown());
    EXPECT_FALSE(Engine::QuitRequested());

    PressBack();
    ASSERT_TRUE(popups->IsShown());
    StepSeconds(0.6f);
    ASSERT_TRUE(UI::Press(kYes));
    EXPECT_TRUE(Engine::QuitRequested());
    Engine::ClearQuitRequest();
}

TEST_F(QuitQuestionTest, QuitQuestionSpeaksArabicWhenArabicIsChosen) {
    PlayerPrefs::SetInt("First-Run", 0);
    PlayerPrefs::SetInt("SelectedLanguage", 1);
    Launch();
    ASSERT_TRUE(StepUntil(GarageUp, 5.0f)) << LogText();
    PressBack();
    Popups* popups = Popups::Instance();
    ASSERT_TRUE(popups && popups->IsShown());
    EXPECT_EQ(popups->Title->text(), Translator::Get("QuitGame"));
    EXPECT_NE(popups->Title->text(), Translator::GetRaw("QuitGame")) << "shaped for display";
    EXPECT_NE(popups->Title->text(), "Quit Game");
    EXPECT_EQ(popups->OkBttnText->text(), Translator::Get("Yes"));
}

TEST_F(QuitQuestionTest, BackKeyUnderTheBootCurtainAsksWhetherToQuit) {
    PlayerPrefs::SetInt("First-Run", 0);
    Launch();
    ASSERT_TRUE(StepUntil(LoadingScreen::IsOpen, 5.0f)) << LogText();
    const float opened = Time::unscaledTime();
    PressBack();
    ASSERT_LT(Time::unscaledTime() - opened, 1.0f);
    ASSERT_TRUE(Loaded(GameScenes::Boot));
    for (const LogEntry& e : log->Entries()) EXPECT_NE(e.level, LogLevel::Warning) << e.message;

    Ref<Popups> popups(Popups::Instance());
    ASSERT_TRUE(popups) << LogText();
    EXPECT_EQ(popups->gameObject()->scene().name(), GameScenes::Boot);
    ASSERT_TRUE(popups->IsShown());
    EXPECT_TRUE(popups->UIContainer->activeInHierarchy());
    EXPECT_EQ(popups->Title->text(), "Quit Game");
    EXPECT_EQ(popups->Message->text(), "Are you sure you want to quit the game?");
    EXPECT_EQ(popups->OkBttnText->text(), "Yes");
    EXPECT_EQ(popups->CancelBttnText->text(), "No");

    // The question sits above the curtain: a finger on its Yes button (the window is open after 0.4 s)
    // reaches it.
    StepSeconds(0.5f);
    ASSERT_TRUE(popups);
    const Vector2 yes = popups->OkBttn->GetComponent<RectTransform>()->worldRect().center();
    const std::vector<RaycastResult> hits = EventSystem::RaycastAll(yes);
    ASSERT_FALSE(hits.empty());
    const std::string top = UI::PathOf(hits.front().gameObject.get());
    EXPECT_EQ(top.rfind(kYes, 0), 0u) << top;
    ScriptedInput::Tap(yes);
    Step(2);
    EXPECT_LT(Time::unscaledTime() - opened, 1.0f);
    EXPECT_TRUE(Engine::QuitRequested());
    Engine::ClearQuitRequest();
}
