// The EventSystem driven by scripted touches and mouse, and the UI path helpers for tests and bots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/UI.h"
#include "ui_fixture.h"

namespace {

// Drives buttons with scripted touches and mouse and through the UI path helpers, then checks
// which ones clicked. Buttons made by the fixture add their names to one shared list, so a test
// reads both the order and the number of clicks from it. Scripted input needs a Step before its
// result is read, while UI::Press has clicked by the time it returns. Positions are pixels on a
// 1280x720 canvas with y running upwards, and a button made without an offset covers the middle
// point.
class UiEventSystemTest : public UiTest {
protected:
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 pos = {}) {
        Button* b = MakeWidget<Button>(name, parent, pos);
        // The name is captured by copy, because the listener runs long after the argument is gone.
        b->onClick().AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Steps inside, so callers can check the clicks straight away.
    void Tap(Vector2 at) {
        ScriptedInput::Tap(at);
        Step(3);
    }
    const Vector2 centre{640, 360};
    std::vector<std::string> clicks;
};

TEST_F(UiEventSystemTest, ATapHitsTheTopmostCanvas) {
    GameObject* front = MakeCanvas("Front", 5);  // made first: creation order must not decide
    GameObject* back = MakeCanvas("Back", 0);
    MakeButton("Upper", front);
    MakeButton("Lower", back);
    Tap(centre);
    EXPECT_EQ(clicks, std::vector<std::string>{"Upper"});

    // Order -1 now sorts below the other canvas's 0, so the same point reaches Lower without
    // either canvas being rebuilt.
    front->GetComponent<Canvas>()->SetSortingOrder(-1);
    Tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Upper", "Lower"}));

    // Within a canvas, later siblings draw (and are hit) on top.
    MakeButton("Sibling", back);
    // Lower and Sibling cover the same pixels with equal canvas order; only their place among the
    // children decides.
    Tap(centre);
    EXPECT_EQ(clicks.back(), "Sibling");
}

TEST_F(UiEventSystemTest, CanvasGroupsBlockInteractionOrLetRaycastsThrough) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {}, {400, 300});
    auto* group = panel->AddComponent<CanvasGroup>();
    Button* button = MakeButton("Play", panel);

    // The button's own flag stays untouched: the group alone makes it unusable.
    group->SetInteractable(false);
    EXPECT_FALSE(button->IsInteractable());
    Tap(centre);
    EXPECT_TRUE(clicks.empty());
    StepSeconds(0.2f);  // the tint fades to the disabled colour
    EXPECT_NEAR(button->targetGraphic()->renderColor().a, button->colors().disabledColor.a, 1e-4f);

    // A child group that ignores its parents makes it usable again.
    GameObject* inner = MakeRect("Inner", panel, {}, {200, 100});
    inner->AddComponent<CanvasGroup>()->SetIgnoreParentGroups(true);
    // Inner is centred in the panel, so the button still lies under the tapped point after the
    // move.
    button->transform()->SetParent(inner->transform(), false);
    EXPECT_TRUE(button->IsInteractable());
    Tap(centre);
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});

    // An overlay in front that does not block ray casts lets the tap through; one that blocks stops it.
    GameObject* overlay = MakeCanvas("Overlay", 10);
    GameObject* shade = MakeRect("Shade", overlay, {}, {1280, 720});
    shade->AddComponent<Image>();
    auto* shadeGroup = shade->AddComponent<CanvasGroup>();
    shadeGroup->SetBlocksRaycasts(false);
    Tap(centre);
    EXPECT_EQ(clicks.size(), 2u);
    shadeGroup->SetBlocksRaycasts(true);
    Tap(centre);
    EXPECT_EQ(clicks.size(), 2u);
    // The group still blocks here, but a group only matters for graphics that are themselves ray
    // cast targets. With the image opted out, nothing in the overlay is left to hit.
    shade->GetComponent<Image>()->SetRaycastTarget(false);
    Tap(centre);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(UiEventSystemTest, AGraphicOutsideItsMaskIsNotHit) {
    GameObject* canvas = MakeCanvas();
    GameObject* view = MakeRect("View", canvas, {}, {200, 100});  // y 310..410
    view->AddComponent<RectMask2D>();
    MakeButton("Half", view, {0, 40});  // y 380..420: the top 10 pixels are clipped away
    // y 415 is inside the button (380..420) but above the mask's top edge at 410; y 400 below is
    // inside both.
    Tap(Vector2(640, 415));
    EXPECT_TRUE(clicks.empty());
    Tap(Vector2(640, 400));
    EXPECT_EQ(clicks, std::vector<std::string>{"Half"});
}

TEST_F(UiEventSystemTest, ReleasingOffTheButtonIsNoClick) {
    GameObject* canvas = MakeCanvas();
    Button* button = MakeButton("Play", canvas);
    ScriptedInput::TouchBegin(3, centre);
    Step();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(3));
    // The button spans x 560..720 and y 340..380, so this point is well off it while the finger is
    // still down.
    ScriptedInput::TouchMove(3, Vector2(100, 100));
    Step();
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
    ScriptedInput::TouchEnd(3);
    Step(2);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiEventSystemTest, TheMouseStandsInForATouch) {
    GameObject* canvas = MakeCanvas();
    Button* button = MakeButton("Play", canvas);
    ScriptedInput::MouseMove(centre);
    Step();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Highlighted);
    // Pointer id -1 stands for the mouse; touches use their finger id.
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(-1));
    ScriptedInput::MouseDown(centre);
    Step();
    ScriptedInput::MouseUp(centre);
    Step();
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
    ScriptedInput::MouseMove(Vector2(5, 5));
    Step();
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
    // The click left the button selected, so moving the mouse away does not bring it back to its
    // normal state.
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Selected);
}

