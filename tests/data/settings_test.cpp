// Device settings, quality presets and their application, the settings panel, the garage sound player
// and the resolution probe.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/BackManager.h"
#include "data/GameSettings.h"
#include "data/MainMenuSounds.h"
#include "data/QualityController.h"
#include "data/QualitySettingsBrimor.h"
#include "data/ResolutionController.h"
#include "data/SettingsPanel.h"
#include "data/Translator.h"
#include "data_fixture.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/object/Engine.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Screen.h"
#include "engine/object/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "platform/services/AnalyticsSdk.h"
#include "support/AnalyticsEventsFile.h"

using namespace Brimors;

namespace {

// Follows a setting from the stored preference to its effect on screen size, engine quality level,
// shadows and mixer. The scenes registered here create a quality controller when they load, and
// that load is what applies the stored preset. SettingsPanelTest adds a whole panel to the
// gameplay scene and records what it calls, so a test can act as the player and compare the order
// of events. Memory size, screen size and the QualityInit flag have to be set before a scene
// loads, because the controller works from them at that point.
class SettingsTest : public DataTest {
protected:
    // Boot 0, garage 1, gameplay 2; every scene but the boot one carries a quality controller.
    static void RegisterScenes(std::function<void()> gameplayExtras = {}) {
        SceneManager::RegisterScene(
            "DataBoot", [](Scene) {}, 0);
        // Each load of this scene creates a new controller, so tests fetch the instance again
        // after loading.
        SceneManager::RegisterScene(
            "MainMenu", [](Scene) { AddController(); }, 1);
        SceneManager::RegisterScene(
            "Gameplay",
            [gameplayExtras](Scene) {
                // The controller is created before the extras, so it already exists when a panel
                // is built.
                AddController();
                // Tests without a panel pass nothing, and calling an empty std::function would
                // throw.
                if (gameplayExtras) gameplayExtras();
            },
            2);
        // Has no controller of its own: it is loaded on top of the garage, whose controller stays
        // in charge.
        SceneManager::RegisterScene(
            "DataGarageSet", [](Scene) {}, 3);
    }
    static void AddController() { GameObject::Create("Quality")->AddComponent<QualityController>(); }
    void Load(const std::string& scene, LoadSceneMode mode = LoadSceneMode::Single) {
        // The scene is loaded in the following frame, hence the step. What the new objects do in
        // their Start may need one more.
        SceneManager::LoadScene(scene, mode);
        Step();
    }
    static std::string Size() { return std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()); }
};

