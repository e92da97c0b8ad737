// ColorPicker: picking on the saturation/value square and the hue bar through the event system, colours
// set from code, and the generated gradients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/RawImage.h"
#include "ui_fixture.h"

namespace {

class ColorPickerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        picker = ColorPicker::Create(canvas->transform());
        picker->onValueChanged().AddListener([this](Color c) { events.push_back(c); });
    }

    // Screen point at fractions of a part's rect (outside 0..1 lies beyond its edges).
    static Vector2 At(Graphic* part, float fx, float fy) {
        const Rect r = RT(part->gameObject())->worldRect();
        return {r.x + fx * r.width, r.y + fy * r.height};
    }
    Vector2 OnSquare(float s, float v) const { return At(picker->saturationValueImage(), s, v); }
    Vector2 OnBar(float h) const { return At(picker->hueImage(), 0.5f, h); }

    GameObject* canvas = nullptr;
    ColorPicker* picker = nullptr;
    std::vector<Color> events;
};

// A texture pixel as stored (bytes).
Color32 Bytes(const Texture2D* texture, int x, int y) { return Color32(texture->GetPixel(x, y)); }

void ExpectColor(const Color& actual, const Color& expected, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << where;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << where;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << where;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << where;
}

TEST_F(ColorPickerTest, CreateBuildsTheWidgetAtTheGivenColour) {
    EXPECT_EQ(picker->gameObject()->name(), "ColorPicker");
    EXPECT_EQ(picker->transform()->parent(), canvas->transform());
    ExpectColor(picker->color(), Color::white, "default");
    ASSERT_NE(picker->saturationValueTexture(), nullptr);
    EXPECT_EQ(picker->saturationValueTexture()->width(), ColorPicker::kSquareTextureSize);
    EXPECT_EQ(picker->saturationValueTexture()->height(), ColorPicker::kSquareTextureSize);
    EXPECT_EQ(picker->hueTexture()->width(), 1);
    EXPECT_EQ(picker->hueTexture()->height(), ColorPicker::kHueTextureHeight);
    EXPECT_EQ(picker->saturationValueImage()->texture(), picker->saturationValueTexture());
    EXPECT_EQ(picker->hueImage()->texture(), picker->hueTexture());
    // Square and bar take the touches; handles and swatch let them through to what is under them.
    EXPECT_TRUE(picker->saturationValueImage()->raycastTarget());
    EXPECT_TRUE(picker->hueImage()->raycastTarget());
    EXPECT_FALSE(picker->preview()->raycastTarget());
    EXPECT_FALSE(picker->saturationValueHandle()->GetComponent<RawImage>()->raycastTarget());
    EXPECT_FALSE(picker->hueHandle()->GetComponent<RawImage>()->raycastTarget());
    // The square and the bar do not overlap, and the preview lies below both.
    const Rect sq = RT(picker->saturationValueImage()->gameObject())->worldRect();
    const Rect bar = RT(picker->hueImage()->gameObject())->worldRect();
    const Rect sw = RT(picker->preview()->gameObject())->worldRect();
    EXPECT_LT(sq.xMax(), bar.xMin());
    EXPECT_LT(sw.yMax(), sq.yMin());
    EXPECT_FLOAT_EQ(sq.width, sq.height);

    ColorPicker* red = ColorPicker::Create(canvas->transform(), Vector2(200, 200), Color(1, 0, 0, 0.5f));
    ExpectColor(red->color(), Color(1, 0, 0, 0.5f), "given");
    ExpectColor(red->preview()->color(), Color(1, 0, 0, 0.5f), "preview");
    EXPECT_TRUE(events.empty()) << "building raises nothing";
}

