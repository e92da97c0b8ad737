// The analytics start-up and wrapper: readiness flags, dropped events, the events file, triggers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/input/TouchButton.h"
#include "engine/input/TouchControls.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "services/AnalyticsEventTrigger.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsInit.h"
#include "services/AnalyticsMan.h"
#include "services_fixture.h"

namespace {

// Compared by count as well as presence, since each successful check is expected to log it once.
const char* kAvailableLine = "[AnalyticsInit] AnalyticsSdk dependency status: Available";

class AnalyticsTest : public ServicesTest {
protected:
    // Each call makes a new object with its own component, so calling it twice starts a second
    // check beside the first object.
    AnalyticsInit* StartAnalytics() { return GameObject::Create("Analytics")->AddComponent<AnalyticsInit>(); }
    // Returns void because ASSERT_TRUE needs it. A failure ends this helper, but the calling test
    // still runs on.
    void StartReady() {
        StartAnalytics();
        AnswerReadiness();
        ASSERT_TRUE(AnalyticsMan::IsReady()) << LogText();
    }
};

// Follows one check from start to answer and logs before, during and after it, once through the
// wrapper and once straight to the SDK while the check is open.
TEST_F(AnalyticsTest, EventsBeforeTheAnswerAreDroppedAndTheSdkGetsTheRest) {
    // Set before the start-up object exists, because its check begins as soon as it is added:
    // IsChecking is already true two lines on.
    AnalyticsSdk::SetCheckDelay(1.0f);
    StartAnalytics();
    EXPECT_TRUE(AnalyticsInit::IsChecking);
    EXPECT_FALSE(AnalyticsInit::IsAvailable);

    AnalyticsMan::LogEvent(AnalyticsEvents::BttnPlay);
    // Direct SDK events are not held back by the flags.
    AnalyticsSdk::LogEvent(AnalyticsEvents::BtnSelectLanguageFirstOpen, AnalyticsEvents::Param::SelectedLanguage,
                           "arabic");
    // 0.9 s is short of the 1.0 s delay, so even after waiting for the answering thread the check
    // must still be pending.
    StepSeconds(0.9f);
    AnalyticsSdk::WaitForAnswers();
    EXPECT_EQ(AnalyticsSdk::PendingChecks(), 1);
    EXPECT_TRUE(AnalyticsInit::IsChecking);
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnOffline, AnalyticsEvents::Param::Placement, "garage");

    // 0.9 + 0.1 s reaches the delay, and the extra step takes the time past it even if the summed
    // frame times round low.
    StepSeconds(0.1f);
    Step();
    AnalyticsSdk::WaitForAnswers();
    EXPECT_FALSE(AnalyticsInit::IsChecking);
    EXPECT_TRUE(AnalyticsInit::IsAvailable);
    EXPECT_TRUE(AnalyticsSdk::IsAnalyticsCollectionEnabled());
    // Gives the log line one more frame to appear before it is counted.
    Step();
    EXPECT_EQ(LoggedCount(kAvailableLine), 1) << LogText();

    // Three wrapper events were tried but only this one is written. Its timestamp ends in 001,
    // right after the direct SDK event's 000, so the dropped ones used up no timestamp.
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnOnline);
    // Nothing dropped earlier comes back later: no queue.
    EXPECT_EQ(
        EventLines(),
        (std::vector<std::string>{
            R"({"name":"btn_select_language_firstopen","parameters":[{"name":"selected_language","value":"arabic"}],"timestamp":1700000000000})",
            R"({"name":"bttn_online","parameters":[],"timestamp":1700000000001})",
        }));
}

// Calls the SDK without the start-up component, to check when the callback comes, on which thread
// and with which status.
TEST_F(AnalyticsTest, TheAnswerComesFromAnotherThreadAfterTheDelay) {
    AnalyticsSdk::SetCheckDelay(0.25f);
    std::vector<DependencyStatus> answers;  // written by the SDK's thread, read after joining it
    std::thread::id answeredOn;
    // The callback keeps references to the two locals above, so every check started here has to be
    // answered before the test returns.
    auto ask = [&] {
        AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            answeredOn = std::this_thread::get_id();
            answers.push_back(s);
        });
    };
    ask();     // no application id yet: the SDK's configuration is invalid
    Step(14);  // 0.233 s
    AnalyticsSdk::WaitForAnswers();
    EXPECT_TRUE(answers.empty());
    // 14 + 2 steps at 60 per second make about 0.267 s, just past the 0.25 s delay.
    Step(2);
    AnalyticsSdk::WaitForAnswers();
    EXPECT_EQ(answers, std::vector<DependencyStatus>{DependencyStatus::UnavailableInvalid});
    // A thread id that was never set would differ too, but the line above has already shown that
    // the callback ran.
    EXPECT_NE(answeredOn, std::this_thread::get_id());

    // The same question now gets Available; the first answer stays in the vector, so the second
    // comparison lists both in order.
    AnalyticsSdk::Configure("1:1:android:1");
    ask();
    Step(16);
    AnalyticsSdk::WaitForAnswers();
    EXPECT_EQ(answers,
              (std::vector<DependencyStatus>{DependencyStatus::UnavailableInvalid, DependencyStatus::Available}));
}

