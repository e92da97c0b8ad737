#pragma once
// Launches of the game in a test: a fresh data folder with a real prefs file (so a second launch reads
// what the first stored), the game's scenes registered, the delivery stand-in reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/BackManager.h"
#include "engine/object/Application.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "platform/services/AssetPackDelivery.h"
#include "profile/PlayerDataManager.h"
#include "scenes/GameScenes.h"
#include "scenes/LoadingScreen.h"
#include "support/EngineFixture.h"

namespace launch {

inline constexpr const char* kLanguageGroup = "SplashScreen/LanguageSelection";
inline constexpr const char* kArabicButton = "SplashScreen/LanguageSelection/ArabicBttn";
inline constexpr const char* kEnglishButton = "SplashScreen/LanguageSelection/EnglishBttn";
inline constexpr const char* kErrorPanel = "LoadingScreen/Curtain/ErrorPanel";
inline constexpr const char* kRetryButton = "LoadingScreen/Curtain/ErrorPanel/RetryBttn";

inline bool Loaded(const char* scene) { return SceneManager::GetSceneByName(scene).isLoaded(); }

// The garage is the player's: its set is in, the curtain is up and the back key is free.
inline bool GarageUp() {
    return Loaded(GameScenes::GarageBaked) && !LoadingScreen::IsOpen() && Orvan::BackManager::CanBack();
}

inline bool LanguageGroupShown() {
    GameObject* group = UI::Find(kLanguageGroup);
    return group && group->activeInHierarchy();
}

// The loading counter's text now ("" without a curtain).
inline std::string CounterText() {
    LoadingScreen* screen = LoadingScreen::Instance();
    return screen && screen->txtLoadingPercentage ? screen->txtLoadingPercentage->text() : std::string();
}

}  // namespace launch

class LaunchFixture : public EngineFixture {
protected:
    EngineConfig MakeConfig() const override {
        EngineConfig c = EngineFixture::MakeConfig();
        c.inMemoryPrefs = false;
        c.dataDir = dataDir.string();
        return c;
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("brimor-scenes-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        AssetPackDelivery::Reset();
        PlayerDataManager::ResetState();
        RegisterGameScenes();
        EngineFixture::SetUp();
    }

    void TearDown() override {
        EngineFixture::TearDown();
        PlayerDataManager::ResetState();
        AssetPackDelivery::Reset();
        Application::SetPersistentDataPath("");
        std::filesystem::remove_all(dataDir);
    }

    void Launch() {
        launchFrame = Time::frameCount();
        launchTime = Time::unscaledTime();
        Engine::StartWith();
    }

    // Ends this run and starts a new engine run on the same data folder (nothing loaded yet).
    void Reopen() {
        Engine::Shutdown();
        PlayerDataManager::ResetState();
        Engine::Init(MakeConfig());
        Time::SetTimeScale(1.0f);
    }
    // The player closing the game and opening it again.
    void Relaunch() {
        Reopen();
        Launch();
    }

    // Steps one frame at a time until `done` (true) or `maxSeconds` of game time have passed (false);
    // `eachFrame` sees every frame.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds,
                   const std::function<void()>& eachFrame = nullptr) {
        const float end = Time::unscaledTime() + maxSeconds;
        while (Time::unscaledTime() < end) {
            if (done()) return true;
            Step();
            if (eachFrame) eachFrame();
        }
        return done();
    }

    int FramesSinceLaunch() const { return Time::frameCount() - launchFrame; }
    float SecondsSinceLaunch() const { return Time::unscaledTime() - launchTime; }

    std::filesystem::path dataDir;
    int launchFrame = 0;
    float launchTime = 0.0f;
};
