// The notice that progress cannot be saved: shown once per run, in the player's language, when the
// preferences store keeps refusing writes; in the next scene that has a popup when this one has none.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/GameSettings.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/input/ScriptedInput.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "garage/Popups.h"
#include "garage/SaveFailureNotice.h"
#include "support/EngineFixture.h"
#include "text/ArabicShaper.h"

using Brimors::GameSettings;
using Brimors::Language;

namespace {

// Makes the preferences store refuse writes and checks when the notice appears. FailedSave writes
// a value and steps a frame, and the second refused save in a row brings up the popup. A notice on
// screen counts as showing but not yet as told; only dismissing it makes it told, and after that
// it stays quiet. If the scene goes first, the notice waits for a later scene with a popup.
const std::string kEnglishTitle = "Progress Not Saved";
const std::string kEnglishMessage =
    "Your progress can't be saved on this device right now. Free some space; the game keeps trying.";
const std::string kArabicTitle = "تعذر حفظ التقدم";
const std::string kArabicMessage = "لا يمكن حفظ تقدمك على هذا الجهاز الآن. أفرغ بعض المساحة، وستواصل اللعبة المحاولة.";
const std::string kShown = "[SaveFailureNotice] The player is shown that progress cannot be saved.";
const std::string kNoPopup =
    "[SaveFailureNotice] No popup in this scene; the player is told that progress cannot be saved in the next "
    "scene that has one.";

// Gives each test its own temporary store, so no saved values carry over from one to the next.
class SaveFailureNoticeTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/brimor-notice-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(PlayerPrefs::Open(dir));
        notice = SaveFailureNotice::Install();
    }
    void TearDown() override {
        // The switch is static and would outlast this fixture, so it is reset before the rest is
        // torn down.
        PlayerPrefs::FailWritesForTest(0);
        EngineFixture::TearDown();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }
    // The caller steps a frame afterwards so that the popup starts before it is used.
    static Popups* AddPopups() {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        return Instantiate(Popups::RegisterPrefab())->GetComponent<Popups>();
    }
    // A save the file refuses, then a frame.
    void FailedSave(int coins) {
        // Callers pass a different amount each time, so every call is a real change to write.
        PlayerPrefs::SetInt("coins", coins);
        Step();
    }
    void ExpectShownOnceIn(Language language, const std::string& title, const std::string& message) {
        GameSettings::SetSelectedLanguage(language);
        Popups* popups = AddPopups();
        Step();
        // -1 refuses all writes until it is set again, a positive number refuses that many, and 0
        // ends the failing.
        PlayerPrefs::FailWritesForTest(-1);

        FailedSave(1);
        // Frames alone must not bring up the notice; it takes another refused save.
        Step(30);
        EXPECT_FALSE(popups->IsShown()) << "one failure may be a moment's full disk";
        FailedSave(2);
        ASSERT_TRUE(popups->IsShown());
        EXPECT_TRUE(notice->IsShowing());
        EXPECT_FALSE(notice->PlayerWasTold());
        EXPECT_EQ(popups->Title->text(), title);
        EXPECT_EQ(popups->Message->text(), message);
        EXPECT_TRUE(popups->SingleBttnGroup->activeSelf());

        // Dismissed, it does not come back this run: not while the store keeps failing, nor after it
        // recovers and fails again.
        StepSeconds(0.6f);
        // The wait before the tap lets the popup finish opening, since it ignores the key until
        // then. The wait after it covers handling the key and closing.
        ScriptedInput::TapKey(KeyCode::Escape);
        StepSeconds(0.6f);
        ASSERT_FALSE(popups->IsShown());
        EXPECT_TRUE(notice->PlayerWasTold());
        FailedSave(3);
        FailedSave(4);
        PlayerPrefs::FailWritesForTest(0);
        // This save goes through and leaves nothing unsaved, so the two failures after it are a
        // fresh pair that would be enough to show a first notice.
        FailedSave(5);
        EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
        PlayerPrefs::FailWritesForTest(-1);
        FailedSave(6);
        FailedSave(7);
        Step(30);
        EXPECT_FALSE(popups->IsShown());
        EXPECT_EQ(LoggedCount(kShown), 1);
        EXPECT_EQ(LoggedCount(kNoPopup), 0);
    }

    std::string dir;
    SaveFailureNotice* notice = nullptr;
};

