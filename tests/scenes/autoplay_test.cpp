// The scripted player of headless runs: what it prints, and its exit code when it reaches the garage,
// when the content never arrives and when the run ends first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/PlayerPrefs.h"
#include "launch_fixture.h"
#include "scenes/Autoplay.h"

namespace {

// With a start position of 0, rfind can match only at the very beginning, so this tests a prefix
// without searching the rest of the line.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Each expected prefix matches a later line than the one before.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
    size_t at = 0;
    for (const std::string& prefix : prefixes) {
        while (at < lines.size() && !StartsWith(lines[at], prefix)) ++at;
        // A miss leaves `at` at the end of the lines, so every prefix after it is reported too;
        // the first message names the real gap.
        EXPECT_LT(at, lines.size()) << "missing, or out of order: " << prefix;
        // Stepping past the matched line makes a prefix that is listed twice need two separate
        // lines, as the two "loading " entries of the first launch do.
        if (at < lines.size()) ++at;
    }
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (StartsWith(l, prefix)) return true;
    return false;
}

}  // namespace

class AutoplayTest : public LaunchFixture {
protected:
    // The ASSERT leaves only this helper, so a test goes on with its own checks after a run that
    // never quit. The request is cleared because it would otherwise still be set when the next
    // launch is stepped.
    void PlayUntilQuit(float seconds) {
        StepUntil(Engine::QuitRequested, seconds);
        ASSERT_TRUE(Engine::QuitRequested());
        Engine::ClearQuitRequest();
    }
};

TEST_F(AutoplayTest, PlaysAFirstLaunchThenASecondOneToTheGarageAndExitsWithSuccess) {
    ::testing::internal::CaptureStdout();
    // Enabled before Launch, since the line about the kind of launch is already part of the
    // expected output.
    Autoplay::Enable();
    Launch();
    PlayUntilQuit(30.0f);
    // The capture ends before the first check, so that failure messages are not swallowed with the
    // player's output.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> first = Autoplay::Lines();
    EXPECT_EQ(Autoplay::ExitCode(), 0);
    ExpectInOrder(first,
                  {"[autoplay] launch: first", "[autoplay] profile loaded (ReadFromStorage false, NewlyCreated true)",
                   "[autoplay] language group shown", "[autoplay] chose Arabic",
                   "[autoplay] stored First-Run 0, SelectedLanguage 1", "[autoplay] loading ", "[autoplay] loading ",
                   "[autoplay] loading 100%", "[autoplay] MainMenu active after ", "[autoplay] garage up after ",
                   "[autoplay] done"});
    // The comparison is exact: anything else written to stdout during the run fails it, not only a
    // missing line.
    std::string joined;
    for (const std::string& l : first) joined += l + "\n";
    EXPECT_EQ(printed, joined) << "one plain line per step on stdout";
    EXPECT_GT(Autoplay::FramesToMainMenu(), 0);

    // The second launch runs on what the first one stored, which is why it reports First-Run 0 and
    // a profile read from storage. The player is enabled again for it.
    Reopen();
    ::testing::internal::CaptureStdout();
    Autoplay::Enable();
    Launch();
    PlayUntilQuit(30.0f);
    ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> second = Autoplay::Lines();
    EXPECT_EQ(Autoplay::ExitCode(), 0);
    ExpectInOrder(second, {"[autoplay] launch: later (First-Run 0)",
                           "[autoplay] profile loaded (ReadFromStorage true, NewlyCreated false)",
                           "[autoplay] no language group (language already chosen)", "[autoplay] loading 100%",
                           "[autoplay] MainMenu active after ", "[autoplay] done"});
    EXPECT_FALSE(AnyStartsWith(second, "[autoplay] language group shown"));
    EXPECT_LT(Autoplay::FramesToMainMenu(), 200);
}

TEST_F(AutoplayTest, RetriesUndeliveredContentFiveTimesThenGivesUp) {
    // A stored First-Run skips the language question. No language is stored, so the failure text
    // is expected in English.
    PlayerPrefs::SetInt("First-Run", 0);
    // Far more failures than one first try and five retries can use up, so no retry succeeds
    // because the supply ran out.
    AssetPackDelivery::FailNextRetrievals(1000);
    ::testing::internal::CaptureStdout();
    Autoplay::Enable();
    Launch();
    PlayUntilQuit(20.0f);
    ::testing::internal::GetCapturedStdout();
    const std::vector<std::string> lines = Autoplay::Lines();
    EXPECT_EQ(Autoplay::ExitCode(), 1);
    // Only the first and the fifth retry are named; ExpectInOrder passes over the lines between
    // them.
    ExpectInOrder(lines, {"[autoplay] content could not be delivered: \"The game content could not be loaded.",
                          "[autoplay] pressed Retry (1)",
                          "[autoplay] content could not be delivered: ", "[autoplay] pressed Retry (5)",
                          "[autoplay] FAILED: the content could not be delivered after 5 retries (last step: "});
}

TEST_F(AutoplayTest, GivesUpAfterItsTimeWithAFailure) {
    ::testing::internal::CaptureStdout();
    // Two seconds end while the language group is still the last step reached. The 5 s given to
    // PlayUntilQuit leave room for the player to quit by itself.
    Autoplay::Enable(2.0f);
    Launch();
    PlayUntilQuit(5.0f);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Autoplay::ExitCode(), 1);
    ASSERT_FALSE(Autoplay::Lines().empty());
    EXPECT_EQ(Autoplay::Lines().back(),
              "[autoplay] FAILED: the garage was not up after 2 s (last step: language group shown)");
}

TEST_F(AutoplayTest, RunEndingBeforeTheGarageIsAFailure) {
    ::testing::internal::CaptureStdout();
    Autoplay::Enable();
    Launch();
    // Thirty frames are too few to reach the garage, so the run is cut off halfway.
    Step(30);
    Reopen();  // the run ends here
    ::testing::internal::GetCapturedStdout();
    // Read after Reopen, because the failure is reported only once the run has ended.
    EXPECT_EQ(Autoplay::ExitCode(), 1);
    ASSERT_FALSE(Autoplay::Lines().empty());
    EXPECT_TRUE(StartsWith(Autoplay::Lines().back(), "[autoplay] FAILED: the run ended before the garage was up"));
}
