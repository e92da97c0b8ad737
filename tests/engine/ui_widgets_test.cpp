// Slider, Toggle with ToggleGroup, Dropdown and ScrollRect (with its scrollbar).
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UI.h"
#include "ui_fixture.h"

namespace {

// Drives the widgets through their public setters, UI::Press paths and scripted touches, then
// checks values, events and layout. Each test hangs its widgets on the one canvas that SetUp
// makes, and the scroll tests add a view with larger content on top of that. Listeners append to
// vectors local to the test, which are cleared before a step whose events are to be counted alone.
// Checks build on the state left by the ones before them, so the order inside a test matters.
class UiWidgetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
    }
    GameObject* canvas = nullptr;
};

TEST_F(UiWidgetTest, SliderClampsRoundsAndNotifiesOnlyRealChanges) {
    auto* slider = MakeWidget<Slider>("Volume", canvas);
    GameObject* fill = CreateUIObject("Fill", slider->transform());
    slider->SetFillRect(RT(fill));
    std::vector<float> events;
    slider->onValueChanged().AddListener([&](float v) { events.push_back(v); });

    struct Step {
        float set;
        float value;
        bool notify;
    };
    const Step steps[] = {{0.5f, 0.5f, true}, {2.0f, 1.0f, true}, {-1.0f, 0.0f, true}, {0.0f, 0.0f, false}};
    // Each row starts from the value the row before it left. The last one sets 0 when the clamped
    // -1 has already put the slider at 0, so nothing is raised.
    for (const Step& s : steps) {
        events.clear();
        slider->SetValue(s.set);
        EXPECT_FLOAT_EQ(slider->value(), s.value) << s.set;
        EXPECT_EQ(events.size(), s.notify ? 1u : 0u) << s.set;
    }

    // A new range re-clamps the value and says so.
    events.clear();
    // Raising the minimum lifts the value from 0 to 1 and raises the one event. The maximum of 10
    // then leaves 1 in range and adds none.
    slider->SetMinValue(1);
    slider->SetMaxValue(10);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_EQ(events, std::vector<float>{1});

    // Whole numbers round halves to even.
    slider->SetWholeNumbers(true);
    // Cleared after the switch to whole numbers, so only the three sets count: 2.5 gives 2, 3.5
    // gives 4, and 3.6 gives 4 again, which is no change.
    events.clear();
    slider->SetValue(2.5f);
    slider->SetValue(3.5f);
    slider->SetValue(3.6f);
    EXPECT_EQ(events, (std::vector<float>{2, 4}));

    events.clear();
    slider->SetValueWithoutNotify(7);
    EXPECT_FLOAT_EQ(slider->value(), 7);
    EXPECT_TRUE(events.empty());
    // (7 - 1) / (10 - 1) = 6/9. The fill's right anchor carries the same fraction, so the silent
    // set still has to move the fill.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 6.0f / 9.0f);
    EXPECT_NEAR(RT(fill)->anchorMax().x, 6.0f / 9.0f, 1e-6f);

    // 1 + 0.5 * 9 = 5.5, and unlike the silent set above this one notifies.
    slider->SetNormalizedValue(0.5f);  // 5.5 rounds to 6
    EXPECT_EQ(events, std::vector<float>{6});
}

TEST_F(UiWidgetTest, SliderFollowsAFingerOnItsTrack) {
    auto* slider = MakeWidget<Slider>("Volume", canvas, {0, 0}, {400, 40});  // x 440..840
    GameObject* area = CreateUIObject("Fill Area", slider->transform());
    // Stretched over the whole slider with no margins, so the track is the full 400 pixels and a
    // touch maps straight to a fraction of them.
    RT(area)->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    GameObject* fill = CreateUIObject("Fill", area->transform());
    fill->AddComponent<Image>();
    slider->SetFillRect(RT(fill));
    // (740 - 440) / 400 = 0.75.
    ScriptedInput::TouchBegin(0, Vector2(740, 360));
    Engine::Step();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
    // (540 - 440) / 400 = 0.25. The finger also drifts 5 pixels in y, which must not affect a
    // horizontal slider.
    ScriptedInput::TouchMove(0, Vector2(540, 365));
    Engine::Step();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
    ScriptedInput::TouchEnd(0);
    // Lifting the finger must leave the value where the last move put it.
    Engine::Step(2);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
}

