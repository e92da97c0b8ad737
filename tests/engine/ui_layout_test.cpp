// Layout groups, layout elements and content size fitters, run by the frame's PreRender stage or at once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui_fixture.h"

namespace {

// Tests add a layout group to `panel`, fill it through Child(), run a layout pass and compare
// world rects with values worked out from the panel's edges. The pass comes from Step() or from a
// forced rebuild, and the rects are read after it. `kids` keeps the children in creation order,
// which is also the order in which the groups place them.
class UiLayoutTest : public UiTest {
protected:
    // A 400 x 100 panel in the middle of the screen: x 440..840, y 310..410.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        panel = MakeRect("Panel", canvas, {0, 0}, {400, 100});
    }
    // The 30 x 30 size and the preferred width differ on purpose: a test can tell from the result
    // whether the group used the child's own size or its LayoutElement.
    GameObject* Child(const std::string& name, float preferredWidth) {
        GameObject* c = MakeRect(name, panel, {0, 0}, {30, 30});
        c->AddComponent<LayoutElement>()->SetPreferredWidth(preferredWidth);
        kids.push_back(c);
        return c;
    }
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    std::vector<GameObject*> kids;
};

TEST_F(UiLayoutTest, HorizontalGroupPlacesChildrenWithPaddingAndSpacing) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    // The order is left, right, top, bottom.
    group->SetPadding(RectOffset(10, 20, 5, 5));
    group->SetSpacing(15);
    // Without expansion the children keep their preferred widths and the spare room stays empty on
    // the right.
    group->SetChildForceExpandWidth(false);
    Child("A", 50);
    Child("B", 60);
    Child("C", 70);
    Step();  // layout runs before rendering
    // 440 + 10 padding = 450, then 450 + 50 + 15 = 515 and 515 + 60 + 15 = 590.
    const float left[] = {450, 515, 590};
    const float width[] = {50, 60, 70};
    for (int i = 0; i < 3; ++i) {
        const Rect r = RT(kids[static_cast<size_t>(i)])->worldRect();
        EXPECT_NEAR(r.x, left[i], 1e-3f) << i;
        EXPECT_NEAR(r.width, width[i], 1e-3f) << i;
        // Height controlled and expanded: the panel minus the vertical padding.
        EXPECT_NEAR(r.y, 315, 1e-3f) << i;
        EXPECT_NEAR(r.height, 90, 1e-3f) << i;
    }
    EXPECT_NEAR(group->preferredWidth(), 10 + 50 + 15 + 60 + 15 + 70 + 20, 1e-3f);
}

TEST_F(UiLayoutTest, ForceExpandSharesTheSpareWidth) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    group->SetPadding(RectOffset(10, 20, 5, 5));
    group->SetSpacing(15);
    Child("A", 50);
    Child("B", 60);
    Child("C", 70);
    // Lays the panel out at once, without running a frame.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RT(panel));
    // 400 - 30 padding - 30 spacing - 180 preferred = 160 spare, a third each.
    const float extra = 160.0f / 3.0f;
    // The children start at 450, 568.33 and 696.67; the last one ends at 820, which is the panel's
    // right edge 840 less the padding of 20.
    float x = 450;
    for (int i = 0; i < 3; ++i) {
        const Rect r = RT(kids[static_cast<size_t>(i)])->worldRect();
        const float w = 50.0f + 10.0f * static_cast<float>(i) + extra;
        EXPECT_NEAR(r.x, x, 1e-3f) << i;
        EXPECT_NEAR(r.width, w, 1e-3f) << i;
        x += w + 15;
    }
}

TEST_F(UiLayoutTest, UncontrolledChildrenKeepTheirSizeAndAlignInTheirCell) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    // With width control off, the child's own 30 counts and not its preferred 50 or 60. The spare
    // 400 - 60 = 340 gives each child 170, hence two cells of 200; preferred widths would have
    // made them 195 and 205.
    group->SetChildControlWidth(false);
    group->SetChildControlHeight(false);
    group->SetChildForceExpandHeight(false);
    group->SetChildAlignment(TextAnchor::MiddleCenter);
    Child("A", 50);
    Child("B", 60);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RT(panel));
    // Two 200-wide cells; each 30 x 30 child in the middle of its cell, vertically centred.
    EXPECT_NEAR(RT(kids[0])->worldRect().x, 440 + 85, 1e-3f);
    EXPECT_NEAR(RT(kids[1])->worldRect().x, 640 + 85, 1e-3f);
    EXPECT_NEAR(RT(kids[0])->worldRect().width, 30, 1e-3f);
    // Vertically (100 - 30) / 2 = 35 above the panel's lower edge at 310.
    EXPECT_NEAR(RT(kids[1])->worldRect().y, 345, 1e-3f);
}