TEST_F(UiEventSystemTest, PressByPathRefusesWhatAFingerCouldNotPress) {
    GameObject* canvas = MakeCanvas();
    GameObject* menu = MakeRect("MainMenu", canvas, {}, {600, 400});
    Button* play = MakeButton("PlayBtn", menu);
    MakeRect("Title", menu);

    ASSERT_TRUE(UI::Press("Canvas/MainMenu/PlayBtn"));
    EXPECT_EQ(clicks, std::vector<std::string>{"PlayBtn"});
    EXPECT_EQ(UI::Find("Canvas/MainMenu/PlayBtn"), play->gameObject());

    struct Case {
        // Runs inside the loop, just before the press, so each case starts from the state the
        // previous one restored.
        std::function<void()> setUp;
        std::string line;
    };
    const std::vector<Case> cases = {
        {[&] { play->gameObject()->SetActive(false); },
         "[UI] Press refused: Canvas/MainMenu/PlayBtn is not active in the hierarchy"},
        {[&] { menu->SetActive(false); }, "[UI] Press refused: Canvas/MainMenu/PlayBtn is not active in the hierarchy"},
        {[&] { play->SetInteractable(false); }, "[UI] Press refused: Canvas/MainMenu/PlayBtn is not interactable"},
        {[&] { play->SetEnabled(false); }, "[UI] Press refused: Canvas/MainMenu/PlayBtn is not interactable"},
        {[&] { menu->AddComponent<CanvasGroup>()->SetInteractable(false); },
         "[UI] Press refused: Canvas/MainMenu/PlayBtn is blocked by the non-interactable CanvasGroup on Canvas/MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.setUp();
        // The first two cases expect the same line, so without clearing, the first one's message
        // could satisfy the second.
        log->Clear();
        EXPECT_FALSE(UI::Press("Canvas/MainMenu/PlayBtn"));
        EXPECT_TRUE(Logged(c.line)) << LogText();
        EXPECT_FALSE(UI::Press(play->gameObject()));
        EXPECT_EQ(clicks.size(), 1u);
        // Undo for the next case.
        play->gameObject()->SetActive(true);
        menu->SetActive(true);
        play->SetInteractable(true);
        play->SetEnabled(true);
        // Removed at once, since no Step runs before the next press: a group still attached would
        // refuse the final press after the loop.
        if (auto* g = menu->GetComponent<CanvasGroup>()) Object::DestroyImmediate(g);
    }
    EXPECT_FALSE(UI::Press("Canvas/MainMenu/Nope"));
    EXPECT_TRUE(Logged("[UI] Press refused: Canvas/MainMenu/Nope not found"));
    EXPECT_FALSE(UI::Press("Canvas/MainMenu/Title"));
    EXPECT_TRUE(Logged("[UI] Press refused: Canvas/MainMenu/Title has nothing to press"));
    ASSERT_TRUE(UI::Press(play->gameObject()));
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiEventSystemTest, FindPrefersActiveObjectsAmongNamesakes) {
    GameObject* canvas = MakeCanvas();
    GameObject* first = MakeRect("Item", canvas);
    GameObject* second = MakeRect("Item", canvas);
    first->SetActive(false);
    EXPECT_EQ(UI::Find("Canvas/Item"), second);
    second->SetActive(false);
    // With no active match left, Find falls back to an inactive one, here the earlier sibling.
    EXPECT_EQ(UI::Find("Canvas/Item"), first);
    EXPECT_EQ(UI::Find(""), nullptr);
    EXPECT_EQ(UI::Find("Elsewhere/Item"), nullptr);
}

TEST_F(UiEventSystemTest, DescribeListsTheVisibleTree) {
    GameObject* canvas = MakeCanvas("HUD", 2);
    GameObject* menu = MakeRect("Menu", canvas, {}, {400, 200});
    Button* play = MakeButton("Play", menu, {0, 50});
    GameObject* label = MakeRect("Label", play->gameObject());
    label->AddComponent<Text>()->SetText("Play\nnow");
    MakeRect("Gone", menu)->SetActive(false);
    play->SetInteractable(false);
    // Rects print as left,bottom then size: Play is centred at (640, 410) and 160x40, so it starts
    // at 640-80, 410-20 = 560,390. The inactive Gone is left out, and the line break in the label
    // is escaped so that each object keeps to one line.
    EXPECT_EQ(UI::Describe(),
              "HUD [Canvas order=2] @(0,0 1280x720)\n"
              "  Menu @(440,260 400x200)\n"
              "    Play [Image] [Button disabled] @(560,390 160x40)\n"
              "      Label [Text \"Play\\nnow\"] @(590,360 100x100)\n");
    // Given a path, the listing starts at that object with no indent.
    EXPECT_EQ(UI::Describe("HUD/Menu/Play/Label"), "Label [Text \"Play\\nnow\"] @(590,360 100x100)\n");
}

}  // namespace