TEST_F(AnalyticsTest, AFailedCheckSilencesTheWrapperForTheRun) {
    // Each pass restarts the engine and clears the log, so flags and line counts from the first
    // status cannot satisfy the checks for the second.
    for (DependencyStatus status :
         {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdaterequired}) {
        const std::string line = std::string("[AnalyticsInit] Could not resolve all AnalyticsSdk dependencies: ") +
                                 AnalyticsSdk::StatusName(status);
        SCOPED_TRACE(line);
        Engine::Shutdown();
        log->Clear();
        Engine::Init(MakeConfig());
        // Has to come before StartAnalytics, which asks for the result.
        AnalyticsSdk::SetCheckResult(status);
        StartAnalytics();
        AnswerReadiness();
        EXPECT_EQ(LoggedCount(line), 1) << LogText();
        EXPECT_FALSE(Logged(kAvailableLine));
        EXPECT_FALSE(AnalyticsInit::IsChecking);
        EXPECT_FALSE(AnalyticsInit::IsAvailable);
        // Runs well beyond the answer, so a retry would show up as a pending check.
        StepSeconds(5.0f);
        EXPECT_EQ(AnalyticsSdk::PendingChecks(), 0);  // nothing retries
        // Tries both the plain call and the one with a parameter list, since each has to respect
        // the flags.
        AnalyticsMan::LogEvent(AnalyticsEvents::BttnPause);
        AnalyticsMan::LogEvent(AnalyticsEvents::FreeMoney, std::vector<AnalyticsParameter>{});
        EXPECT_TRUE(EventLines().empty());
    }
}

// While a second check runs, the result of the first still stands, yet events are dropped. Being
// available is therefore not enough for the wrapper: no check may be open either.
TEST_F(AnalyticsTest, ASecondCheckDropsEventsWhileItRuns) {
    StartReady();
    AnalyticsSdk::SetCheckDelay(2.0f);
    StartAnalytics();  // a later scene's start-up object
    // Still true from the first check, which shows that the drop on the next line comes from the
    // running check.
    EXPECT_TRUE(AnalyticsInit::IsAvailable);
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnPause);
    AnswerReadiness();
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnPlay);
    // Only the event sent after the second answer is there, with the first timestamp.
    EXPECT_EQ(EventLines(), (std::vector<std::string>{
                                R"({"name":"bttn_play","parameters":[],"timestamp":1700000000000})",
                            }));
    // One line for each of the two start-up objects.
    EXPECT_EQ(LoggedCount(kAvailableLine), 2);
}

// Leaves a check open across a shutdown. Both flags must fall, including the availability earned
// by the first, finished check.
TEST_F(AnalyticsTest, ShutdownCancelsAnUnansweredCheckAndEndsTheRunsFlags) {
    StartReady();
    AnalyticsSdk::SetCheckDelay(3.0f);
    StartAnalytics();
    Step();
    Engine::Shutdown();
    EXPECT_EQ(AnalyticsSdk::PendingChecks(), 0);
    EXPECT_FALSE(AnalyticsInit::IsChecking);
    EXPECT_FALSE(AnalyticsInit::IsAvailable);
    Engine::Init(MakeConfig());
    // 4 s is longer than the 3 s delay of the cancelled check, so its answer would have come by
    // now. No new start-up object was made, so a true flag could only be left over from the old
    // run.
    StepSeconds(4.0f);
    AnalyticsSdk::WaitForAnswers();
    EXPECT_FALSE(AnalyticsInit::IsAvailable);  // the old answer never arrives
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnPlay);
    EXPECT_TRUE(EventLines().empty());
}

