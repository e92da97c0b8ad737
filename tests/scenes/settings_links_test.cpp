// The settings panel reaches the profile, the curtain and analytics through the links the game's scenes
// install.
#include <gtest/gtest.h>

#include "data/SettingsPanel.h"
#include "engine/assets/PlayerPrefs.h"
#include "launch_fixture.h"
#include "profile/PlayerDataManager.h"

namespace {

class SettingsLinksTest : public LaunchFixture {};

TEST_F(SettingsLinksTest, RegisteringTheScenesWiresTheSettingsPanel) {
    RegisterGameScenes();
    auto& links = SettingsPanel::links();
    ASSERT_TRUE(links.LogEvent);
    ASSERT_TRUE(links.LogEventWithParameter);
    ASSERT_TRUE(links.ShowLoading);
    ASSERT_TRUE(links.SetLoadingPercentage);
    ASSERT_TRUE(links.SaveData);

    PlayerDataManager::ResetState();
    PlayerDataManager::LoadData();
    PlayerPrefs::DeleteKey("PPR");
    links.SaveData();  // the panel's save reaches the stored profile
    EXPECT_TRUE(PlayerPrefs::HasKey("PPR"));

    bool done = false;
    links.ShowLoading([&] { done = true; }, false);  // no curtain in this scene: called back at once
    EXPECT_TRUE(done);
}

}  // namespace
