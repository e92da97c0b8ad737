// The modal popup built from its prefab: one popup at a time, the back key, the buttons through the
// back stack, alignment by language, default button texts, particles and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/BackManager.h"
#include "data/GameSettings.h"
#include "data/Translator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/ScriptedInput.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/Popups.h"
#include "support/EngineFixture.h"
#include "support/ShapedRows.h"
#include "text/ArabicShaper.h"
#include "ui/UIAnimator.h"
#include "ui/UIParticle.h"

using Orvan::BackManager;

namespace {

// Plays the popup through as a player would: static Popups calls make the request, UI::Press on
// these paths or the Escape key answers it, and callbacks bump counters local to the test. Timing
// matters throughout. The popup refuses input while it opens and new requests until it has closed,
// so a Settle belongs between a request and its answer, and between an answer and the next
// request. BackManager is shared state: an open popup holds one entry in backCalls, which must be
// gone once it has closed.
const char* kOk = "Popups/UIContainer/Window/TwoBttnsGroup/OkBttn";
const char* kCancel = "Popups/UIContainer/Window/TwoBttnsGroup/CancelBttn";
const char* kSingle = "Popups/UIContainer/Window/SingleBttnGroup/SingleBttn";

// Starts each test with a closed popup that has had its first frame. A test that needs a different
// start-up, or no popup at all, destroys root itself.
class PopupsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        root = Instantiate(Popups::RegisterPrefab());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null root.
        ASSERT_NE(root, nullptr);
        popups = root->GetComponent<Popups>();
        Step();  // Start
    }
    void TearDown() override {
        // The table belongs to a unique_ptr in the test body and is gone by now, so the pointer to
        // it is dropped before the engine is torn down.
        Translator::SetInstance(nullptr);
        EngineFixture::TearDown();
    }
    // The tap is handled in the frame stepped here, so callback counts can be read as soon as this
    // returns. Closing takes longer and needs a Settle.
    void PressBack() {
        ScriptedInput::TapKey(KeyCode::Escape);
        Step();
    }
    void Settle() { StepSeconds(0.6f); }  // any show or hide plus its pause

    GameObject* root = nullptr;
    Popups* popups = nullptr;
};

TEST_F(PopupsTest, PrefabBuildsAClosedPopupFromItsLayout) {
    // The fallback message must be absent, so what is checked here comes from the layout asset.
    EXPECT_FALSE(Logged("[Popups] UI/Popups-Layout NOT Found, using the built-in layout."));
    EXPECT_EQ(Popups::Instance(), popups);
    EXPECT_FALSE(popups->IsShown());
    EXPECT_FALSE(popups->UIContainer->activeSelf());
    EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder(), 500);
    EXPECT_FALSE(popups->audioSource()->playOnAwake());
    EXPECT_FLOAT_EQ(popups->buttonsActivateDelay, 1.5f);
    // Ties the path constant to the component's field: pressing kOk presses OkBttn.
    EXPECT_EQ(UI::Find(kOk), popups->OkBttn->gameObject());
}

TEST_F(PopupsTest, SecondRequestInTheSameFrameIsDroppedAndItsCallbacksNeverRun) {
    int first = 0, second = 0;
    Popups::ShowPopup(
        "Quit", "Leave the game?", [&] { ++first; }, nullptr, "Yes", "No");
    // Both callbacks bump the same counter, so a single check on it covers either one running.
    Popups::ShowPopup(
        "Buy", "Buy this car?", [&] { ++second; }, [&] { ++second; }, "Buy", "Later");
    EXPECT_TRUE(popups->IsShown());
    // All texts must still be those of the first request; a dropped request may not change part of
    // the popup.
    EXPECT_EQ(popups->Title->text(), "Quit");
    EXPECT_EQ(popups->Message->text(), "Leave the game?");
    EXPECT_EQ(popups->OkBttnText->text(), "Yes");
    EXPECT_EQ(popups->CancelBttnText->text(), "No");
    EXPECT_TRUE(popups->TwoBttnsGroup->activeSelf());
    EXPECT_FALSE(popups->SingleBttnGroup->activeSelf());
    // The dropped request must not add an entry of its own, or the stack would not be empty after
    // one close.
    EXPECT_EQ(static_cast<int>(BackManager::Instance()->backCalls.size()), 1);

    // While it animates in, the buttons cannot be pressed.
    EXPECT_FALSE(UI::Press(kOk));
    // The block comes from the CanvasGroup on the container, so it covers all the buttons at once.
    EXPECT_TRUE(Logged(std::string("[UI] Press refused: ") + kOk +
                       " is blocked by the non-interactable CanvasGroup on Popups/UIContainer"));
    Settle();
    ASSERT_TRUE(UI::Press(kOk));
    // The callback has run by the time Press returns, before the popup has finished closing.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Settle();
    EXPECT_FALSE(popups->IsShown());
    EXPECT_TRUE(BackManager::Instance()->backCalls.empty());
    EXPECT_TRUE(BackManager::CanBack());
}