TEST_F(ColorPickerTest, DraggingOnTheSquarePicksSaturationAndValueClampedToItsEdges) {
    picker->SetColorWithoutNotify(Color(0, 1, 1, 0.25f));  // cyan: hue 0.5
    ASSERT_FLOAT_EQ(picker->hue(), 0.5f);
    ScriptedInput::TouchBegin(0, OnSquare(0.5f, 0.5f));
    Step();
    ExpectColor(picker->color(), Color(0.25f, 0.5f, 0.5f, 0.25f), "centre");
    EXPECT_FLOAT_EQ(picker->saturation(), 0.5f);
    EXPECT_FLOAT_EQ(picker->value(), 0.5f);
    ASSERT_EQ(events.size(), 1u);
    ExpectColor(events[0], picker->color(), "event carries the colour");

    // Beyond the corners the drag keeps to the square's edges; the hue is kept through black and white.
    struct Case {
        Vector2 where;
        Color expected;
        const char* name;
    };
    const Case cases[] = {
        {{1.3f, 1.2f}, {0, 1, 1, 0.25f}, "top right"},       {{-0.4f, 1.5f}, {1, 1, 1, 0.25f}, "top left"},
        {{-0.2f, -0.3f}, {0, 0, 0, 0.25f}, "bottom left"},   {{1.0f, -2.0f}, {0, 0, 0, 0.25f}, "bottom right"},
        {{1.0f, 1.0f}, {0, 1, 1, 0.25f}, "top right again"},
    };
    for (const Case& c : cases) {
        events.clear();
        ScriptedInput::TouchMove(0, OnSquare(c.where.x, c.where.y));
        Step();
        ExpectColor(picker->color(), c.expected, c.name);
        EXPECT_FLOAT_EQ(picker->hue(), 0.5f) << c.name;
        EXPECT_FLOAT_EQ(picker->saturation(), Mathf::Clamp01(c.where.x)) << c.name;
        EXPECT_FLOAT_EQ(picker->value(), Mathf::Clamp01(c.where.y)) << c.name;
        // Both bottom corners are black: moving between them changes nothing the listener sees.
        const bool sameColour = std::string(c.name) == "bottom right";
        EXPECT_EQ(events.size(), sameColour ? 0u : 1u) << c.name;
        const Vector2 anchor = picker->saturationValueHandle()->anchorMin();
        EXPECT_FLOAT_EQ(anchor.x, picker->saturation()) << c.name;
        EXPECT_FLOAT_EQ(anchor.y, picker->value()) << c.name;
    }
    ScriptedInput::TouchEnd(0);
    Step(2);
    EXPECT_EQ(events.size(), 1u) << "lifting the finger picks nothing";
    ExpectColor(picker->preview()->color(), Color(0, 1, 1, 0.25f), "preview");
}

