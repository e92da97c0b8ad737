// The settings panel reaches the profile, the curtain and the analytics wrapper through the links the
// game's scenes install; its settings events go to the analytics SDK itself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/SettingsPanel.h"
#include "engine/assets/PlayerPrefs.h"
#include "launch_fixture.h"
#include "platform/services/AnalyticsSdk.h"
#include "profile/PlayerDataManager.h"
#include "services/AnalyticsMan.h"
#include "support/AnalyticsEventsFile.h"

namespace {

class SettingsLinksTest : public LaunchFixture {};

TEST_F(SettingsLinksTest, RegisteringTheScenesWiresTheSettingsPanel) {
    RegisterGameScenes();
    auto& links = SettingsPanel::links();
    ASSERT_TRUE(links.LogEvent);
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

TEST_F(SettingsLinksTest, SettingsEventsReachTheSdkBeforeAnalyticsIsReady) {
    AnalyticsSdk::Reset();
    std::map<std::string, std::function<void(int)>> choose;
    auto row = [&choose](const std::string& name) {
        return SettingsPanel::OptionRow{
            [&choose, name](int, std::function<void(int)> onChange) { choose[name] = std::move(onChange); }};
    };
    GameObject* root = CreateUIObject("Settings");
    auto* quality = CreateUIObject("Quality", root->transform())->AddComponent<Dropdown>();
    auto* panel = root->AddComponent<SettingsPanel>();
    panel->Language = row("Language");
    panel->Shadows = row("Shadows");
    panel->CarControl = row("CarControl");
    panel->Quality = quality;
    Step();  // the panel binds its rows at the end of its first frame
    ASSERT_EQ(choose.size(), 3u) << LogText();

    // Nothing has answered the readiness check: the wrapper would drop every one of these.
    ASSERT_FALSE(AnalyticsMan::IsReady());
    choose["Language"](0);
    choose["Shadows"](1);
    choose["CarControl"](1);
    quality->SetValue(2);
    const std::vector<std::string> events = ReadAnalyticsEvents(AnalyticsSdk::EventsFilePath());
    EXPECT_EQ(events, (std::vector<std::string>{
                          "select_language_setting:selected_language=english", "shadows:selected_shadows_option=False",
                          "car_controls:car_controls_option=Gyro", "resolution_settings:selected_resolution=High"}));
    AnalyticsSdk::Reset();
}

}  // namespace
