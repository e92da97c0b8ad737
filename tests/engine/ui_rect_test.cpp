// RectTransform placement: anchors, pivot, offsets, parent resizes, direct transform writes, and the
// root canvas sized to the screen by its scaler.
#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/CanvasScaler.h"
#include "ui_fixture.h"

namespace {

// Takes the lower-left corner and the size, with a tolerance for float rounding. A failure is
// reported at the lines in here, so callers that loop add a SCOPED_TRACE to tell their cases
// apart.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class UiRectTest : public UiTest {};

TEST_F(UiRectTest, RootCanvasCoversTheScreenInPixels) {
    GameObject* canvas = MakeCanvas();
    // The local rect is measured from the pivot in the centre, hence the negative corner; the
    // world rect is in screen pixels from the lower-left corner of the screen.
    ExpectRect(RT(canvas)->rect(), -640, -360, 1280, 720);
    ExpectRect(RT(canvas)->worldRect(), 0, 0, 1280, 720);
}

TEST_F(UiRectTest, AnchorsAndPivotPlaceTheRect) {
    GameObject* canvas = MakeCanvas();
    // The fields before `world` stand in the order of SetLayout's parameters; `world` is the
    // expected rect as x, y, width, height.
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect world;
    };
    // The position places the pivot relative to the anchors, and the size is added to the distance
    // between them. First row: 640 + 10 - 100 = 550 and 360 + 20 - 50 = 330. In the fourth row the
    // anchors are 1280 apart, so a size of -20 gives a width of 1260.
    const Case cases[] = {
        // centre anchors, centre pivot
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {200, 100}, {550, 330, 200, 100}},
        // centre anchors, pivot at the lower-left corner
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {200, 100}, {650, 380, 200, 100}},
        // top-right corner anchor, pivot top-right: a box hugging the corner
        {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 30}, {1225, 685, 50, 30}},
        // stretched horizontally along the bottom edge
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-20, 40}, {10, 8, 1260, 40}},
        // stretched both ways with a margin of 10
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
    };
    for (const Case& c : cases) {
        GameObject* go = CreateUIObject("R", canvas->transform());
        RT(go)->SetLayout(c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " pos " << c.pos.x);
        ExpectRect(RT(go)->worldRect(), c.world.x, c.world.y, c.world.width, c.world.height);
    }
}

TEST_F(UiRectTest, OffsetsAreEdgesRelativeToTheAnchors) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = RT(CreateUIObject("Panel", canvas->transform()));
    rt->SetAnchorMin(Vector2(0, 0));
    rt->SetAnchorMax(Vector2(1, 1));
    // Each offset is measured from its own anchor corner, so an inset from the right or the top is
    // negative in the max offset.
    rt->SetOffsetMin(Vector2(10, 20));
    rt->SetOffsetMax(Vector2(-30, -40));
    // The size delta is max offset minus min offset: -30 - 10 and -40 - 20.
    EXPECT_EQ(rt->sizeDelta(), Vector2(-40, -60));
    // With the pivot in the centre, the position is the midpoint of the two offsets: (10 - 30) / 2
    // and (20 - 40) / 2.
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-10, -10));
    ExpectRect(rt->worldRect(), 10, 20, 1240, 660);
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-30, -40));
}

TEST_F(UiRectTest, ChildrenFollowTheirParentsResize) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 200});
    GameObject* fill = CreateUIObject("Fill", panel->transform());
    RT(fill)->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    GameObject* badge = CreateUIObject("Badge", fill->transform());
    RT(badge)->SetLayout({1, 1}, {1, 1}, {1, 1}, {0, 0}, {16, 16});

    // The panel covers 440..840 by 260..460 and the fill leaves 10 on each side.
    ExpectRect(RT(fill)->worldRect(), 450, 270, 380, 180);
    // The badge hangs from the fill's top-right corner at (830, 450), less its own 16.
    ExpectRect(RT(badge)->worldRect(), 814, 434, 16, 16);

    // Resizing the panel must reach the grandchild too. The fill's top-right corner moves to (930,
    // 500) and takes the badge along, though neither was written to.
    RT(panel)->SetSizeDelta(Vector2(600, 300));
    ExpectRect(RT(fill)->worldRect(), 350, 220, 580, 280);
    ExpectRect(RT(badge)->worldRect(), 914, 484, 16, 16);
    EXPECT_EQ(RT(badge)->anchoredPosition(), Vector2(0, 0));  // the anchored values stay put

    RT(fill)->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    // The anchors span the parent's 600, so a width of 100 is stored as 100 - 600.
    EXPECT_NEAR(RT(fill)->sizeDelta().x, -500, 1e-3f);
    EXPECT_NEAR(RT(fill)->rect().width, 100, 1e-3f);
}

TEST_F(UiRectTest, InsetAndSizeFromParentEdge) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rt = RT(CreateUIObject("Bar", canvas->transform()));
    // Each call sets one axis, so it takes a vertical and a horizontal edge to place the bar. From
    // the top: 720 - 10 - 50 = 660.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 50);
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 20, 300);
    ExpectRect(rt->worldRect(), 20, 660, 300, 50);
    // Replaces the horizontal placement made from the left edge and leaves the vertical one as it
    // was.
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 0, 100);
    ExpectRect(rt->worldRect(), 1180, 660, 100, 50);
}