TEST_F(UiWidgetTest, ToggleGroupKeepsOneOn) {
    GameObject* groupObject = MakeRect("Shadows", canvas, {0, 0}, {400, 100});
    auto* group = groupObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> events;
    for (int i = 0; i < 3; ++i) {
        // The names become part of the UI::Press paths below. The x offsets are -120, 0 and 120.
        auto* t = MakeWidget<Toggle>("Option" + std::to_string(i), groupObject, {-120.0f + 120.0f * i, 0});
        GameObject* check = CreateUIObject("Checkmark", t->transform());
        t->SetGraphic(check->AddComponent<Image>());
        t->SetGroup(group);
        // The index is captured by value because the listener outlives the loop pass that made it.
        // Entries read as index plus sign, such as "1+" for Option1 going on.
        t->onValueChanged().AddListener(
            [&events, i](bool on) { events.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Step();  // the group starts: with none on, the first goes on
    EXPECT_EQ(events, std::vector<std::string>{"0+"});

    events.clear();
    ASSERT_TRUE(UI::Press("Canvas/Shadows/Option1"));
    // The order is part of the check: the old toggle reports going off before the pressed one
    // reports going on.
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[1]);

    // Pressing the one that is on changes nothing: the group must keep one.
    events.clear();
    ASSERT_TRUE(UI::Press("Canvas/Shadows/Option1"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(toggles[1]->isOn());

    // Without notifying, the others still go off, silently.
    toggles[2]->SetIsOnWithoutNotify(true);
    // The vector was last cleared before the second press, so this covers that press and the
    // silent switch together.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(toggles[1]->isOn());
    StepSeconds(0.2f);  // the check marks fade over 0.1 s
    // The mark is shown and hidden through the alpha of its render colour, so the fade must have
    // ended before exact values can be compared.
    EXPECT_FLOAT_EQ(toggles[2]->graphic()->renderColor().a, 1.0f);
    EXPECT_FLOAT_EQ(toggles[1]->graphic()->renderColor().a, 0.0f);

    // With switching off allowed, pressing the active toggle turns it off and the group may be
    // left with none on.
    group->SetAllowSwitchOff(true);
    ASSERT_TRUE(UI::Press("Canvas/Shadows/Option2"));
    EXPECT_EQ(events, std::vector<std::string>{"2-"});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiWidgetTest, DropdownShowsTheChosenOptionAndPicksFromItsList) {
    auto* dropdown = MakeWidget<Dropdown>("Quality", canvas);
    Text* caption = CreateUIObject("Label", dropdown->transform())->AddComponent<Text>();
    dropdown->SetCaptionText(caption);
    std::vector<int> events;
    dropdown->onValueChanged().AddListener([&](int v) { events.push_back(v); });

    // The value is already 0, so filling the list only updates the caption. The events checked
    // below hold no entry for it.
    dropdown->AddOptions(std::vector<std::string>{"Low", "Mid", "High"});
    EXPECT_EQ(caption->text(), "Low");
    // Of these three sets only the first changes the value, from 0 to 2.
    dropdown->SetValue(2);
    dropdown->SetValue(2);
    dropdown->SetValue(9);  // clamped to 2: no change
    EXPECT_EQ(caption->text(), "High");
    EXPECT_EQ(events, std::vector<int>{2});
    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(caption->text(), "Mid");
    EXPECT_EQ(events.size(), 1u);

    // Options edited in place show after RefreshShownValue.
    auto opts = dropdown->options();
    // The edit is made on a local list and reaches the dropdown through SetOptions. Index 1 is the
    // current choice, so the caption must change with it.
    opts[1].text = "Medium";
    dropdown->SetOptions(opts);
    EXPECT_EQ(caption->text(), "Medium");
    // Clearing also resets the value to 0, which is why the refilled list starts at "Low" and not
    // at the earlier choice.
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text(), "");
    dropdown->AddOptions(std::vector<std::string>{"Low", "Mid", "High"});
    EXPECT_EQ(caption->text(), "Low");

    ASSERT_TRUE(UI::Press("Canvas/Quality"));
    ASSERT_TRUE(dropdown->IsExpanded());
    // Opening the list also puts a Blocker directly under the canvas, which catches taps beside
    // the list.
    EXPECT_NE(UI::Find("Canvas/Blocker"), nullptr);
    events.clear();
    // An item's object name is built from its index and its text.
    ASSERT_TRUE(UI::Press("Canvas/Quality/Dropdown List/Viewport/Content/Item 2: High"));
    EXPECT_EQ(events, std::vector<int>{2});
    EXPECT_EQ(caption->text(), "High");
    EXPECT_FALSE(dropdown->IsExpanded());
    // IsExpanded turns false within the press, while the list and blocker objects are looked up
    // only after another frame.
    Step();
    EXPECT_EQ(UI::Find("Canvas/Quality/Dropdown List"), nullptr);
    EXPECT_EQ(UI::Find("Canvas/Blocker"), nullptr);

    // Tapping beside the open list closes it and keeps the value.
    ASSERT_TRUE(UI::Press("Canvas/Quality"));
    ASSERT_TRUE(UI::Press("Canvas/Blocker"));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
}

// Puts 600 x 1300 content in a 200 x 300 view, which leaves 400 to scroll sideways and 1000 up and
// down. The expected positions in the tests come from these two numbers.
class UiScrollTest : public UiWidgetTest {
protected:
    void SetUp() override {
        UiWidgetTest::SetUp();
        view = MakeRect("Scroll", canvas, {0, 0}, {200, 300});  // x 540..740, y 210..510
        view->AddComponent<Image>();
        scroll = view->AddComponent<ScrollRect>();
        content = CreateUIObject("Content", view->transform());
        // Anchors and pivot are all at the top-left corner, so position (0, 0) shows the content's
        // top-left. Scrolling right takes x towards -400 and scrolling down takes y towards 1000.
        RT(content)->SetLayout({0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 1300});
        scroll->SetContent(RT(content));
        scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    }
    GameObject* view = nullptr;
    GameObject* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(UiScrollTest, NormalizedPositionsRoundTrip) {
    // Top-left of the content in view: left edge and top edge.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    for (float v : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        scroll->SetVerticalNormalizedPosition(v);
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), v, 1e-5f);
        // Vertical 1 is the top and 0 the bottom, so 0.25 puts the content at 1000 * 0.75 = 750.
        EXPECT_NEAR(RT(content)->anchoredPosition().y, 1000.0f * (1.0f - v), 1e-3f);
    }
    scroll->SetHorizontalNormalizedPosition(0.5f);
    // Half of the 400 pixels of sideways travel, to the left.
    EXPECT_NEAR(RT(content)->anchoredPosition().x, -200.0f, 1e-3f);
    scroll->SetNormalizedPosition(Vector2(0.25f, 0.75f));
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.75f, 1e-5f);

    std::vector<Vector2> changes;
    scroll->onValueChanged().AddListener([&](Vector2 p) { changes.push_back(p); });
    Step();  // the first frame only records where the content is
    scroll->SetVerticalNormalizedPosition(0.0f);
    Step();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0].y, 0.0f, 1e-5f);
}