TEST_F(PopupsTest, BackKeyClosesATwoButtonPopupWithoutEitherCallback) {
    int submitted = 0, cancelled = 0;
    Popups::ShowPopup(
        "Discard", "Discard your changes?", [&] { ++submitted; }, [&] { ++cancelled; }, "Yes", "No");
    PressBack();  // refused while it opens
    EXPECT_TRUE(popups->IsShown());
    Settle();
    PressBack();
    Settle();
    EXPECT_FALSE(popups->IsShown());
    // With two choices the back key stands for neither of them: it only closes.
    EXPECT_EQ(submitted, 0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(BackManager::Instance()->backCalls.empty());
}

TEST_F(PopupsTest, BackKeyAndButtonOfAOneButtonPopupBothCloseAndSubmit) {
    int submitted = 0;
    Popups::ShowSingleBttnPopup(
        "Connection lost", "Back to the garage.", [&] { ++submitted; }, "OK");
    EXPECT_TRUE(popups->SingleBttnGroup->activeSelf());
    EXPECT_FALSE(popups->TwoBttnsGroup->activeSelf());
    Settle();
    // A one-button popup leaves no choice, so here the back key counts as pressing the button.
    PressBack();
    EXPECT_EQ(submitted, 1);
    Settle();
    EXPECT_FALSE(popups->IsShown());

    // Adding 10 instead of 1 tells the two callbacks apart: 1 + 10 = 11, while a second run of
    // either would give 12 or 21.
    Popups::ShowSingleBttnPopup("Not enough coins", "Drive more to earn coins.", [&] { submitted += 10; });
    Settle();
    ASSERT_TRUE(UI::Press(kSingle));
    EXPECT_EQ(submitted, 11);
    Settle();
    EXPECT_FALSE(popups->IsShown());
}

TEST_F(PopupsTest, CancelRunsOnlyTheCancelCallbackAndARequestWhileClosingIsDropped) {
    int submitted = 0, cancelled = 0, late = 0;
    Popups::ShowPopup(
        "Buy", "Buy this car?", [&] { ++submitted; }, [&] { ++cancelled; }, "Buy", "Later");
    Settle();
    ASSERT_TRUE(UI::Press(kCancel));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(submitted, 0);
    // Two frames are far short of the 0.6 s that Settle allows for, so the hide is still running.
    Step(2);  // still closing
    Popups::ShowSingleBttnPopup("Late", "Too soon", [&] { ++late; });
    // The closing popup keeps its own text, and the dropped callback must not run later either.
    EXPECT_EQ(popups->Title->text(), "Buy");
    Settle();
    EXPECT_FALSE(popups->IsShown());
    EXPECT_EQ(late, 0);
    // Closed: the next request shows.
    Popups::ShowSingleBttnPopup("Later", "Now it shows", nullptr);
    EXPECT_TRUE(popups->IsShown());
    EXPECT_EQ(popups->Title->text(), "Later");
}

TEST_F(PopupsTest, TextsAlignByLanguageAndEmptyButtonTextsAreTranslated) {
    auto table = std::make_unique<Translator>();
    LocalizedText ok;
    ok.Key = "OK";
    // The values are in language order: index 0 is English, index 1 Arabic.
    ok.Value = {"OK", "\xd8\xad\xd8\xb3\xd9\x86\xd8\xa7\xd9\x8b"};  // Arabic "okay"
    table->WordList.push_back(ok);
    Translator::SetInstance(table.get());

    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);
    // No button texts are passed, so the defaults "OK" and "Cancel" are looked up as keys in the
    // table.
    Popups::ShowPopup("T", "M", nullptr, nullptr);
    EXPECT_EQ(popups->Message->alignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(popups->Title->alignment(), TextAnchor::MiddleCenter);  // the question keeps its title
    EXPECT_EQ(popups->OkBttnText->text(), ShapeArabic(ok.Value[1], true, false));
    EXPECT_NE(popups->OkBttnText->text(), ok.Value[1]);  // shaped for display
    // The table has no row for this key, and a failed lookup yields "NULL:" followed by the key.
    EXPECT_EQ(popups->CancelBttnText->text(), "NULL:Cancel");
    // The first popup has to be fully closed, or the English request below would be dropped and
    // the old texts checked again.
    Settle();
    PressBack();
    Settle();

    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::English);
    Popups::ShowSingleBttnPopup("T", "M", nullptr);
    EXPECT_EQ(popups->Message->alignment(), TextAnchor::MiddleLeft);
    // A one-button popup aligns its title with its message, where the question above kept its
    // title centred.
    EXPECT_EQ(popups->Title->alignment(), TextAnchor::MiddleLeft);
    EXPECT_EQ(popups->SingleBttnText->text(), "OK");
}