// Reads the defaults of an empty store first, then checks under which keys and in which form each
// setter writes.
TEST_F(SettingsTest, PreferenceKeysDefaultsAndStoredForms) {
    EXPECT_EQ(GameSettings::SelectedLanguage(), Language::English);
    EXPECT_EQ(GameSettings::MainVolume(), 1.0f);
    EXPECT_EQ(GameSettings::MusicVolume(), 1.0f);
    EXPECT_EQ(GameSettings::Quality(), GameQuality::Mid);
    EXPECT_EQ(GameSettings::CarController(), CarControlType::Buttons);
    EXPECT_FALSE(GameSettings::ShadowsEnabled() || GameSettings::ForcedLowQuality() || GameSettings::ManualGear() ||
                 GameSettings::IsDrifty());

    GameSettings::SetMainVolume(0.25f);
    GameSettings::SetMusicVolume(0.5f);
    GameSettings::SetQuality(GameQuality::High);
    GameSettings::SetCarController(CarControlType::Steering);
    GameSettings::SetShadowsEnabled(true);
    GameSettings::SetManualGear(true);
    EXPECT_EQ(PlayerPrefs::GetFloat("MainVolume"), 0.25f);
    // The main volume is written under two keys; this one follows it.
    EXPECT_EQ(PlayerPrefs::GetFloat("SfxVolume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetFloat("MusicVolume"), 0.5f);
    // Enumerations are stored as their number, so reordering the values would change the meaning
    // of saved settings.
    EXPECT_EQ(PlayerPrefs::GetInt("Quality"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("CarControlType"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("ShadowsEnabled"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ManualGear"), 1);
    GameSettings::SetShadowsEnabled(false);
    // The fallback of -1 shows that a 0 was written and the key is not merely absent.
    EXPECT_EQ(PlayerPrefs::GetInt("ShadowsEnabled", -1), 0);

    // Booleans are true only for a stored 1.
    PlayerPrefs::SetInt("IsDrifty", 2);
    PlayerPrefs::SetInt("ForcedLowQuality", 1);
    EXPECT_FALSE(GameSettings::IsDrifty());
    EXPECT_TRUE(GameSettings::ForcedLowQuality());
}

TEST_F(SettingsTest, LanguageChangeIsStoredBeforeListenersHearIt) {
    std::vector<Language> heard;
    // The listener reads the setting back instead of receiving it. If the event came before the
    // write, the first entry would still be English.
    GameSettings::OnLanguageChange().AddListener([&] { heard.push_back(GameSettings::SelectedLanguage()); });
    GameSettings::SetSelectedLanguage(Language::Arabic);
    GameSettings::SetSelectedLanguage(Language::Arabic);  // every write is announced
    EXPECT_EQ(heard, (std::vector<Language>{Language::Arabic, Language::Arabic}));
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedLanguage"), 1);
}

TEST_F(SettingsTest, VolumeConversions) {
    // The conversion is 20 * log10(v): 0.5 gives -6.0206 and 0.1 gives -20. Zero and negative
    // volumes have no logarithm and end at the floor of -80.
    const std::vector<std::pair<float, float>> toDb{
        {1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.0f, -80.0f}, {-0.2f, -80.0f}};
    for (auto [linear, dB] : toDb) {
        EXPECT_NEAR(GameSettings::GetMixerValueFromVolume(linear), dB, 1e-3f) << linear;
        EXPECT_NEAR(GameSettings::LinearToDecibel(linear), dB, 1e-3f) << linear;
    }
    EXPECT_NEAR(GameSettings::DecibelToLinear(-6.0206f), 0.5f, 1e-5f);
    EXPECT_NEAR(GameSettings::DecibelToLinear(0.0f), 1.0f, 1e-6f);
    // The way back is 10^(dB / 20), so the floor gives 0.0001 and not the 0 it may have come from.
    EXPECT_NEAR(GameSettings::DecibelToLinear(-80.0f), 1e-4f, 1e-7f);
}

TEST_F(SettingsTest, FirstStartPicksQualityFromMemoryOncePerInstallation) {
    struct Case {
        int memoryMb;
        GameQuality expected;
    };
    // Both sides of each limit: up to 2048 is Low, 2049 to 3071 is Mid, and 3072 or more is High.
    const std::vector<Case> cases{{2048, GameQuality::Low}, {1024, GameQuality::Low}, {2049, GameQuality::Mid},
                                  {2500, GameQuality::Mid}, {3071, GameQuality::Mid}, {3072, GameQuality::High},
                                  {8192, GameQuality::High}};
    for (const Case& c : cases) {
        Engine::Shutdown();
        Engine::Init(MakeConfig());  // a fresh installation
        // Set before the controller exists, since it chooses from this value when it starts.
        Application::SetSystemMemorySize(c.memoryMb);
        GameObject::Create("Quality")->AddComponent<QualityController>();
        Step();
        EXPECT_EQ(GameSettings::Quality(), c.expected) << c.memoryMb;
        // This flag is what marks the choice as made for the installation.
        EXPECT_EQ(PlayerPrefs::GetInt("QualityInit"), 1);

        // A later start on the same installation leaves the choice alone, even the player's own.
        GameSettings::SetQuality(GameQuality::Mid);
        // Switches to the other end of the scale, where a second choice would give High or Low. A
        // Mid that survives proves that none was made.
        Application::SetSystemMemorySize(c.memoryMb < 3000 ? 8192 : 1024);
        GameObject::Create("Quality2")->AddComponent<QualityController>();
        Step();
        EXPECT_EQ(GameSettings::Quality(), GameQuality::Mid) << c.memoryMb;
    }
}

// The garage applies the stored quality when its scene has loaded, which comes before the controller's
// Start: on a fresh installation the memory-based choice must already be in by then.
TEST_F(SettingsTest, FirstGarageVisitRunsAtTheQualityPickedFromMemory) {
    struct Case {
        int memoryMb;
        const char* presetId;
        int level;  // the shipped preset's engine level
    };
    struct Restore {
        // A destructor does the reset, so it also runs when an assertion leaves the test early.
        ~Restore() { Application::SetSystemMemorySize(0); }  // back to the machine's own memory
    } restore;
    for (const Case c : {Case{1024, "Low", 1}, Case{8192, "High", 3}}) {
        Engine::Shutdown();
        Engine::Init(MakeConfig());  // a fresh installation; the stored default is Mid (level 2)
        Application::SetSystemMemorySize(c.memoryMb);
        // Done before the listener is attached, so this resize is not counted.
        Screen::SetSize(2400, 1080);
        RegisterScenes();
        std::vector<int> levels;
        int resizes = 0;
        // Removes both listeners at the end of each pass. It is declared after levels and resizes,
        // which the listeners refer to, and is therefore destroyed before them.
        struct Listening {
            int level, size;
            ~Listening() {
                QualitySettings::activeQualityLevelChanged().RemoveListener(level);
                Screen::resolutionChanged().RemoveListener(size);
            }
        } listening{
            QualitySettings::activeQualityLevelChanged().AddListener([&](int, int level) { levels.push_back(level); }),
            Screen::resolutionChanged().AddListener([&](int, int) { ++resizes; })};

        Load("MainMenu");
        Step();  // the controller's Start
        ASSERT_NE(QualityController::Instance(), nullptr);
        ASSERT_TRUE(QualityController::Instance()->qualityPreset.has_value()) << c.memoryMb;
        EXPECT_EQ(QualityController::Instance()->qualityPreset->qualityId, c.presetId);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level) << c.memoryMb;
        EXPECT_EQ(Size(), "2400x1080");
        // The garage runs at the native size, so even the first visit has no reason to resize the
        // screen.
        EXPECT_EQ(resizes, 0) << c.memoryMb;

        // A later visit is the same.
        Load("MainMenu");
        EXPECT_EQ(QualityController::Instance()->qualityPreset->qualityId, c.presetId);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        // One change at most (none where the engine already ran at that level), never through Mid.
        EXPECT_LE(levels.size(), 1u) << c.memoryMb;
        for (int level : levels) EXPECT_EQ(level, c.level) << c.memoryMb;
    }
}

TEST_F(SettingsTest, MapRunsAtThePresetShareOfTheNativeSizeAndTheGarageAtFullSize) {
    Screen::SetSize(2400, 1080);
    // Marks the first-start choice as made; otherwise the controller would replace Mid with a pick
    // from this machine's memory.
    PlayerPrefs::SetInt("QualityInit", 1);
    GameSettings::SetQuality(GameQuality::Mid);  // the shipped Mid preset: level 2, factor 0.75
    RegisterScenes();

    Load("Gameplay");
    // 2400 * 0.75 = 1800 and 1080 * 0.75 = 810.
    EXPECT_EQ(Size(), "1800x810");
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // The native size is kept apart from the current one, so that later scaling has a fixed base.
    EXPECT_EQ(QualityController::OriginalResWidth(), 2400);
    EXPECT_EQ(QualityController::OriginalResHigh(), 1080);

    Load("MainMenu");
    EXPECT_EQ(Size(), "2400x1080");
    Load("DataGarageSet", LoadSceneMode::Additive);  // a set loaded into the garage keeps it at full size
    EXPECT_EQ(Size(), "2400x1080");
    Load("Gameplay");
    EXPECT_EQ(Size(), "1800x810");  // scaled from the native size, not from the last one
    Load("DataBoot");
    EXPECT_EQ(Size(), "1800x810");  // the boot scene applies nothing

    GameSettings::SetQuality(GameQuality::Low);
    Load("Gameplay");
    // Low has the factor 0.6: 2400 * 0.6 = 1440 and 1080 * 0.6 = 648. The screen stood at 1800x810
    // just before, from which the same factor would have given 1080x486.
    EXPECT_EQ(Size(), "1440x648");
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
}

// Storing the shadow setting does not touch the engine; the value is read when a quality is
// applied, either directly or by a scene load.
TEST_F(SettingsTest, ShadowsFollowTheSettingAtTheNextApplication) {
    RegisterScenes();
    Load("MainMenu");
    auto* controller = QualityController::Instance();
    ASSERT_NE(controller, nullptr);
    GameSettings::SetShadowsEnabled(true);
    controller->SetQualitySettings(GameQuality::High);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    ASSERT_TRUE(controller->qualityPreset.has_value());
    EXPECT_EQ(controller->qualityPreset->qualityId, "High");
    GameSettings::SetShadowsEnabled(false);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);  // nothing until the next application
    Load("MainMenu");
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::Disable);
}

TEST_F(SettingsTest, MissingPresetLogsAndLeavesQualityAlone) {
    // A settings asset with a single preset. Presets are found by their text id, so "High" has no
    // match here.
    QualitySettingsBrimor onlyLow;
    QualityPreset low;
    low.qualityId = "Low";
    low.qualityLevel = 0;
    low.resolutionFactor = 0.5f;
    onlyLow.lstQualitySettings = {low};
    QualitySettingsBrimor::SetInstance(&onlyLow);
    Screen::SetSize(1000, 500);
    auto* controller = GameObject::Create("Q")->AddComponent<QualityController>();
    // Set after the controller is created, and no frame is stepped in this test, so the
    // controller's Start cannot overwrite the level.
    QualitySettings::SetQualityLevel(4);
    controller->SetQualitySettings(GameQuality::High);
    // A value outside the enumeration has no name, so its number appears in the message in place
    // of an id.
    controller->SetQualitySettings(static_cast<GameQuality>(9));
    EXPECT_TRUE(Logged("Quality preset is null , check the ID ==> High and check if quality setting contains that id"));
    EXPECT_TRUE(Logged("Quality preset is null , check the ID ==> 9 and check if quality setting contains that id"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
    EXPECT_EQ(Size(), "1000x500");
    EXPECT_FALSE(controller->qualityPreset.has_value());
    // onlyLow is a local, so its address is withdrawn. With nothing held, the next call has to
    // load the asset and finds the empty folder.
    QualitySettingsBrimor::SetInstance(nullptr);

    UseEmptyContent();
    controller->SetQualitySettings(GameQuality::Mid);
    EXPECT_TRUE(Logged("[Orvan] FETAL ERROR: QualitySettings NOT Found !!!"));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
}

// The settings panel, built as a gameplay pause screen builds it, with its rows and the layers above
// it recorded; the analytics SDK writes to a data folder of the test's own.
class SettingsPanelTest : public SettingsTest {
protected:
    // What one build of the panel leaves for the tests: plain pointers to objects that live in the
    // scene, and records of what the panel did. The pointers are valid as long as that scene and
    // engine run last.
    struct Rig {
        SettingsPanel* panel = nullptr;
        AudioMixer* mixer = nullptr;
        Slider* sound = nullptr;
        Slider* music = nullptr;
        Dropdown* quality = nullptr;
        GameObject* shadowsRow = nullptr;
        GameObject* banner = nullptr;
        GameObject *exit = nullptr, *resume = nullptr, *reset = nullptr;
        // The option index each row was last bound with, by row name.
        std::map<std::string, int> boundWith;
        // The change handler the panel gave each row; calling it stands for the player choosing an
        // option.
        std::map<std::string, std::function<void(int)>> choose;
        // Calls to the surrounding layers in the order they came, so tests can check the sequence
        // as well as the content.
        std::vector<std::string> calls;
    };

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep parallel runs apart.
        dataDir = std::filesystem::path(::testing::TempDir()) /
                  ("brimor-settings-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        // Comes before the base set-up, so the engine starts with this folder already in place.
        Application::SetPersistentDataPath(dataDir.string());
        SettingsTest::SetUp();
        AnalyticsSdk::Reset();
        PlayerPrefs::SetInt("QualityInit", 1);
        // The callbacks below keep this address. It stays valid because rig is a member, even when
        // a test assigns a new value to it.
        Rig* r = &rig;
        auto& links = SettingsPanel::links();
        links.LogEvent = [r](const std::string& e) { r->calls.push_back(e); };
        // Does not call done but keeps it, so a test decides when the curtain counts as closed.
        links.ShowLoading = [r](Orvan::VoidCallback done, bool showAd) {
            r->calls.push_back(std::string("ShowLoading ad=") + (showAd ? "1" : "0"));
            loadingDone = done;
        };
        links.SetLoadingPercentage = [r](float p) { r->calls.push_back("Loading " + std::to_string(p)); };
        links.SaveData = [r] { r->calls.push_back("SaveData"); };
        // Returns true, as if an advertisement had been shown.
        links.ShowInterstitial = [r](const std::string& id, int n, const std::string& placement) {
            r->calls.push_back("Interstitial " + id + " " + std::to_string(n) + " " + placement);
            return true;
        };
        links.LeaveRoom = [r] { r->calls.push_back("LeaveRoom"); };
        links.UpdateInputStyle = [r] { r->calls.push_back("UpdateInputStyle"); };
        // The panel is built anew at each load of the gameplay scene, which replaces the pointers
        // in the rig.
        RegisterScenes([r] { Build(*r); });
    }
    void TearDown() override {
        // The base clears the panel's links, which point into the rig, and stops the engine. The
        // analytics reset and the removal of the folder follow, when the scene is no longer
        // running.
        SettingsTest::TearDown();
        AnalyticsSdk::Reset();
        Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    // The events the SDK recorded, as "name:parameter=value".
    static std::vector<std::string> SdkEvents() { return ReadAnalyticsEvents(AnalyticsSdk::EventsFilePath()); }

    // Stands in for an option row: when the panel binds it, it notes the selected index and keeps
    // the handler under the row's name. The name is captured by value because the callback
    // outlives this call.
    static SettingsPanel::OptionRow Row(Rig& r, const std::string& name) {
        Rig* p = &r;
        return {[p, name](int selected, std::function<void(int)> onChange) {
            p->boundWith[name] = selected;
            p->choose[name] = std::move(onChange);
        }};
    }

    static GameObject* ButtonObject(const std::string& name, Transform* parent) {
        GameObject* go = CreateUIObject(name, parent);
        go->AddComponent<Image>();
        go->AddComponent<Button>();
        return go;
    }

    static void Build(Rig& r) {
        r.mixer = AudioMixer::Create("DataMixer");
        // Both parameters start at 0 dB, so a change made by the panel can be told from the
        // initial state.
        r.mixer->ExposeParameter("effectsVol", 0.0f, r.mixer->AddGroup("SoundEffects"));
        r.mixer->ExposeParameter("musicVol", 0.0f, r.mixer->AddGroup("Music"));
        GameObject* root = CreateUIObject("Settings");
        r.sound = CreateUIObject("Sound", root->transform())->AddComponent<Slider>();
        r.music = CreateUIObject("Music", root->transform())->AddComponent<Slider>();
        r.quality = CreateUIObject("Quality", root->transform())->AddComponent<Dropdown>();
        r.shadowsRow = CreateUIObject("ShadowsRow", root->transform());
        r.banner = GameObject::Create("Banner");
        r.exit = ButtonObject("Exit", root->transform());
        r.resume = ButtonObject("Resume", root->transform());
        r.reset = ButtonObject("Reset", root->transform());
        // The fields are filled in after the component is added. That is early enough, because the
        // panel reads them in its start, at the end of its first frame.
        SettingsPanel* p = root->AddComponent<SettingsPanel>();
        p->mixer = r.mixer;
        p->Language = Row(r, "Language");
        p->Shadows = Row(r, "Shadows");
        p->CarControl = Row(r, "CarControl");
        p->MainSoundSlider = r.sound;
        p->MusicSlider = r.music;
        p->Quality = r.quality;
        p->ShadowsRow = r.shadowsRow;
        p->ExitButton = r.exit->GetComponent<Button>();
        p->ExitSettingsButton = r.resume->GetComponent<Button>();
        p->RestoreDefaultData = r.reset->GetComponent<Button>();
        p->BannerAdHolder = r.banner;
        Rig* rp = &r;
        p->HidePanel = [rp] { rp->calls.push_back("HidePanel"); };
        p->ShowBannerAd = [rp] { rp->calls.push_back("ShowBannerAd"); };
        r.panel = p;
    }

    // Loads the gameplay scene and waits until the panel has started. Settings a test wants to see
    // in the panel must be stored before this call.
    void OpenPanel() {
        Load("Gameplay");
        Step();  // the panel's start waits for the end of its first frame
        // Language, shadows and car control: three bound rows show that the panel's start has run.
        ASSERT_EQ(rig.boundWith.size(), 3u) << LogText();
        // Leaves the tests with only the calls that follow from their own actions.
        rig.calls.clear();
    }

    std::vector<std::string> OptionTexts() const {
        std::vector<std::string> out;
        for (const auto& o : rig.quality->options()) out.push_back(o.text);
        return out;
    }
    static float Mixer(AudioMixer* m, const std::string& name) {
        // No volume conversion gives this value, so it stands out if the parameter does not exist
        // and GetFloat leaves v alone.
        float v = 1234.0f;
        m->GetFloat(name, v);
        return v;
    }

    Rig rig;
    std::filesystem::path dataDir;
    // Static, so that the ShowLoading callback reaches it without holding the test object. It also
    // survives from one test to the next.
    static inline Orvan::VoidCallback loadingDone;
};

// The stored values differ from the defaults, so a panel that ignored the store would show
// something else.
TEST_F(SettingsPanelTest, StartShowsTheStoredSettings) {
    GameSettings::SetSelectedLanguage(Language::Arabic);
    GameSettings::SetMainVolume(0.3f);
    GameSettings::SetMusicVolume(0.6f);
    GameSettings::SetQuality(GameQuality::High);
    GameSettings::SetShadowsEnabled(true);
    GameSettings::SetCarController(CarControlType::Gyro);
    OpenPanel();
    EXPECT_EQ(rig.boundWith["Language"], 1);
    EXPECT_EQ(rig.boundWith["Shadows"], 0);  // option 0 is "on"
    // Row index and enumeration value agree here: Gyro is 1, between Buttons at 0 and Steering at
    // 2.
    EXPECT_EQ(rig.boundWith["CarControl"], 1);
    EXPECT_FLOAT_EQ(rig.sound->value(), 0.3f);
    EXPECT_FLOAT_EQ(rig.music->value(), 0.6f);
    EXPECT_EQ(rig.quality->value(), 2);
    EXPECT_EQ(OptionTexts(),
              (std::vector<std::string>{Translator::Get("Low"), Translator::Get("Mid"), Translator::Get("High")}));
    // Visible because the stored quality is High.
    EXPECT_TRUE(rig.shadowsRow->activeSelf());
    EXPECT_TRUE(rig.calls.empty()) << rig.calls.front();  // showing the values stores and logs nothing
}

TEST_F(SettingsPanelTest, SlidersStoreTheVolumesAndDriveTheMixer) {
    OpenPanel();
    rig.sound->SetValue(0.0f);
    EXPECT_EQ(Mixer(rig.mixer, "effectsVol"), -80.0f);
    // The fallback of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(PlayerPrefs::GetFloat("MainVolume", -1.0f), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("SfxVolume", -1.0f), 0.0f);
    rig.music->SetValue(0.5f);
    EXPECT_NEAR(Mixer(rig.mixer, "musicVol"), -6.0206f, 1e-3f);
    EXPECT_EQ(GameSettings::MusicVolume(), 0.5f);
    // Moving the music slider leaves the effects level where the first slider put it.
    EXPECT_EQ(Mixer(rig.mixer, "effectsVol"), -80.0f);
}

TEST_F(SettingsPanelTest, LanguageSwitchRelabelsTheQualityOptionsAtOnce) {
    OpenPanel();
    // Labels come from the translator: the preset with the id "Mid" is shown as "Medium".
    EXPECT_EQ(OptionTexts(), (std::vector<std::string>{"Low", "Medium", "High"}));
    // Option 1 is Arabic.
    rig.choose["Language"](1);
    EXPECT_EQ(GameSettings::SelectedLanguage(), Language::Arabic);
    const std::vector<std::string> arabic{Translator::Get("Low"), Translator::Get("Mid"), Translator::Get("High")};
    EXPECT_EQ(OptionTexts(), arabic);
    // A missing translation could return the key itself and still pass the comparison above; this
    // rules that out.
    EXPECT_NE(arabic[0], "Low");
    // The rebuilt dropdown is bound once: one choice, one event.
    rig.quality->SetValue(0);
    // The event carries the preset id "Low" although the option is labelled in Arabic, so reports
    // do not depend on the language. A handler bound twice would add a third entry.
    EXPECT_EQ(SdkEvents(), (std::vector<std::string>{"select_language_setting:selected_language=arabic",
                                                     "resolution_settings:selected_resolution=Low"}));
    EXPECT_TRUE(rig.calls.empty()) << rig.calls.front();  // SDK events bypass the analytics wrapper
}

// One choice in the dropdown has four effects: the stored value, the applied preset, the
// visibility of the shadows row and one SDK event.
TEST_F(SettingsPanelTest, QualityChoiceIsStoredAppliedAndShowsShadowsOnlyAtHigh) {
    Screen::SetSize(2400, 1080);
    OpenPanel();
    EXPECT_FALSE(rig.shadowsRow->activeSelf());  // Mid
    rig.quality->SetValue(2);
    EXPECT_EQ(GameSettings::Quality(), GameQuality::High);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_TRUE(rig.shadowsRow->activeSelf());
    rig.quality->SetValue(0);
    // 0.6 of the native 2400x1080, regardless of the High preset that was applied in between.
    EXPECT_EQ(Size(), "1440x648");
    EXPECT_FALSE(rig.shadowsRow->activeSelf());
    EXPECT_EQ(SdkEvents(), (std::vector<std::string>{"resolution_settings:selected_resolution=High",
                                                     "resolution_settings:selected_resolution=Low"}));
    EXPECT_TRUE(rig.calls.empty()) << rig.calls.front();
}

TEST_F(SettingsPanelTest, ShadowsToggleStoresLogsAndWaitsForTheNextApplication) {
    OpenPanel();
    std::vector<bool> heard;
    SettingsPanel::OnShadowChange().AddListener([&](bool on) { heard.push_back(on); });
    // Taken before the toggle, to show that the engine's shadow mode does not move with the
    // setting.
    const ShadowQuality before = QualitySettings::shadows();
    // Option 0 means on, while the stored value for on is 1, so row index and preference run in
    // opposite directions.
    rig.choose["Shadows"](0);
    EXPECT_TRUE(GameSettings::ShadowsEnabled());
    EXPECT_TRUE(Logged("Shadow is now True"));
    EXPECT_EQ(QualitySettings::shadows(), before);
    rig.choose["Shadows"](1);
    EXPECT_FALSE(GameSettings::ShadowsEnabled());
    EXPECT_TRUE(Logged("Shadow is now False"));
    // The event passes the new state as a bool, once per choice.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(SdkEvents(), (std::vector<std::string>{"shadows:selected_shadows_option=True",
                                                     "shadows:selected_shadows_option=False"}));
    EXPECT_TRUE(rig.calls.empty()) << rig.calls.front();
}

TEST_F(SettingsPanelTest, ControlChoiceIsStoredAndReachesTheCarControls) {
    OpenPanel();
    rig.choose["CarControl"](2);
    EXPECT_EQ(GameSettings::CarController(), CarControlType::Steering);
    // This link carries the new control type to the running car; the stored value alone would not
    // reach it.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"UpdateInputStyle"}));
    EXPECT_EQ(SdkEvents(), (std::vector<std::string>{"car_controls:car_controls_option=Steering"}));
}

TEST_F(SettingsPanelTest, ResetGoesBackToDefaultsForThisDevice) {
    struct Case {
        int memoryMb;
        GameQuality quality;
        bool shadowsRow;
    };
    // Reset has limits of its own: High needs 4096 here, while the first start gives High from
    // 3072. A device with 3500 would start at High and come back at Mid after a reset.
    for (const Case c : {Case{4096, GameQuality::High, true}, Case{4095, GameQuality::Mid, false},
                         Case{2049, GameQuality::Mid, false}, Case{2048, GameQuality::Low, false}}) {
        // Assigned in place, so the callbacks made in SetUp keep a valid address. It also drops
        // pointers into the previous engine run and empties boundWith, which OpenPanel checks.
        rig = Rig{};
        Engine::Shutdown();
        Engine::Init(MakeConfig());
        // The new run starts with an empty store, so the flag has to be set again before the scene
        // loads.
        PlayerPrefs::SetInt("QualityInit", 1);
        GameSettings::SetMainVolume(0.7f);
        GameSettings::SetMusicVolume(0.4f);
        GameSettings::SetCarController(CarControlType::Gyro);
        // Set before the reset is pressed, because that is where the device's quality is chosen
        // again.
        Application::SetSystemMemorySize(c.memoryMb);
        OpenPanel();
        ASSERT_TRUE(UI::Press(rig.reset)) << LogText();
        EXPECT_EQ(GameSettings::MainVolume(), 0.0f);  // half of each slider's minimum
        EXPECT_EQ(GameSettings::MusicVolume(), 0.0f);
        // The reset also drives the mixer: volume 0 lands on the floor of -80.
        EXPECT_EQ(Mixer(rig.mixer, "effectsVol"), -80.0f);
        EXPECT_EQ(GameSettings::Quality(), c.quality) << c.memoryMb;
        EXPECT_EQ(rig.quality->value(), static_cast<int>(c.quality));
        EXPECT_EQ(rig.shadowsRow->activeSelf(), c.shadowsRow) << c.memoryMb;
        EXPECT_EQ(GameSettings::CarController(), CarControlType::Buttons);
        // The row is bound a second time, so that it shows Buttons again.
        EXPECT_EQ(rig.boundWith["CarControl"], 0);
        // The expected order: the controls are updated first, then the data is saved, then the
        // button event is logged.
        EXPECT_EQ(rig.calls, (std::vector<std::string>{"UpdateInputStyle", "SaveData", "bttn_reset_setting"}));
    }
}

TEST_F(SettingsPanelTest, ResumeHidesThePanelAndRestartsTime) {
    OpenPanel();
    // The state a paused game is in; without it the check for 1 would prove nothing.
    Time::SetTimeScale(0.0f);
    ASSERT_TRUE(UI::Press(rig.resume));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The panel is hidden before the event is logged, and the banner comes back last.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"HidePanel", "bttn_resume_settings", "ShowBannerAd"}));
}

