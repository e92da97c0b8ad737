// The small garage widgets: toggle group, double-press guards, item selector and presentation helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/GameSettings.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "garage/AlignmentFix.h"
#include "garage/ButtonSound.h"
#include "garage/ButtonToggleGroup.h"
#include "garage/DropdownArrow.h"
#include "garage/FadingEffect.h"
#include "garage/GridFitter.h"
#include "garage/PreventDoubleClick.h"
#include "garage/PreventDoubleClickValidate.h"
#include "garage/UIItem.h"
#include "garage/UIItemSelector.h"
#include "support/EngineFixture.h"

namespace {

// Every test starts with an EventSystem and a root object named "Canvas", so the paths passed to
// UI::Press begin with "Canvas/" and then name each object down to the button.
class WidgetsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        canvas = CreateUIObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
    }
    // With no parent given the new object goes directly under the canvas, which is what makes
    // "Canvas/<name>" a valid press path in the tests below.
    GameObject* Rect(const std::string& name, GameObject* parent = nullptr) {
        return CreateUIObject(name, (parent ? parent : canvas)->transform());
    }
    // Returns the Button rather than its object; callers that need to add a guard, sound or item
    // component go back through gameObject().
    Button* MakeButton(const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = Rect(name, parent);
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }

    // Set in SetUp and used by Rect as the default parent, so neither helper may be called before
    // SetUp has run.
    GameObject* canvas = nullptr;
};

TEST_F(WidgetsTest, ToggleGroupFadesTheChoiceAndReportsEveryPressEvenOfTheChosenOption) {
    ButtonToggleGroup group;
    std::vector<Image*> actives;
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton("Opt" + std::to_string(i));
        Image* active = Rect("Active", b->gameObject())->AddComponent<Image>();
        actives.push_back(active);
        // The third value is the alpha an option rests at when it is not chosen: 0.2, 0.4 and 0.6
        // here. Giving each option a different one shows that the group uses the option's own
        // value and not a shared one.
        group.Options.push_back({b, active, 0.2f * static_cast<float>(i + 1)});
    }
    std::vector<int> reported;
    group.OnValueChanged = [&](int i) { reported.push_back(i); };
    group.Init(1);
    group.Init(1);  // binding twice must not double the reports
    EXPECT_EQ(group.SelectedOption, 1);
    // Long enough for the first fade to end: option 1 reaches full alpha while options 0 and 2
    // settle at their resting values.
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(actives[0]->color().a, 0.2f);
    EXPECT_FLOAT_EQ(actives[1]->color().a, 1.0f);
    EXPECT_FLOAT_EQ(actives[2]->color().a, 0.6f);

    // Option 1 is already the chosen one, yet the press has to be reported, which is why the list
    // checked below starts with 1.
    ASSERT_TRUE(UI::Press("Canvas/Opt1"));
    ASSERT_TRUE(UI::Press("Canvas/Opt2"));
    // Samples the fade halfway, so option 2 must lie strictly between its resting 0.6 and 1. The
    // next 0.2 s bring the total to 0.35 s, by when it has arrived.
    StepSeconds(0.15f);
    EXPECT_GT(actives[2]->color().a, 0.6f);
    EXPECT_LT(actives[2]->color().a, 1.0f);
    StepSeconds(0.2f);
    // One entry per press and none from Init itself. Had the second Init added its listeners
    // again, this would read 1, 1, 2, 2.
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
    EXPECT_EQ(group.SelectedOption, 2);
    EXPECT_FLOAT_EQ(actives[1]->color().a, 0.4f);
    EXPECT_FLOAT_EQ(actives[2]->color().a, 1.0f);
}

TEST_F(WidgetsTest, DoubleClickGuardLocksTheButtonAndItsPartnersThenReleasesThem) {
    Button* buy = MakeButton("Buy");
    Button* back = MakeButton("Back");
    auto* guard = buy->gameObject()->AddComponent<PreventDoubleClick>();
    guard->otherButtons = {back};
    guard->AutoReEnable = true;
    int bought = 0;
    buy->onClick().AddListener([&] { ++bought; });
    // Runs a frame before the first press so that the guard, only just added, gets its start-up
    // done.
    Step();
    ASSERT_TRUE(UI::Press("Canvas/Buy"));
    // The first press has already locked the button in the same frame, so the second is refused
    // and the counter stays at 1.
    EXPECT_FALSE(UI::Press("Canvas/Buy"));
    EXPECT_EQ(bought, 1);
    EXPECT_FALSE(back->interactable());
    // The two steps bracket the release: still locked at 0.9 s, free again at 1.1 s. A change to
    // the guard's delay has to stay between those times or move both steps.
    StepSeconds(0.9f);
    EXPECT_FALSE(buy->interactable());
    StepSeconds(0.2f);
    EXPECT_TRUE(buy->interactable());
    EXPECT_TRUE(back->interactable());

    // A guard on an object without a Button has nothing to lock and must switch itself off by its
    // first frame.
    auto* lonely = Rect("NoButton")->AddComponent<PreventDoubleClick>();
    Step();
    EXPECT_FALSE(lonely->enabled());
}