TEST_F(UiRectTest, DirectTransformWritesBecomeAnchoredPositions) {
    GameObject* canvas = MakeCanvas();
    // Covers x 540..940 and y 260..460; the sums below start from its top-left corner (540, 460).
    GameObject* panel = MakeRect("Panel", canvas, {100, 0}, {400, 200});
    GameObject* item = CreateUIObject("Item", panel->transform());
    RT(item)->SetLayout({0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 50});  // top-left corner of the panel

    // A tween moving the local position.
    item->transform()->SetLocalPosition(Vector3(-150, 80, 0));
    // The local position counts from the panel's centre, where the top-left corner is (-200, 100);
    // (-150, 80) is therefore 50 to the right and 20 down.
    EXPECT_EQ(RT(item)->anchoredPosition(), Vector2(50, -20));

    // Re-parenting that keeps the world position.
    const Vector3 world = item->transform()->position();
    // The world position is (590, 440). Keeping it under a new parent means the anchored position
    // has to be worked out again.
    item->transform()->SetParent(canvas->transform(), true);
    EXPECT_EQ(item->transform()->position(), world);
    // The pivot is the item's top-left corner, so its lower edge lies 50 below the world position.
    ExpectRect(RT(item)->worldRect(), world.x, world.y - 50, 50, 50);
    // Now relative to the canvas's top-left corner.
    EXPECT_EQ(RT(item)->anchoredPosition(), Vector2(world.x, world.y - 720));

    // Re-parenting that keeps the local values.
    item->transform()->SetParent(panel->transform(), false);
    // The anchored position (590, -280) is carried over and now counts from the panel's corner,
    // which puts the pivot at (1130, 180) and the lower edge at 130.
    ExpectRect(RT(item)->worldRect(), 540 + world.x, 460 - 50 + world.y - 720, 50, 50);
}

TEST_F(UiRectTest, ScaledCanvasKeepsScreenPixelsAsWorldUnits) {
    GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(Vector2(1920, 1080));
    scaler->SetMatchWidthOrHeight(0.5f);
    Canvas* c = canvas->GetComponent<Canvas>();
    // Width and height both give 2/3 (1280 / 1920 and 720 / 1080), so the match weight makes no
    // difference yet.
    EXPECT_NEAR(c->scaleFactor(), 2.0f / 3.0f, 1e-5f);
    // The local rect is in reference units, while the world rect below stays in screen pixels.
    ExpectRect(RT(canvas)->rect(), -960, -540, 1920, 1080);
    ExpectRect(RT(canvas)->worldRect(), 0, 0, 1280, 720);
    GameObject* box = MakeRect("Box", canvas, {0, 0}, {300, 150});
    // 300 x 150 units become 200 x 100 pixels around the screen centre (640, 360).
    ExpectRect(RT(box)->worldRect(), 540, 310, 200, 100);

    // A new screen size reaches the canvas at once.
    Screen::SetResolution(1920, 1080, false);
    EXPECT_NEAR(c->scaleFactor(), 1.0f, 1e-5f);
    ExpectRect(RT(box)->worldRect(), 810, 465, 300, 150);

    // Mixing width and height on a log scale: a 2:1 screen against a 1:1 reference.
    Screen::SetResolution(2000, 1000, false);
    scaler->SetReferenceResolution(Vector2(1000, 1000));
    // The ratios are 2 for the width and 1 for the height. Half of each on a log scale gives
    // 2^0.5, about 1.414, where a linear mix would give 1.5.
    EXPECT_NEAR(c->scaleFactor(), std::sqrt(2.0f), 1e-4f);
    scaler->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    // Expand takes the smaller of the two ratios and Shrink the larger.
    EXPECT_NEAR(c->scaleFactor(), 1.0f, 1e-5f);
    scaler->SetScreenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
    EXPECT_NEAR(c->scaleFactor(), 2.0f, 1e-5f);
}

TEST_F(UiRectTest, NestedCanvasDrawsWithItsRootUnlessItOverrides) {
    GameObject* root = MakeCanvas("Root", 5);
    GameObject* inner = MakeRect("Inner", root);
    Canvas* nested = inner->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root->GetComponent<Canvas>());
    // Without the override the nested canvas reports its root's order.
    EXPECT_EQ(nested->renderSortingOrder(), 5);
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(9);
    EXPECT_EQ(nested->renderSortingOrder(), 9);
    // The nested canvas keeps its own rect: it is not resized to the screen.
    ExpectRect(RT(inner)->worldRect(), 590, 310, 100, 100);
}

TEST_F(UiRectTest, ImagesSizeToTheirSpriteAndKeepItsAspect) {
    GameObject* canvas = MakeCanvas();
    Texture2D texture(128, 64);
    // The sprite covers 64 x 32 of the 128 x 64 texture, so the sizes below show that the sprite's
    // rect counts and not the texture's.
    auto sprite = Sprite::Create(&texture, Rect(0, 0, 64, 32), Vector2(0.5f, 0.5f));
    GameObject* icon = MakeRect("Icon", canvas, {0, 0}, {200, 200});
    Image* image = icon->AddComponent<Image>();
    image->SetSprite(sprite.get());
    EXPECT_EQ(image->preferredWidth(), 64);
    image->SetPreserveAspect(true);
    // The width limits the fit: 200 / 64 = 3.125 and 32 x 3.125 = 100. The rect is local, measured
    // from the centre pivot.
    ExpectRect(image->GetDrawingRect(), -100, -50, 200, 100);  // 2:1 inside the square, centred
    image->SetNativeSize();
    // The anchors coincide, so the size delta is the size itself.
    EXPECT_EQ(RT(icon)->sizeDelta(), Vector2(64, 32));
    // Values above 1 are clamped.
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
}

}  // namespace
