// Push start-up: the device registration, the permission question and how notifications show.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "services/PushInit.h"
#include "services_fixture.h"

namespace {

// Takes PushInit and PushSdk through whole launches and checks the lines they log and the state
// they leave. Launch adds the component and steps one frame, which registers the device and asks
// the question; the answer arrives with a further Step, so checks must be placed on the right side
// of it. The registration lies in push-device.json under dataDir and outlives the engine restart
// in Relaunch, while deleting that file makes the device a new one.
const char* kBuildPushId = "6f1d2c3b-4a59-4e87-9b0c-d1e2f3a4b5c6";  // content/Settings/build-settings.json

class PushTest : public ServicesTest {
protected:
    void Launch() {
        GameObject::Create("Push")->AddComponent<PushInit>();
        Step();  // Start
    }
    // A later launch on the same device, whose user would answer the question with `answer`.
    void Relaunch(bool answer) {
        // The answer is set after Reset, which returns the SDK to its start settings, and before
        // Launch, which asks the question. The data folder is left alone so that the registration
        // carries over.
        Engine::Shutdown();
        PushSdk::Reset();
        PushSdk::SetUserAnswer(answer);
        log->Clear();
        Engine::Init(MakeConfig());
        Launch();
    }
    std::vector<std::string> PushLines() const {
        std::vector<std::string> out;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test that takes in both [PushSdk] and [PushInit].
        for (const auto& l : log->Lines())
            if (l.rfind("[Push", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(PushTest, StartUpRegistersTheDeviceAndAsksForPermissionOnEveryLaunch) {
    Launch();
    // The id is not known beforehand, so only its form is checked: a lower-case version 4 UUID,
    // with 4 opening the third group and 8, 9, a or b the fourth.
    const std::string id = PushSdk::GetPermissionSubscriptionState().userId;
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(PushSdk::InFocusDisplaying(), PushDisplayType::Notification);
    EXPECT_EQ(PushLines(), (std::vector<std::string>{
                               std::string("[PushSdk] Initialised with app id ") + kBuildPushId,
                               "[PushInit] PushSdk user id: " + id,
                               "[PushSdk] Permission prompt shown",
                           }));
    Step();  // the user answers
    // No answer was set in this test, so True is the SDK's own default after Reset.
    EXPECT_EQ(PushLines().back(), "[PushInit] PushSdk permission prompt answered: True");
    EXPECT_TRUE(PushSdk::GetPermissionSubscriptionState().subscribed);

    // Same device, same id; the system does not show the question again and reports the stored answer.
    Relaunch(false);
    Step();
    EXPECT_EQ(PushLines(), (std::vector<std::string>{
                               std::string("[PushSdk] Initialised with app id ") + kBuildPushId,
                               "[PushInit] PushSdk user id: " + id,
                               "[PushInit] PushSdk permission prompt answered: True",
                           }));
}

TEST_F(PushTest, NotificationsFollowThePermissionAndOpenLinksOutsideTheGame) {
    PushSdk::SetUserAnswer(false);
    Launch();
    Step();
    EXPECT_TRUE(Logged("[PushInit] PushSdk permission prompt answered: False"));
    // The fields reappear in the checks: the id in the dropped line, the second and third as "Gift
    // - Your daily gift is ready", and the last as the link that Open follows.
    PushSdk::Receive({"n1", "Gift", "Your daily gift is ready", ""});
    EXPECT_TRUE(Logged("[PushSdk] Notification n1 dropped: device not subscribed"));

    // With the old file in place the stored refusal would be reported again and the yes given to
    // Relaunch would not count.
    std::filesystem::remove(dataDir / "push-device.json");  // a new device that says yes
    Relaunch(true);
    Step();
    PushSdk::Receive({"n2", "Gift", "Your daily gift is ready", ""});
    EXPECT_TRUE(Logged("[PushSdk] System notification: Gift - Your daily gift is ready")) << LogText();
    PushSdk::Open({"n3", "News", "New car", "https://example.org/cars"});
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.org/cars");
}

TEST_F(PushTest, AQuestionCutShortByShutdownIsAskedAgainInTheNextRun) {
    Launch();  // asked, not yet answered
    // Unlike Relaunch, this leaves out PushSdk::Reset and the clearing of the log. The unanswered
    // question meets the new run as the SDK left it, and the count of 2 below spans both runs.
    Engine::Shutdown();
    Engine::Init(MakeConfig());
    std::vector<bool> answers;
    PushSdk::PromptForPushNotificationsWithUserResponse([&](bool accepted) { answers.push_back(accepted); });
    Step(2);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(LoggedCount("[PushSdk] Permission prompt shown"), 2);
    // The first run's callback belongs to the engine that was shut down; only the new callback may
    // hear the answer.
    EXPECT_FALSE(Logged("[PushInit] PushSdk permission prompt answered: True"));
}

TEST_F(PushTest, AnUnreadableRegistrationIsReplacedAndABadAppIdRefused) {
    // SetUp deletes the folder and an ofstream does not create missing ones, so the broken file
    // might otherwise never be written.
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "push-device.json") << "{\"userId\": 12";
    Launch();
    const std::string id = PushSdk::GetPermissionSubscriptionState().userId;
    EXPECT_TRUE(PushSdk::IsValidAppId(id)) << id;
    EXPECT_TRUE(Logged("[PushSdk] Unreadable device registration in " + (dataDir / "push-device.json").string() +
                       "; registering anew"));
    std::ifstream in(dataDir / "push-device.json");
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The new id must be stored as well, or the next launch would not find the same device.
    EXPECT_NE(stored.find(id), std::string::npos) << stored;

    struct Case {
        const char* appId;
        bool valid;
    };
    // The row with the misplaced dash has nine and three digits where eight and four belong, yet
    // still 36 characters, so a length check alone would accept it.
    const Case cases[] = {
        {"0123abcd-0000-4000-8000-00000000beef", true},
        {"0123ABCD-0000-4000-8000-00000000BEEF", false},  // upper case
        {"0123abcd-0000-4000-8000-00000000bee", false},   // 35 characters
        {"0123abcd0-000-4000-8000-00000000beef", false},  // a dash out of place
        {"0123abcg-0000-4000-8000-00000000beef", false},  // not hexadecimal
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PushSdk::IsValidAppId(c.appId), c.valid) << c.appId;

    // Launch has already initialised the SDK with a good id, which would hide the refusal.
    PushSdk::Reset();
    PushSdk::StartInit("0123ABCD-0000-4000-8000-00000000BEEF").EndInit();
    EXPECT_TRUE(
        Logged("[PushSdk] Invalid app id \"0123ABCD-0000-4000-8000-00000000BEEF\"; push notifications are off"));
    EXPECT_FALSE(PushSdk::IsInitialized());
    EXPECT_EQ(PushSdk::GetPermissionSubscriptionState().userId, "");
}

}  // namespace