TEST_F(WidgetsTest, ValidatedGuardCountsCharactersNotBytes) {
    Button* submit = MakeButton("Submit");
    GameObject* fieldGo = Rect("Pin");
    fieldGo->AddComponent<Image>();
    auto* field = fieldGo->AddComponent<InputField>();
    auto* guard = submit->gameObject()->AddComponent<PreventDoubleClickValidate>();
    guard->inptValidate = field;
    guard->resetButton = true;
    Step();

    struct Case {
        const char* text;
        bool locks;
    };
    // The limit lies between three and four characters. The second text has 6 bytes but 3 letters,
    // so counting bytes would wrongly lock the button; the last has 4 letters in 8 bytes and must
    // lock.
    const Case cases[] = {{"123", false},
                          {"\xd8\xb3\xd9\x84\xd9\x85", false},  // 3 Arabic letters, 6 bytes
                          {"1234", true},
                          {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        field->SetText(c.text);
        // The press itself goes through in all four cases; what differs is whether the button is
        // still interactable afterwards.
        ASSERT_TRUE(UI::Press("Canvas/Submit"));
        EXPECT_EQ(submit->interactable(), !c.locks);
        // Gives a locked button time to come back, so that the next case starts from an
        // interactable one.
        StepSeconds(0.55f);
        EXPECT_TRUE(submit->interactable());
    }
}

TEST_F(WidgetsTest, ItemSelectorWrapsBothWaysAndMovesTheHighlight) {
    GameObject* selGo = Rect("Selector");
    selGo->SetActive(false);  // its Awake binds the buttons: set them first
    GameObject* list = Rect("Rims", selGo);
    std::vector<GameObject*> highlights;
    for (int i = 0; i < 3; ++i) {
        Button* b = MakeButton("Rim" + std::to_string(i), list);
        GameObject* h = Rect("Highlight", b->gameObject());
        h->SetActive(false);
        b->gameObject()->AddComponent<UIItem>()->selectHeighlight = h;
        highlights.push_back(h);
    }
    Button* prev = MakeButton("Prev");
    Button* next = MakeButton("Next");
    // Added while its object is inactive, so the buttons and the listener below are in place
    // before Awake runs at SetActive(true).
    auto* sel = selGo->AddComponent<UIItemSelector>();
    sel->PreviousBttn = prev;
    sel->NextBttn = next;
    std::vector<int> changes;
    sel->OnValueChange.AddListener([&](int i) { changes.push_back(i); });
    selGo->SetActive(true);
    // The selector has found the three UIItem components below it by itself and numbered them in
    // order, so rimIndex matches the position in rimItems.
    ASSERT_EQ(sel->rimItems.size(), 3u);
    EXPECT_EQ(sel->ItemsCount, 3);
    EXPECT_EQ(sel->rimItems[2]->rimIndex, 2);

    ASSERT_TRUE(UI::Press("Canvas/Selector/Rims/Rim2"));
    EXPECT_TRUE(highlights[2]->activeSelf());
    EXPECT_EQ(sel->selectedItem, 2);
    // Stepping on from index 2 of 3 gives 3, which wraps to 0.
    ASSERT_TRUE(UI::Press("Canvas/Next"));  // after the last: the first
    EXPECT_EQ(sel->selectedItem, 0);
    EXPECT_FALSE(highlights[2]->activeSelf());
    EXPECT_TRUE(highlights[0]->activeSelf());
    ASSERT_TRUE(UI::Press("Canvas/Prev"));  // before the first: ItemsCount - 1
    EXPECT_EQ(sel->selectedItem, 2);
    // After moving from 0 to 2 this holds 2, not 0: it follows the current selection and is not a
    // record of the one before.
    EXPECT_EQ(sel->lastSelectedItem, 2);
    EXPECT_FALSE(highlights[0]->activeSelf());
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 2}));

    // Disabled, it no longer follows its own event.
    sel->SetEnabled(false);
    // The press still reaches the item's button, but the selection and highlight stay on 2, where
    // they were before the selector was disabled.
    ASSERT_TRUE(UI::Press("Canvas/Selector/Rims/Rim1"));
    EXPECT_EQ(sel->selectedItem, 2);
    EXPECT_TRUE(highlights[2]->activeSelf());
}

TEST_F(WidgetsTest, GridFitterSizesCellsToHalfTheWidthAfterTwoFrames) {
    GameObject* go = Rect("Grid");
    static_cast<RectTransform*>(go->transform())->SetSizeDelta(Vector2(900, 400));
    auto* grid = go->AddComponent<GridLayoutGroup>();
    grid->SetCellSize(Vector2(100, 180));
    go->AddComponent<GridFitter>();
    // The first frame must leave the cell size alone; the fitter only acts on the second one.
    Step();
    EXPECT_FLOAT_EQ(grid->cellSize().x, 100.0f);
    Step();
    // 900 / 2 - 55 = 395. Only the width is worked out; the height of 180 set above has to
    // survive.
    EXPECT_FLOAT_EQ(grid->cellSize().x, 900.0f / 2.0f - 55.0f);
    EXPECT_FLOAT_EQ(grid->cellSize().y, 180.0f);
}