TEST_F(PopupsTest, AnArabicMessageWrapsWithItsFirstWordsOnTheFirstRow) {
    const std::string message =
        "لا يمكنك شراء هذه السيارة الآن لأن رصيدك من العملات لا يكفي، اجمع المزيد ثم حاول مرة أخرى.";
    auto table = std::make_unique<Translator>();
    LocalizedText row;
    row.Key = "NotEnoughCoins";
    row.Value = {"Not enough coins.", message};
    table->WordList.push_back(row);
    Translator::SetInstance(table.get());
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);

    Popups::ShowSingleBttnPopup("T", Translator::Get("NotEnoughCoins"), nullptr);
    const std::vector<std::string> rows = RowPhrases(*popups->Message, message);
    // With a single row the order of rows would not be tested at all.
    ASSERT_GE(rows.size(), 2u);
    std::string read;
    // Joins the rows from top to bottom with single spaces. Equality with the message then shows
    // that no word was lost, repeated or put on the wrong row.
    for (const std::string& r : rows) read += (read.empty() ? "" : " ") + r;
    EXPECT_EQ(read, message) << "rows top to bottom: " << testing::PrintToString(rows);
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    EXPECT_EQ(rows.front().rfind("لا يمكنك شراء", 0), 0u);
}

TEST_F(PopupsTest, ParticlesByNameAndSoundsOnOpenAndClose) {
    AudioMixer* mixer = AudioMixer::Create("PopupMix");
    AudioMixerGroup* sfx = mixer->AddGroup("SoundEffects");
    // 4410 samples at 44100 Hz make 0.1 s of sound.
    auto in = AudioClip::Create("PopupIn", 4410, 1, 44100);
    auto out = AudioClip::Create("PopupOut", 4410, 1, 44100);
    // A fresh popup, so that its start-up routes its source to the mixer.
    Object::DestroyImmediate(root);
    GameObject* built = Instantiate(Popups::RegisterPrefab());
    Popups* p = built->GetComponent<Popups>();
    // The mixer must be set before the first Step, because start-up is when the source is routed
    // to its group.
    p->mixer = mixer;
    p->clpPopupIn = in.get();
    p->clpPopupOut = out.get();
    Step();
    ASSERT_EQ(Popups::Instance(), p);
    EXPECT_EQ(p->audioSource()->outputAudioMixerGroup(), sfx);

    // Only Confetti is named, so Stars must stay still.
    Popups::ShowSingleBttnPopup("Reward", "You won 500 coins!", nullptr, "Collect", 0, {"Confetti"});
    EXPECT_TRUE(Logged("Playing particle with name Confetti"));
    EXPECT_FALSE(Logged("Playing particle with name Stars"));
    auto* confetti = UI::Find("Popups/UIContainer/Window/Particles/Confetti")->GetComponent<UIParticle>();
    EXPECT_TRUE(confetti->isPlaying());
    EXPECT_EQ(p->audioSource()->clip(), in.get());
    EXPECT_TRUE(p->audioSource()->isPlaying());
    Settle();
    PressBack();
    // One source plays both sounds, so its clip changes from the opening to the closing one.
    EXPECT_EQ(p->audioSource()->clip(), out.get());
    // The popup holds raw pointers to the clips, so it is destroyed while the locals that own them
    // are still alive.
    Object::DestroyImmediate(built);
}

TEST_F(PopupsTest, ButtonInteractibilityGoesWithTheBackKey) {
    // One call switches all three buttons and the back key together, so the key cannot get past
    // disabled buttons.
    popups->SetButtonsInteractibility(false);
    EXPECT_FALSE(BackManager::CanBack());
    EXPECT_FALSE(popups->OkBttn->interactable());
    EXPECT_FALSE(popups->CancelBttn->interactable());
    EXPECT_FALSE(popups->SingleBttn->interactable());
    popups->SetButtonsInteractibility(true);
    EXPECT_TRUE(BackManager::CanBack());
    EXPECT_TRUE(popups->SingleBttn->interactable());
}

TEST_F(PopupsTest, WithoutAPopupInTheSceneTheRequestIsLoggedAndIgnored) {
    Object::DestroyImmediate(root);
    Popups::ShowPopup("Quit", "Leave?", nullptr, nullptr);
    // The log names the request by its title. No back entry may be left, since there is no popup
    // to take it off again.
    EXPECT_TRUE(Logged("[Popups] No popup in this scene, \"Quit\" not shown."));
    EXPECT_TRUE(BackManager::Instance()->backCalls.empty());
}

}  // namespace