TEST_F(UiScrollTest, ClampedAndElasticMovementKeepTheContentInside) {
    // Both offsets would open a gap, 50 at the left and 80 at the top. Clamped movement must
    // remove them within one frame.
    RT(content)->SetAnchoredPosition(Vector2(50, -80));  // pulled past the top-left corner
    Step();
    EXPECT_EQ(RT(content)->anchoredPosition(), Vector2(0, 0));

    scroll->SetMovementType(ScrollRect::MovementType::Elastic);
    // The limit is 1300 - 300 = 1000.
    RT(content)->SetAnchoredPosition(Vector2(0, 1100));  // 100 past the bottom
    Step();
    EXPECT_GT(RT(content)->anchoredPosition().y, 1000.0f);  // springs back over time
    StepSeconds(2.0f);
    EXPECT_NEAR(RT(content)->anchoredPosition().y, 1000.0f, 0.5f);
}

TEST_F(UiScrollTest, ScrollbarDrivesAndFollowsTheContent) {
    auto* bar = MakeWidget<Scrollbar>("Bar", canvas, {110, 0}, {20, 300});
    // With this direction the bar's value is 0 at the bottom and 1 at the top, the same sense as
    // the vertical normalized position, so the two can be compared directly.
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    GameObject* handle = CreateUIObject("Handle", bar->transform());
    bar->SetHandleRect(RT(handle));
    scroll->SetVerticalScrollbar(bar);
    Step();
    // The handle's size is the visible share of the content, about 0.23.
    EXPECT_NEAR(bar->size(), 300.0f / 1300.0f, 1e-5f);
    EXPECT_NEAR(bar->value(), 1.0f, 1e-5f);
    bar->SetValue(0.0f);  // as a tween of the chat's scrollbar does
    // Read without a step: the bar moves the content within SetValue. The other way round, the bar
    // is read after a frame.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    Step();
    EXPECT_NEAR(bar->value(), 0.5f, 1e-5f);
}

TEST_F(UiScrollTest, DraggingAFingerScrollsAndFlings) {
    // The whole path from y 300 to 400 stays inside the view. Moving the finger up pushes the
    // content up, so its y grows.
    ScriptedInput::TouchBegin(0, Vector2(640, 300));
    Engine::Step();
    ScriptedInput::TouchMove(0, Vector2(640, 340));
    Engine::Step();
    ScriptedInput::TouchMove(0, Vector2(640, 400));
    Engine::Step();
    EXPECT_TRUE(scroll->dragging());
    // The drag starts once past the 10-pixel threshold (at 340); from there the content follows the finger.
    EXPECT_NEAR(RT(content)->anchoredPosition().y, 60.0f, 1e-3f);
    ScriptedInput::TouchEnd(0);
    Engine::Step();
    EXPECT_FALSE(scroll->dragging());
    // Read after the release has been handled, so further movement can only come from inertia and
    // not from the finger.
    const float released = RT(content)->anchoredPosition().y;
    StepSeconds(0.5f);
    EXPECT_GT(RT(content)->anchoredPosition().y, released);  // inertia carries it on
}

}  // namespace