TEST_F(ColorPickerTest, TheMouseOnTheBarPicksTheHueAndRedrawsTheSquare) {
    picker->SetColorWithoutNotify(Color::red);
    Texture2D* square = picker->saturationValueTexture();
    const auto drawn = square->updateCount();
    const int top = ColorPicker::kSquareTextureSize - 1;

    ScriptedInput::MouseDown(OnBar(0.25f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 0.25f);
    ExpectColor(picker->color(), Color(0.5f, 1, 0, 1), "a quarter up");
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(picker->hueHandle()->anchorMin().y, 0.25f);
    EXPECT_EQ(square->updateCount(), drawn + 1);
    // The square's top right pixel is the hue at full saturation and value; its left column is grey.
    EXPECT_EQ(Bytes(square, top, top), Color32(128, 255, 0, 255));
    EXPECT_EQ(Bytes(square, 0, top), Color32(255, 255, 255, 255));
    EXPECT_EQ(Bytes(square, top, 0), Color32(0, 0, 0, 255));
    EXPECT_EQ(Bytes(square, 0, 0), Color32(0, 0, 0, 255));

    // Past the top the hue is 1 and past the bottom 0: both red, so only the first move tells the listener.
    events.clear();
    ScriptedInput::MouseMove(OnBar(1.6f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 1.0f);
    EXPECT_EQ(Bytes(square, top, top), Color32(255, 0, 0, 255));
    ScriptedInput::MouseMove(OnBar(-0.5f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 0.0f);
    ExpectColor(picker->color(), Color::red, "bottom");
    EXPECT_EQ(events.size(), 1u);
    ScriptedInput::MouseUp();
    Step();

    // The hue bar's own gradient: red at both ends, cyan half way.
    Texture2D* bar = picker->hueTexture();
    EXPECT_EQ(Bytes(bar, 0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(Bytes(bar, 0, ColorPicker::kHueTextureHeight - 1), Color32(255, 0, 0, 255));
    const Color middle = bar->GetPixelBilinear(0.5f, 0.5f);
    EXPECT_LT(middle.r, 0.01f);
    EXPECT_GT(middle.g, 0.97f);
    EXPECT_GT(middle.b, 0.97f);

    // Saturation and value moves do not redraw the square.
    const auto afterHue = square->updateCount();
    picker->SetSaturation(0.3f);
    picker->SetValue(0.6f);
    EXPECT_EQ(square->updateCount(), afterHue);
}

TEST_F(ColorPickerTest, SetColorNotifiesOnceAndWithoutNotifyStaysQuiet) {
    const Color orange(1.0f, 0.5f, 0.0f, 0.75f);
    picker->SetColorWithoutNotify(orange);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(picker->color().r, orange.r);
    EXPECT_EQ(picker->color().g, orange.g);
    EXPECT_EQ(picker->color().a, 0.75f);
    EXPECT_NEAR(picker->hue(), 1.0f / 12.0f, 1e-6f);
    EXPECT_FLOAT_EQ(picker->saturation(), 1.0f);
    EXPECT_FLOAT_EQ(picker->value(), 1.0f);
    ExpectColor(picker->preview()->color(), orange, "preview follows without notify too");

    picker->SetColor(orange);
    EXPECT_TRUE(events.empty()) << "the same colour is no change";
    const Color teal(0.0f, 0.4f, 0.4f, 0.2f);
    picker->SetColor(teal);
    ASSERT_EQ(events.size(), 1u);
    ExpectColor(events[0], teal, "event");
    EXPECT_FLOAT_EQ(picker->value(), 0.4f);

    // A grey or black has no hue: the picker keeps the one it had (black keeps the saturation too).
    picker->SetColor(Color(0.3f, 0.3f, 0.3f, 1));
    EXPECT_FLOAT_EQ(picker->hue(), 0.5f);
    EXPECT_FLOAT_EQ(picker->saturation(), 0.0f);
    picker->SetHSV(0.5f, 1.0f, 1.0f);
    picker->SetColor(Color::black);
    EXPECT_FLOAT_EQ(picker->hue(), 0.5f);
    EXPECT_FLOAT_EQ(picker->saturation(), 1.0f);
    EXPECT_FLOAT_EQ(picker->value(), 0.0f);
    EXPECT_EQ(events.size(), 4u);

    // Picking keeps the alpha given last.
    picker->SetColorWithoutNotify(Color(1, 0, 0, 0.4f));
    events.clear();
    ScriptedInput::Tap(OnSquare(0.5f, 1.0f - 1e-3f));
    Step(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].a, 0.4f);
    EXPECT_NEAR(events[0].g, 0.5f, 2e-3f);
}

TEST_F(ColorPickerTest, HueFromCodeWrapsAround) {
    struct Case {
        float set, hue;
        Color colour;
    };
    const Case cases[] = {
        {1.25f, 0.25f, {0.5f, 1, 0, 1}}, {-0.25f, 0.75f, {0.5f, 0, 1, 1}}, {1.0f, 0.0f, {1, 0, 0, 1}},
        {3.5f, 0.5f, {0, 1, 1, 1}},      {-1.0f, 0.0f, {1, 0, 0, 1}},
    };
    picker->SetColorWithoutNotify(Color::cyan);
    for (const Case& c : cases) {
        picker->SetHue(c.set);
        EXPECT_FLOAT_EQ(picker->hue(), c.hue) << c.set;
        ExpectColor(picker->color(), c.colour, std::to_string(c.set));
        EXPECT_FLOAT_EQ(picker->hueHandle()->anchorMin().y, c.hue) << c.set;
    }
    // cyan -> chartreuse -> violet -> red -> cyan -> red: each a change.
    EXPECT_EQ(events.size(), 5u);
    picker->SetHSV(2.0f, 1.5f, -1.0f);
    EXPECT_FLOAT_EQ(picker->hue(), 0.0f);
    EXPECT_FLOAT_EQ(picker->saturation(), 1.0f);
    EXPECT_FLOAT_EQ(picker->value(), 0.0f);
}

TEST_F(ColorPickerTest, PressesOffThePartsOrWhileNotInteractablePickNothing) {
    picker->SetColorWithoutNotify(Color::red);
    // The swatch lets the touch through, and the gap between square and bar has nothing to hit.
    const Rect sq = RT(picker->saturationValueImage()->gameObject())->worldRect();
    const Rect bar = RT(picker->hueImage()->gameObject())->worldRect();
    ScriptedInput::Tap(At(picker->preview(), 0.5f, 0.5f));
    Step(2);
    ScriptedInput::Tap(Vector2((sq.xMax() + bar.xMin()) * 0.5f, sq.center().y));
    Step(2);
    EXPECT_TRUE(events.empty());

    picker->SetInteractable(false);
    ScriptedInput::TouchBegin(0, OnSquare(0.2f, 0.2f));
    Step();
    ScriptedInput::TouchMove(0, OnBar(0.5f));
    Step();
    ScriptedInput::TouchEnd(0);
    Step();
    EXPECT_TRUE(events.empty());
    ExpectColor(picker->color(), Color::red, "unchanged");

    // A drag that starts on the bar stays on the bar when it crosses the square.
    picker->SetInteractable(true);
    ScriptedInput::TouchBegin(0, OnBar(0.5f));
    Step();
    ScriptedInput::TouchMove(0, OnSquare(0.1f, 0.75f));
    Step();
    ScriptedInput::TouchEnd(0);
    Step();
    EXPECT_FLOAT_EQ(picker->saturation(), 1.0f);
    EXPECT_FLOAT_EQ(picker->value(), 1.0f);
    EXPECT_FLOAT_EQ(picker->hue(), 0.75f);
}

TEST_F(ColorPickerTest, TheLatestFingerDownDrivesThePicker) {
    picker->SetColorWithoutNotify(Color::red);
    ScriptedInput::TouchBegin(0, OnSquare(0.5f, 0.5f));
    Step();
    ScriptedInput::TouchBegin(1, OnBar(0.5f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 0.5f);
    // The first finger still moving neither moves the bar's handle nor the square's.
    ScriptedInput::TouchMove(0, OnSquare(0.2f, 0.2f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 0.5f);
    EXPECT_FLOAT_EQ(picker->saturation(), 0.5f);
    ScriptedInput::TouchMove(1, OnBar(0.25f));
    Step();
    EXPECT_FLOAT_EQ(picker->hue(), 0.25f);
    ScriptedInput::TouchEnd(1);
    ScriptedInput::TouchEnd(0);
    Step();
}

TEST_F(ColorPickerTest, DestroyingThePickerLeavesNoPartDrawingItsTextures) {
    RawImage* square = picker->saturationValueImage();
    Object::Destroy(picker);
    Step();
    EXPECT_EQ(square->texture(), nullptr);
    // The whole widget goes without trouble too.
    ColorPicker* other = ColorPicker::Create(canvas->transform());
    Object::Destroy(other->gameObject());
    Step();
}

}  // namespace