TEST_F(SettingsPanelTest, ExitLeavesTheMapBehindTheCurtainWithBackRefused) {
    OpenPanel();
    Time::SetTimeScale(0.0f);
    // The callback is static and may still hold one from an earlier test.
    loadingDone = nullptr;
    // A Ref turns false once its object is destroyed; the plain pointer in the rig could not tell.
    Ref<GameObject> banner(rig.banner);
    ASSERT_TRUE(UI::Press(rig.exit));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // The advertisement and the leaving of the room come first and the curtain last, since the
    // scene change continues from the curtain's callback.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"Interstitial interstitial 0 in_game_exit_bttn", "LeaveRoom",
                                                   "bttn_home_settings", "ShowLoading ad=1"}));
    // The banner is gone after the next frame, so its check follows a step.
    Step();
    EXPECT_FALSE(banner);
    ASSERT_TRUE(loadingDone);
    rig.calls.clear();

    loadingDone();  // the curtain is up
    int frames = 0;
    bool refusedWhileLoading = false;
    // The limit of 30 frames turns a load that does not finish into a failed check instead of an
    // endless loop.
    while (SceneManager::GetActiveScene().name() != "MainMenu" && frames < 30) {
        Step();
        ++frames;
        // The name is checked again after the step, so a refusal counts only while the old scene
        // is still active.
        if (SceneManager::GetActiveScene().name() != "MainMenu" && !Orvan::BackManager::CanBack())
            refusedWhileLoading = true;
    }
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu") << LogText();
    EXPECT_TRUE(refusedWhileLoading);
    // std::to_string prints six decimals, hence the form of the number. One progress report is
    // expected for the whole load.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"Loading 1.000000"}));
}

