// The service ids of the build: read from the content's build settings, defaults with a line otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "services/AnalyticsInit.h"
#include "services/ServicesBuildSettings.h"
#include "services_fixture.h"

namespace {

// Runs ServicesBuildSettings::Load against content folders written on the spot and compares both
// the ids it returns and the exact lines it logs. UseContent points the content root into the
// test's dataDir and takes BRIMOR_CONTENT_DIR out of the environment; TearDown restores the
// variable before the base fixture deletes dataDir. The last test leaves UseContent out, so it
// reads the content the run itself is set up with and follows the analytics id through
// AnalyticsInit to the SDK.
class BuildSettingsTest : public ServicesTest {
protected:
    void TearDown() override {
        Resources::SetContentRoot("");
        // Environment changes last for the whole process and would reach later tests. savedEnv is
        // filled only if UseContent found the variable set, so one that was unset stays unset.
        if (savedEnv) setenv("BRIMOR_CONTENT_DIR", savedEnv->c_str(), 1);
        ServicesTest::TearDown();
    }
    // Points the content root at a folder of the test's own; `json` is the settings file, none when null.
    std::string UseContent(const char* json) {
        // Copied before unsetenv, as the pointer from getenv need not stay valid once the
        // environment changes. Later calls find the variable gone and keep the first copy.
        if (!savedEnv)
            if (const char* env = std::getenv("BRIMOR_CONTENT_DIR")) savedEnv = env;
        unsetenv("BRIMOR_CONTENT_DIR");
        const auto root = dataDir / "content";
        // Wiped on each call, so the file of one case cannot be read by the next.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Settings");
        Resources::SetContentRoot(root.string());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Load looks for it.
        if (json) std::ofstream(root / "Settings" / "build-settings.json") << json;
        return (root / "Settings" / "build-settings.json").string();
    }
    std::optional<std::string> savedEnv;
};

TEST_F(BuildSettingsTest, ReadsTheServicesSectionAndFallsBackLineByLine) {
    const std::string analyticsDefault = ServicesBuildSettings::DefaultAnalyticsAppId;
    const std::string pushDefault = ServicesBuildSettings::DefaultPushAppId;
    const std::string both = "; using the default analytics and push application ids";
    const std::string badAnalytics =
        "[ServicesBuildSettings] \"Services.AnalyticsAppId\" is missing or empty; using the default analytics application id";
    const std::string badPush =
        "[ServicesBuildSettings] \"Services.PushAppId\" is not a lower-case UUID; using the default push application id";
    struct Case {
        const char* json;  // null: no file
        std::string analytics, push;
        std::vector<std::string> lines;  // with {file} for the file's path
    };
    // The first three cases fail before any id can be read, so one line covers both defaults. From
    // the fourth on each id is judged by itself: the fifth keeps its push id although the
    // analytics id is missing.
    const Case cases[] = {
        {nullptr, analyticsDefault, pushDefault, {"[ServicesBuildSettings] {file} not found" + both}},
        {"{\"Services\": {",
         analyticsDefault,
         pushDefault,
         {"[ServicesBuildSettings] {file} is not valid JSON" + both}},
        {R"({"SaveCipher": {"IV": "x"}})",
         analyticsDefault,
         pushDefault,
         {"[ServicesBuildSettings] {file} has no \"Services\" section" + both}},
        {R"({"Services": {"AnalyticsAppId": "", "PushAppId": "0123ABCD-0000-4000-8000-00000000BEEF"}})",
         analyticsDefault,
         pushDefault,
         {badAnalytics, badPush}},
        {R"({"Services": {"PushAppId": "0123abcd-0000-4000-8000-00000000beef"}})",
         analyticsDefault,
         "0123abcd-0000-4000-8000-00000000beef",
         {badAnalytics}},
        {R"({"SaveCipher": {}, "Services": {"AnalyticsAppId": "1:9:ios:9", "PushAppId": "0123abcd-0000-4000-8000-00000000beef"}})",
         "1:9:ios:9",
         "0123abcd-0000-4000-8000-00000000beef",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json ? c.json : "(no file)");
        const std::string file = UseContent(c.json);
        log->Clear();
        const ServicesBuildSettings s = ServicesBuildSettings::Load();
        EXPECT_EQ(s.AnalyticsAppId, c.analytics);
        EXPECT_EQ(s.PushAppId, c.push);
        std::vector<std::string> expected;
        for (std::string l : c.lines) {
            if (auto at = l.find("{file}"); at != std::string::npos) l.replace(at, 6, file);
            expected.push_back(l);
        }
        // Compares the whole list, so a surplus line or a changed order fails too.
        EXPECT_EQ(log->Lines(), expected);
    }
}

TEST_F(BuildSettingsTest, TheShippedSettingsConfigureTheAnalyticsSdk) {
    const ServicesBuildSettings s = ServicesBuildSettings::Load();
    EXPECT_EQ(s.AnalyticsAppId, "1:482915736204:android:5c1e9a7f3b2d4e60");
    EXPECT_EQ(s.PushAppId, "6f1d2c3b-4a59-4e87-9b0c-d1e2f3a4b5c6");
    // No frame is stepped before the check, so the id must reach the SDK while the component is
    // being added.
    GameObject::Create("Analytics")->AddComponent<AnalyticsInit>();
    EXPECT_EQ(AnalyticsSdk::AppId(), "1:482915736204:android:5c1e9a7f3b2d4e60");
    EXPECT_TRUE(log->Lines().empty()) << LogText();
}

}  // namespace
