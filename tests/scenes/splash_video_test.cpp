// The intro video: when it can be skipped, that it reports its end, and what it loads next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/assets/PlayerPrefs.h"
#include "engine/input/ScriptedInput.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "scenes/SplashVideoPlayer.h"
#include "support/EngineFixture.h"

namespace fs = std::filesystem;
using Orvan::SplashVideoPlayer;

class SplashVideoTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // One folder per test process: ctest runs these tests in parallel.
        folder = fs::temp_directory_path() / ("brimor-splash-video-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        // The file only has to exist. How long the movie runs comes from SetLength below, here 2
        // s.
        std::ofstream(folder / "intro.mp4") << "not really a video";
        FullScreenMovie::SetFolder(folder.string());
        FullScreenMovie::SetLength(2.0f);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // Folder and length are static settings of the movie player, so they are put back for
        // later tests.
        FullScreenMovie::SetFolder("");
        FullScreenMovie::SetLength(3.0f);
        fs::remove_all(folder);
    }
    // Adding the component to an inactive object lets the fields be filled in before it starts.
    // FinishedPlaying is a static list, so each call adds one more handler, and a test that calls
    // Make again must clear the list first.
    SplashVideoPlayer* Make(bool skipOnClick, bool skipAfterFirstRun) {
        GameObject* go = GameObject::Create("Video");
        go->SetActive(false);  // scene data first, then creation
        auto* player = go->AddComponent<SplashVideoPlayer>();
        player->VideoName = "intro.mp4";
        player->SkipOnClick = skipOnClick;
        player->SkipAfterFirstRun = skipAfterFirstRun;
        SplashVideoPlayer::FinishedPlaying().push_back([this] { ++finished; });
        go->SetActive(true);
        return player;
    }
    // Taps during the video; true when the video ended well before its length.
    bool TapCutsItShort() {
        // The check comes 0.7 s into a 2 s video, so an end seen by then can only be the tap's
        // doing.
        StepSeconds(0.5f);
        ScriptedInput::Tap(Vector2(100, 100));
        StepSeconds(0.2f);
        return finished == 1;
    }

    fs::path folder;
    int finished = 0;
};

TEST_F(SplashVideoTest, SkipRulesFollowTheSwitchesAndWhetherItHasStartedBefore) {
    struct Case {
        bool skipOnClick, skipAfterFirstRun, startedBefore, skippable;
    };
    const Case cases[] = {
        {false, true, false, false},  // the very first start plays to the end
        {false, true, true, true},    // every later start can be skipped
        {true, false, false, true},
        {false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skipOnClick << c.skipAfterFirstRun << c.startedBefore);
        // Starting a player writes this key, so every case has to set up its own starting state.
        PlayerPrefs::DeleteKey(SplashVideoPlayer::kStartedKey);
        if (c.startedBefore) PlayerPrefs::SetInt(SplashVideoPlayer::kStartedKey, 1);
        SplashVideoPlayer::FinishedPlaying().clear();
        finished = 0;
        SplashVideoPlayer* player = Make(c.skipOnClick, c.skipAfterFirstRun);
        // The key already reads 1 after Make, yet the first case must still be unskippable: the
        // answer rests on what was stored before this start.
        EXPECT_EQ(player->CanBeSkipped(), c.skippable);
        EXPECT_EQ(PlayerPrefs::GetInt(SplashVideoPlayer::kStartedKey, 0), 1);
        EXPECT_EQ(TapCutsItShort(), c.skippable);
        // This brings the time to 2.7 s, past the full length. An unskipped video has ended by
        // now, and a skipped one must not report its end again.
        StepSeconds(2.0f);
        EXPECT_EQ(finished, 1) << "raised once, at the end";
        // The step lets the old player go before the next case makes another.
        Object::Destroy(player->gameObject());
        Step();
    }
}

TEST_F(SplashVideoTest, ACustomSceneLoadsWhenTheVideoEnds) {
    SceneManager::RegisterScene("SplashVideoTest-Next", [](Scene) { GameObject::Create("Next"); });
    GameObject* go = GameObject::Create("Video");
    go->SetActive(false);
    auto* player = go->AddComponent<SplashVideoPlayer>();
    player->VideoName = "intro.mp4";
    player->LoadCustomScene = true;
    player->CustomSceneName = "SplashVideoTest-Next";
    go->SetActive(true);
    // The two checks fall at 1.5 s and 2.5 s, on either side of the 2 s length.
    StepSeconds(1.5f);
    EXPECT_NE(SceneManager::GetActiveScene().name(), "SplashVideoTest-Next");
    StepSeconds(1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "SplashVideoTest-Next");
}

TEST_F(SplashVideoTest, AMissingVideoEndsAtOnceWithAnErrorLine) {
    GameObject* go = GameObject::Create("Video");
    go->SetActive(false);
    // VideoName keeps its default, for which the test folder holds no file. The end must still be
    // reported, or whatever waits for the video would hang.
    auto* player = go->AddComponent<SplashVideoPlayer>();  // the placeholder file name
    SplashVideoPlayer::FinishedPlaying().push_back([this] { ++finished; });
    go->SetActive(true);
    Step();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Logged("[FullScreenMovie] No video file " + (folder / player->VideoName).string()));
}