TEST_F(SaveFailureNoticeTest, ShownOnceInEnglish) {
    ExpectShownOnceIn(Language::English, kEnglishTitle, kEnglishMessage);
}

TEST_F(SaveFailureNoticeTest, ShownOnceInArabic) {
    // The popup holds text already shaped for display, so the expected strings go through the same
    // shaping.
    ExpectShownOnceIn(Language::Arabic, ShapeArabic(kArabicTitle, true, false),
                      ShapeArabic(kArabicMessage, true, false));
}

TEST_F(SaveFailureNoticeTest, AFailureTheNextSaveGetsPastIsNotShown) {
    Popups* popups = AddPopups();
    Step();
    // Only one write is refused; the second save gets through and also clears what the first left
    // unsaved.
    PlayerPrefs::FailWritesForTest(1);
    FailedSave(1);
    FailedSave(2);
    Step(60);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedWrites());
    EXPECT_FALSE(popups->IsShown());
    EXPECT_FALSE(notice->IsShowing());
    EXPECT_EQ(LoggedCount(kShown), 0);
}

// The boot scene has a popup but goes away a moment later; a scene between may have none.
TEST_F(SaveFailureNoticeTest, ANoticeTheSceneTookAwayIsShownInTheNextSceneWithAPopup) {
    SceneManager::RegisterScene("Boot", [](Scene) { AddPopups(); });
    SceneManager::RegisterScene("NoPopups", [](Scene) { GameObject::Create("Plain"); });
    SceneManager::RegisterScene("WithPopups", [](Scene) { AddPopups(); });
    SceneManager::LoadScene("Boot");
    Step();
    PlayerPrefs::FailWritesForTest(-1);
    FailedSave(1);
    FailedSave(2);
    // Stops here if the scene has no popup, before the pointer is used.
    ASSERT_TRUE(Popups::Instance());
    EXPECT_TRUE(Popups::Instance()->IsShown());
    EXPECT_TRUE(notice->IsShowing());

    SceneManager::LoadScene("NoPopups");
    Step(60);
    // The popup went with its scene before the player dismissed it, so the notice is neither
    // showing nor told and is still owed.
    EXPECT_FALSE(notice->IsShowing());
    EXPECT_FALSE(notice->PlayerWasTold());
    // Logged once, although 60 frames pass without a popup.
    EXPECT_EQ(LoggedCount(kNoPopup), 1);

    SceneManager::LoadScene("WithPopups");
    // No further save is made: the notice still owed is enough to show it in the new scene.
    Step(2);
    ASSERT_TRUE(Popups::Instance());
    EXPECT_TRUE(Popups::Instance()->IsShown());
    EXPECT_EQ(Popups::Instance()->Message->text(), kEnglishMessage);
    // Once in Boot and once here. Being shown again is right as long as it was not dismissed.
    EXPECT_EQ(LoggedCount(kShown), 2);
    EXPECT_EQ(LoggedCount(kNoPopup), 1);
    EXPECT_EQ(SaveFailureNotice::Install(), notice);  // the same watcher across scenes

    StepSeconds(0.6f);
    ScriptedInput::TapKey(KeyCode::Escape);
    StepSeconds(0.6f);
    EXPECT_TRUE(notice->PlayerWasTold());
    // Now that it was dismissed, a fresh scene with a popup must not bring it back, and the count
    // stays at 2.
    SceneManager::LoadScene("WithPopups");
    Step(60);
    EXPECT_FALSE(Popups::Instance()->IsShown());
    EXPECT_EQ(LoggedCount(kShown), 2);
}

}  // namespace