// Sends one event per value kind and compares the exact text of the file, so number formats,
// parameter order and escaping are all fixed here.
TEST_F(AnalyticsTest, EachValueKindIsWrittenAsItsJsonType) {
    StartReady();
    AnalyticsMan::LogEvent(AnalyticsEvents::BuyBttn, AnalyticsEvents::Param::CarPurchase,
                           std::string("Hyundai_Sonata"));
    AnalyticsMan::LogEvent(AnalyticsEvents::PlaytimeOffline, AnalyticsEvents::Param::Value, 93.5);
    // A whole number given as a double keeps its fraction and is written as 60.0, not 60.
    AnalyticsMan::LogEvent(AnalyticsEvents::PlaytimeOnline, AnalyticsEvents::Param::Value, 60.0);
    // Five billion does not fit in 32 bits, so this fails if the value is narrowed on the way.
    AnalyticsMan::LogEvent("coins", "total", std::int64_t{5000000000});
    // ClaimGift counts from zero and the name from one, so index 1 gives bttn_claim_02.
    AnalyticsMan::LogEvent(AnalyticsEvents::ClaimGift(1), "gift", 2);
    AnalyticsMan::LogEvent(AnalyticsEvents::RewardedAdShow,
                           {{"placement", "daily_rewarded_1"}, {"coins", 250}, {"ratio", 0.25}});
    // Text from outside is escaped; bytes that are not UTF-8 are replaced, never thrown on.
    AnalyticsMan::LogEvent(AnalyticsEvents::BttnDailyReward, "note", "say \"hi\"\n\xff");
    // The last expected line is an ordinary literal because a raw one would not turn \xEF\xBF\xBD
    // into bytes. Those three bytes are U+FFFD in UTF-8 and replace the single byte \xff. The
    // seven timestamps run from 000 to 006 in call order.
    EXPECT_EQ(
        EventLines(),
        (std::vector<std::string>{
            R"({"name":"buy_bttn","parameters":[{"name":"car_purchase","value":"Hyundai_Sonata"}],"timestamp":1700000000000})",
            R"({"name":"playtime_offline","parameters":[{"name":"value","value":93.5}],"timestamp":1700000000001})",
            R"({"name":"playtime_online","parameters":[{"name":"value","value":60.0}],"timestamp":1700000000002})",
            R"({"name":"coins","parameters":[{"name":"total","value":5000000000}],"timestamp":1700000000003})",
            R"({"name":"bttn_claim_02","parameters":[{"name":"gift","value":2}],"timestamp":1700000000004})",
            R"({"name":"rewarded_ad_show","parameters":[{"name":"placement","value":"daily_rewarded_1"},{"name":"coins","value":250},{"name":"ratio","value":0.25}],"timestamp":1700000000005})",
            "{\"name\":\"bttn_daily reward\",\"parameters\":[{\"name\":\"note\",\"value\":\"say \\\"hi\\\"\\n\xEF\xBF\xBD\"}],\"timestamp\":1700000000006}",
        }));
}