TEST_F(WidgetsTest, FadingImageFadesInWhenEnabledAndOutBeforeItGoes) {
    GameObject* go = Rect("Hint");
    auto* img = go->AddComponent<Image>();
    img->SetColor(Color(1, 1, 1, 0));
    // Switched off before the component is added, so that the fade begins at the SetActive(true)
    // below and the timings count from there.
    go->SetActive(false);
    auto* fade = go->AddComponent<FadingEffect>();
    go->SetActive(true);
    // At 0.25 s the fade must be under way, and at 0.55 s it must be complete with alpha exactly
    // 1.
    StepSeconds(0.25f);
    EXPECT_GT(img->color().a, 0.0f);
    EXPECT_LT(img->color().a, 1.0f);
    StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(img->color().a, 1.0f);
    // Hiding goes through DisableIt because the object has to stay active while it fades: it is
    // still active 0.3 s later and inactive by 0.55 s, once alpha is 0.
    fade->DisableIt();
    StepSeconds(0.3f);
    EXPECT_TRUE(go->activeSelf());
    StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(img->color().a, 0.0f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(WidgetsTest, ButtonSoundPlaysItsClipOnTheEffectsGroup) {
    AudioMixer* mixer = AudioMixer::Create("Menu");
    AudioMixerGroup* sfx = mixer->AddGroup("SoundEffects");
    // 2205 samples at 44100 Hz are 0.05 s of sound. No time is stepped between the press and the
    // isPlaying check, so the clip cannot run out first.
    auto clip = AudioClip::Create("Click", 2205, 1, 44100);
    Button* b = MakeButton("Play");
    auto* sound = b->gameObject()->AddComponent<Brimors::Sounds::ButtonSound>();
    sound->mixer = mixer;
    sound->clpPress = clip.get();
    Step();
    // The component provides its own AudioSource by the first frame, routed to the mixer's
    // "SoundEffects" group and silent until a press.
    ASSERT_NE(sound->audioSource(), nullptr);
    EXPECT_EQ(sound->audioSource()->outputAudioMixerGroup(), sfx);
    EXPECT_FALSE(sound->audioSource()->isPlaying());
    ASSERT_TRUE(UI::Press("Canvas/Play"));
    EXPECT_TRUE(sound->audioSource()->isPlaying());
    EXPECT_EQ(sound->audioSource()->clip(), clip.get());
    // The clip belongs to this test and is freed when it returns, so the object whose source still
    // points to it is destroyed first.
    Object::DestroyImmediate(b->gameObject());
}

TEST_F(WidgetsTest, AlignmentFixAppliesTheLanguageOnceAfterOneSecond) {
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::Arabic);
    auto* text = Rect("Label")->AddComponent<Text>();
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetFontSize(30);
    auto* fix = text->gameObject()->AddComponent<AlignmentFix>();
    fix->OverrideAlignment = true;
    fix->OverrideSize = true;
    fix->ArabicSize = 36.0f;
    fix->EnglishSize = 28.0f;
    // At 0.9 s the text must be untouched; by 1.1 s the Arabic settings are in, right-aligned at
    // size 36.
    StepSeconds(0.9f);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);
    StepSeconds(0.2f);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(text->fontSize(), 36);
    // If the component applied the language again, the size would drop to the English 28 within
    // the next two seconds.
    Brimors::GameSettings::SetSelectedLanguage(Brimors::Language::English);
    StepSeconds(2.0f);  // once only
    EXPECT_EQ(text->fontSize(), 36);
}

TEST_F(WidgetsTest, DropdownArrowTurnsOnSelectionAndOnClick) {
    GameObject* go = Rect("Quality");
    go->AddComponent<Image>();
    go->AddComponent<Dropdown>();
    GameObject* arrow = Rect("Arrow", go);
    auto* da = go->AddComponent<DropdownArrow>();
    da->ArrowIcon = arrow->transform();
    BaseEventData e;
    // Calls the handler directly, so that selection is tested without a click.
    da->OnSelect(e);
    StepSeconds(0.35f);
    // A quarter turn in the negative direction: -90 degrees reads back as 270.
    EXPECT_NEAR(arrow->transform()->localEulerAngles().z, 270.0f, 0.01f);
    ASSERT_TRUE(UI::Press("Canvas/Quality"));  // selects, then clicks: the click wins
    StepSeconds(0.35f);
    EXPECT_NEAR(arrow->transform()->localEulerAngles().z, 90.0f, 0.01f);
}

}  // namespace