TEST_F(SettingsPanelTest, ExitWithoutTheCurtainStillLoadsTheGarage) {
    OpenPanel();
    // Empties the callbacks. The panel has to skip those that are not set and load the garage
    // itself, since there is no curtain to call it back.
    SettingsPanel::links() = {};
    ASSERT_TRUE(UI::Press(rig.exit));
    for (int i = 0; i < 30 && SceneManager::GetActiveScene().name() != "MainMenu"; ++i) Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "MainMenu");
}

TEST_F(SettingsPanelTest, LoadingAnUnknownSceneLeavesThePanelUsable) {
    OpenPanel();
    // Called directly with a name that was not registered. The failed load must give the back
    // action free again, or the player would be stuck in the panel.
    rig.panel->LoadScene("NoSuchScene");
    Step(5);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Gameplay");
    EXPECT_TRUE(Orvan::BackManager::CanBack());
    EXPECT_TRUE(rig.calls.empty());
}

TEST_F(SettingsTest, MenuSoundsApplyVolumesAndPlayOnTheirSource) {
    GameSettings::SetMainVolume(0.5f);
    GameSettings::SetMusicVolume(0.0f);
    AudioMixer* mixer = AudioMixer::Create("MenuMixer");
    AudioMixerGroup* effects = mixer->AddGroup("SoundEffects");
    mixer->ExposeParameter("effectsVol", 0.0f, effects);
    mixer->ExposeParameter("musicVol");
    // One second of mono sound, long enough to be still playing when the checks run.
    std::shared_ptr<AudioClip> menuIn = AudioClip::Create("in", 44100, 1, 44100);
    std::shared_ptr<AudioClip> discard = AudioClip::Create("discard", 44100, 1, 44100);
    std::shared_ptr<AudioClip> fail = AudioClip::Create("fail", 44100, 1, 44100);

    GameObject* go = GameObject::Create("Sounds");
    // Kept inactive while the mixer and clips are assigned, so the component wakes up with its
    // fields complete.
    go->SetActive(false);
    auto* sounds = go->AddComponent<MainMenuSounds>();
    sounds->mixer = mixer;
    // The component holds plain pointers; the shared pointers above keep the clips alive for the
    // whole test.
    sounds->clpMenuIn = menuIn.get();
    sounds->clpDiscardChanges = discard.get();
    sounds->clpCarBuyFail = fail.get();
    go->SetActive(true);
    float v = 0;
    ASSERT_TRUE(mixer->GetFloat("effectsVol", v));
    EXPECT_NEAR(v, -6.0206f, 1e-3f);
    ASSERT_TRUE(mixer->GetFloat("musicVol", v));
    // Volume 0 is stored as it is and turned into the floor value on the mixer.
    EXPECT_EQ(v, -80.0f);
    Step();

    AudioSource* a = sounds->firstSource();
    AudioSource* b = sounds->secondSource();
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(a->outputAudioMixerGroup(), effects);
    EXPECT_FALSE(a->playOnAwake() || b->playOnAwake() || a->isPlaying() || b->isPlaying());
    // The two sounds go to different sources, so the second does not cut off the first.
    sounds->PlayMenuInSound();
    sounds->PlayCarBuyFail();
    EXPECT_EQ(a->clip(), menuIn.get());
    EXPECT_EQ(b->clip(), fail.get());
    sounds->PlayDiscardChanges();  // replaces what the first source played
    EXPECT_EQ(a->clip(), discard.get());
    EXPECT_TRUE(a->isPlaying() && b->isPlaying());
    sounds->PlayWheelSaveSounds();  // no clip set: the second source falls silent
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(SettingsTest, ResolutionProbeStepsTheFactorAndWrapsBelow035) {
    Screen::SetSize(2400, 1080);
    GameObject* go = GameObject::Create("Probe");
    // Inactive until both texts are set, for the same reason as the sounds above.
    go->SetActive(false);
    auto* probe = go->AddComponent<ResolutionController>();
    probe->txtResolution = CreateUIObject("Res")->AddComponent<Text>();
    probe->txtQuality = CreateUIObject("Q")->AddComponent<Text>();
    go->SetActive(true);
    QualitySettings::SetQualityLevel(2);
    // After 1.4 seconds the text is still empty and after 1.6 it is filled, so the first display
    // falls between the two.
    StepSeconds(1.4f);
    EXPECT_EQ(probe->txtResolution->text(), "");
    StepSeconds(0.2f);
    EXPECT_EQ(probe->txtResolution->text(), "2400 x 1080 _Fac: 1");
    EXPECT_EQ(probe->txtQuality->text(), "Quality level => 2");

    probe->ChangeResution();
    // Each call lowers the factor by 0.05: 2400 * 0.95 = 2280 and 1080 * 0.95 = 1026.
    EXPECT_EQ(probe->txtResolution->text(), "2280 x 1026 _Fac: 0.95");
    EXPECT_EQ(Size(), "2280x1026");
    // Thirteen calls with the one above: 1 - 13 * 0.05 = 0.35, which gives 840 x 378. That is the
    // lowest factor still shown.
    for (int i = 0; i < 12; ++i) probe->ChangeResution();
    EXPECT_EQ(probe->txtResolution->text(), "840 x 378 _Fac: 0.35");
    // The next step would be 0.30, so the factor returns to 1 and the native size comes back.
    probe->ChangeResution();
    EXPECT_EQ(probe->txtResolution->text(), "2400 x 1080 _Fac: 1");
    EXPECT_EQ(Size(), "2400x1080");

    probe->IncreaseQuality();
    EXPECT_EQ(probe->txtQuality->text(), "Quality level => 3");
    // From 3 back to 2, then to 1, so both directions move by one level.
    probe->DecreaseQuality();
    probe->DecreaseQuality();
    EXPECT_EQ(probe->txtQuality->text(), "Quality level => 1");
}

}  // namespace