// Uses the SDK directly, so no readiness check is needed first.
TEST_F(AnalyticsTest, TheSdkRefusesNamelessEventsAndReportsAnUnwritableFolderOnce) {
    AnalyticsSdk::LogEvent("");
    EXPECT_TRUE(Logged("[AnalyticsSdk] Event refused: empty name"));
    // The data folder is a plain file: nothing can be written under it.
    std::filesystem::create_directories(dataDir.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // first event is logged.
    std::ofstream(dataDir.string()) << "not a folder";
    AnalyticsSdk::LogEvent(AnalyticsEvents::BttnPlay);
    AnalyticsSdk::LogEvent(AnalyticsEvents::BttnPlay);
    // Two events fail to be written but the message appears once.
    EXPECT_EQ(LoggedCount("[AnalyticsSdk] Cannot write events to " + AnalyticsSdk::EventsFilePath()), 1) << LogText();
    // Removes the plain file so that it does not block the data folder's path afterwards.
    std::filesystem::remove(dataDir);
}

// MapButton keeps the case of the map name, while ClaimGift turns a zero-based index into a
// two-digit number starting at 01.
TEST_F(AnalyticsTest, EventNamesBuiltFromAValue) {
    EXPECT_EQ(AnalyticsEvents::MapButton("Desert"), "bttn_Desert");
    EXPECT_EQ(AnalyticsEvents::ClaimGift(0), "bttn_claim_01");
    EXPECT_EQ(AnalyticsEvents::ClaimGift(1), "bttn_claim_02");
}

// ---------------------------------------------------------------------------------------------------------

TEST_F(AnalyticsTest, TriggerLogsOnButtonClickAndTouchPressWithOneTextParameter) {
    // Puts a Button and a TouchButton on one object with a single trigger, so both kinds of press
    // must log the same event. The second object sets only a title and must log without
    // parameters.
    StartReady();
    GameObject* go = CreateUIObject("Gas");
    go->AddComponent<Image>();
    go->AddComponent<Button>();
    go->AddComponent<TouchButton>();
    auto* trigger = go->AddComponent<AnalyticsEventTrigger>();
    trigger->Title = "hud_gas";
    trigger->analyticsType = AnalyticsType::EventWithParameter;
    trigger->ParameterTitle = "control";
    trigger->ParameterValue = "buttons";
    GameObject* plain = CreateUIObject("Pause");
    plain->AddComponent<Image>();
    plain->AddComponent<Button>();
    plain->AddComponent<AnalyticsEventTrigger>()->Title = AnalyticsEvents::BttnPause;
    // The titles and parameters are set before this step, so they are in place when Start runs.
    Step();  // Start wires the buttons

    ASSERT_TRUE(UI::Press(go));
    TouchControls::PressButton("Gas");
    Step();
    // One event from the UI press and one from the touch press.
    EXPECT_EQ(EventLines().size(), 2u);  // on the press, not the release
    TouchControls::ReleaseButton("Gas");
    Step(2);
    ASSERT_TRUE(UI::Press(plain));
    // No third hud_gas line appears although the button was released and two steps passed.
    EXPECT_EQ(EventLines(),
              (std::vector<std::string>{
                  R"({"name":"hud_gas","parameters":[{"name":"control","value":"buttons"}],"timestamp":1700000000000})",
                  R"({"name":"hud_gas","parameters":[{"name":"control","value":"buttons"}],"timestamp":1700000000001})",
                  R"({"name":"bttn_pause","parameters":[],"timestamp":1700000000002})",
              }));

    // A destroyed trigger no longer logs from a button that outlives it.
    Object::Destroy(trigger);
    // Gives the destruction a frame to take effect before the button is pressed again.
    Step();
    ASSERT_TRUE(UI::Press(go));
    // The press itself succeeds, since the Button is still there, but the count stays at three.
    EXPECT_EQ(EventLines().size(), 3u);
}

// Moves tagged bodies through a trigger box and counts the events, to show that the tag decides
// whether an entry counts and that a repeated entry logs again.
TEST_F(AnalyticsTest, TriggerVolumeLogsEachEntryOfAPlayerOrCarOnly) {
    Physics::Install();
    StartReady();
    GameObject* zone = GameObject::Create("DriftZone");
    zone->transform()->SetPosition(Vector3(0, 0, 0));
    auto* box = zone->AddComponent<BoxCollider>();
    // With sides of 4 around the origin the box reaches 2 units each way, so a mover at x = -10 is
    // well outside and one at 0 is inside.
    box->SetSize(Vector3(4, 4, 4));
    box->SetIsTrigger(true);
    zone->AddComponent<AnalyticsEventTrigger>()->Title = "enter_drift_zone";

    // Slides a body from x = -10 into the zone and back out, `visits` times.
    auto visit = [&](const std::string& tag, int visits) {
        GameObject* mover = GameObject::Create(tag + "-mover");
        mover->SetTag(tag);
        mover->transform()->SetPosition(Vector3(-10, 0, 0));
        mover->AddComponent<BoxCollider>();
        auto* rb = mover->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        // Without gravity and as a kinematic body, the mover goes only where MovePosition sends
        // it.
        rb->SetIsKinematic(true);
        for (int i = 0; i < visits; ++i) {
            rb->MovePosition(Vector3(0, 0, 0));
            // Several frames at each end let the physics see the body arrive before it is sent off
            // again.
            Step(3);
            rb->MovePosition(Vector3(-10, 0, 0));
            Step(3);
        }
        // Each visit cleans up its mover, so the next one starts with an empty zone.
        Object::Destroy(mover);
        Step();
    };
    visit("Untagged", 1);
    visit("Enemy", 1);
    // Checked before the accepted tags are tried, so a wrongly logged entry cannot hide among the
    // later ones.
    EXPECT_TRUE(EventLines().empty());
    visit("Car", 2);
    visit("Player", 1);
    // Two entries by the car and one by the player give three lines; leaving the zone adds none.
    EXPECT_EQ(EventLines(), (std::vector<std::string>{
                                R"({"name":"enter_drift_zone","parameters":[],"timestamp":1700000000000})",
                                R"({"name":"enter_drift_zone","parameters":[],"timestamp":1700000000001})",
                                R"({"name":"enter_drift_zone","parameters":[],"timestamp":1700000000002})",
                            }));
}

}  // namespace