TEST_F(UiLayoutTest, InactiveAndIgnoredChildrenTakeNoPlace) {
    auto* group = panel->AddComponent<HorizontalLayoutGroup>();
    group->SetChildForceExpandWidth(false);
    Child("A", 50);
    GameObject* hidden = Child("Hidden", 80);
    GameObject* floating = Child("Floating", 90);
    GameObject* last = Child("B", 60);
    // Both skipped children stand between A and B, so a place given to either would push B to the
    // right.
    hidden->SetActive(false);
    floating->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    RT(floating)->SetAnchoredPosition(Vector2(7, 7));
    Step();
    // 440 + 50: B follows A directly. Counting the hidden child would have put it at 570.
    EXPECT_NEAR(RT(last)->worldRect().x, 490, 1e-3f);
    EXPECT_EQ(RT(floating)->anchoredPosition(), Vector2(7, 7));
}

TEST_F(UiLayoutTest, VerticalListOfTextsSizedByAContentSizeFitter) {
    // The usual scroll-list content: top-stretched, growing downwards with its texts.
    GameObject* content = CreateUIObject("Content", panel->transform());
    // The arguments are anchor min, anchor max, pivot, position and size. The pivot at the top
    // edge pins the top of the list, so a change of height moves its bottom.
    RT(content)->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    auto* list = content->AddComponent<VerticalLayoutGroup>();
    list->SetPadding(RectOffset(0, 0, 4, 6));
    list->SetSpacing(2);
    list->SetChildForceExpandHeight(false);
    // The fitter drives the height alone; the width follows from the anchors stretched over the
    // panel.
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Text*> lines;
    for (const char* s : {"one", "two lines\nhere", "three"}) {
        GameObject* row = CreateUIObject("Row", content->transform());
        Text* t = row->AddComponent<Text>();
        t->SetFontSize(20);
        t->SetText(s);
        lines.push_back(t);
    }
    Step();
    // Lines of 1.15 x 20 = 23: heights 23, 46, 23.
    EXPECT_NEAR(RT(content)->rect().height, 4 + 23 + 2 + 46 + 2 + 23 + 6, 1e-3f);
    EXPECT_NEAR(RT(lines[1]->gameObject())->rect().height, 46, 1e-3f);
    EXPECT_NEAR(RT(lines[2]->gameObject())->worldRect().yMax(), 410 - 4 - 23 - 2 - 46 - 2, 1e-3f);
    // Texts stretch over the width (controlled and force-expanded).
    EXPECT_NEAR(RT(lines[0]->gameObject())->rect().width, 400, 1e-3f);

    // A longer text grows the list at the next layout pass, or at once when forced.
    lines[0]->SetText("one\nmore");
    // The first row grows from 23 to 46, which takes the list from 106 to 129 without a frame.
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(RT(content)->rect().height, 4 + 46 + 2 + 46 + 2 + 23 + 6, 1e-3f);
}

TEST_F(UiLayoutTest, GridFillsRowsFromTheTopLeft) {
    RT(panel)->SetSizeDelta(Vector2(230, 200));  // x 525..755, y 260..460
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->SetCellSize(Vector2(100, 50));
    grid->SetSpacing(Vector2(10, 10));
    grid->SetPadding(RectOffset(5, 5, 5, 5));
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    // The preferred width of 0 has no effect, because the grid gives every child the cell size.
    for (int i = 0; i < 5; ++i) Child("Cell" + std::to_string(i), 0);
    Step();
    for (int i = 0; i < 5; ++i) {
        const Rect r = RT(kids[static_cast<size_t>(i)])->worldRect();
        // Integer division gives the row: child 4 is in column 0 of row 2, at x 530 with its top
        // at 335.
        const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        // 530 is the panel's left edge 525 plus the padding; a column step is 100 + 10 and a row
        // step 50 + 10.
        EXPECT_NEAR(r.x, 530 + 110 * col, 1e-3f) << i;
        EXPECT_NEAR(r.yMax(), 455 - 60 * row, 1e-3f) << i;
        EXPECT_NEAR(r.width, 100, 1e-3f);
        EXPECT_NEAR(r.height, 50, 1e-3f);
    }
    // Five cells in two columns need three rows; the 10 comes off because no spacing follows the
    // last row.
    EXPECT_NEAR(grid->preferredHeight(), 5 + 3 * 60 - 10 + 5, 1e-3f);

    // The first child now takes the right column and the second the left. The block of cells
    // itself stays put: it still begins at 530 and ends at 740, not at the padded right edge 750.
    grid->SetStartCorner(GridLayoutGroup::Corner::UpperRight);
    Step();
    EXPECT_NEAR(RT(kids[0])->worldRect().x, 640, 1e-3f);
    EXPECT_NEAR(RT(kids[1])->worldRect().x, 530, 1e-3f);
}

}  // namespace
