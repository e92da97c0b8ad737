/*
 * Drives the input system frame by frame and checks what game code would read from it. The usual
 * pattern is to queue events through ScriptedInput or TouchControls, call Step to run frames, and
 * then read Input, TouchControls or what a listener recorded. A queued key press is not visible
 * before the next Step, so an expectation describes the frame just run. The second group of tests
 * lays buttons, joysticks and pads over the screen and follows the same events through them to
 * named buttons, axes and callbacks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchControls.h"
#include "engine/input/TouchJoystick.h"
#include "engine/input/TouchPad.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

class InputTest : public EngineFixture {
protected:
    // Runs before each test, including those of TouchControlsTest, which inherits it. An override
    // replaces the base version, so the EngineFixture call has to be made by hand.
    void SetUp() override {
        EngineFixture::SetUp();
        Input::Install();  // idempotent: harmless once Engine::Init installs it too
    }
};

// Records, frame by frame, what game code sees from its Update.
class KeyProbe : public Behaviour {
public:
    KeyCode key = KeyCode::Escape;
    std::vector<std::string> seen;  // one entry per Update: "down", "held", "up" or "-"
    // GetKey is already true in the frame a key goes down, so the edge has to be tested first;
    // otherwise "down" would be recorded as "held". Exactly one entry is added per call, so an
    // index into seen is a frame number.
    void Update() override {
        if (Input::GetKeyDown(key))
            seen.push_back("down");
        else if (Input::GetKeyUp(key))
            seen.push_back("up");
        else if (Input::GetKey(key))
            seen.push_back("held");
        else
            seen.push_back("-");
    }
};

TEST_F(InputTest, KeyDownAndUpAreTrueOnlyInTheFrameTheyHappen) {
    auto* probe = GameObject::Create("Probe")->AddComponent<KeyProbe>();
    ScriptedInput::PressKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));  // queued until the next input stage
    Step(3);
    ScriptedInput::ReleaseKey(KeyCode::Escape);
    Step(2);
    // Three frames with the key down give "down", "held", "held"; the release shows as "up" in the
    // fourth frame and leaves nothing in the fifth.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "held", "held", "up", "-"}));
    EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreSpreadOverTwoFrames) {
    auto* probe = GameObject::Create("Probe")->AddComponent<KeyProbe>();
    probe->key = KeyCode::Space;
    // Press and release are queued together, yet each gets a frame of its own. If both landed in
    // one frame, code polling from Update could miss the tap.
    ScriptedInput::TapKey(KeyCode::Space);
    Step(3);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "up", "-"}));
    // The built-in "Jump" button follows Space.
    ScriptedInput::PressKey(KeyCode::Space);
    Step();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::anyKeyDown());
}

TEST_F(InputTest, KeyboardAxesAreSmoothedAndRawAxesAreNot) {
    ScriptedInput::PressKey(KeyCode::D);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // The smoothed axis moves 3 units per second and a frame lasts 1/60 second, so the first frame
    // reaches 0.05 while the raw axis is already at 1.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.0f / 60.0f, 1e-5f);
    Step(30);
    // 31 frames of 0.05 would add up to 1.55; the axis stops at 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    // Reversing snaps to 0 before moving the other way.
    ScriptedInput::ReleaseKey(KeyCode::D);
    // Queued for the same frame as the release of D, so the axis turns around without an idle
    // frame in between. Without the snap it would read 1 - 0.05 = 0.95 after this step, not -0.05.
    ScriptedInput::PressKey(KeyCode::LeftArrow);
    Step();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -3.0f / 60.0f, 1e-5f);
    ScriptedInput::ReleaseKey(KeyCode::LeftArrow);
    Step(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    // A value set by name (a bot, a gamepad) wins when larger than the keyboard's.
    ScriptedInput::SetAxis("Vertical", -0.5f);
    ScriptedInput::PressKey(KeyCode::W);
    Step();
    // Size is compared without the sign: after one frame the keyboard gives only 0.05, so -0.5
    // wins. The raw axis has the full 1 from the key, which is larger than 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    ScriptedInput::ClearAxis("Vertical");
    Step();
    // The keyboard value went on growing while the set value hid it, so two frames of 0.05 are
    // there once the name is cleared.
    EXPECT_NEAR(Input::GetAxis("Vertical"), 2 * 3.0f / 60.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("No Such Axis"), 0.0f);
}

TEST_F(InputTest, ResetInputAxesSilencesTheRestOfTheFrame) {
    ScriptedInput::PressKey(KeyCode::D);
    Step(10);
    ASSERT_GT(Input::GetAxis("Horizontal"), 0.0f);
    // Takes effect at once, with no Step: the key and the axis both read as idle for what is left
    // of this frame.
    Input::ResetInputAxes();
    EXPECT_FALSE(Input::GetKey(KeyCode::D));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    Step();
    // D was never released, so it is held again in the next frame, but as a key that stayed down
    // and not as a new press.
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 3.0f / 60.0f, 1e-5f);  // restarts from 0
}

TEST_F(InputTest, TouchGoesThroughBeganMovedStationaryEndedAcrossFrames) {
    ScriptedInput::TouchBegin(3, {100, 100});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    // The argument is an index into the current touches, not a finger id: finger 3 is the only
    // touch and so sits at index 0.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.deltaPosition, Vector2::zero);

    ScriptedInput::TouchMove(3, {110, 120});
    Step();
    t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(110, 120));
    EXPECT_EQ(t.deltaPosition, Vector2(10, 20));

    // No event is queued for this frame, and that alone turns Moved into Stationary with a zero
    // delta.
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero);

    // No position is given here, so the touch ends where it last was. It stays in the list for the
    // Ended frame, and only the frame after that drops the count to 0.
    ScriptedInput::TouchEnd(3);
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(110, 120));
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, QuickTapsAreNeverLostAndCountUp) {
    ScriptedInput::Tap({50, 50});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
    Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // This tap starts one frame after the last one ended and only (5, 2) away, so it continues the
    // count.
    ScriptedInput::Tap({55, 52});
    Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    Step(60);  // a second later a tap starts a new count
    ScriptedInput::Tap({55, 52});
    Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
}

TEST_F(InputTest, SecondFingerIsIgnoredWithMultiTouchOff) {
    Input::SetMultiTouchEnabled(false);
    ScriptedInput::TouchBegin(0, {10, 10});
    ScriptedInput::TouchBegin(1, {500, 10});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    Input::SetMultiTouchEnabled(true);
    // Finger 0 was never lifted, so this new begin for finger 1 makes two touches.
    ScriptedInput::TouchBegin(1, {500, 10});
    Step();
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, GetTouchOutOfRangeLogsAndReturnsADefaultTouch) {
    // No touch exists, so even index 0 is out of range. Finger 0 is also a real id, which means
    // the returned touch alone does not show the failure; the logged line does.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(Logged("[Input] GetTouch: index 0 is out of bounds (touchCount 0).")) << LogText();
}

TEST_F(InputTest, TypedTextAndMouseLastOneFrame) {
    // Text queued in several calls before one frame is joined in call order.
    ScriptedInput::TypeText("ab");
    ScriptedInput::TypeText("\xD8\xB3");  // Arabic seen
    ScriptedInput::MouseDown({200, 300});
    ScriptedInput::Scroll({0, 2});
    Step();
    EXPECT_EQ(Input::inputString(), "ab\xD8\xB3");
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(200, 300, 0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 2));
    ScriptedInput::MouseMove({210, 300});
    Step();
    // Text and wheel movement belong to a single frame and are gone in the next, while the mouse
    // button stays down until it is released.
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // The pointer went from x = 200 to 210 and the axis reads 1, which is a tenth of the distance.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
}

TEST_F(InputTest, AccelerationHoldsUntilChanged) {
    EXPECT_EQ(Input::acceleration(), Vector3::zero);
    ScriptedInput::SetAcceleration({0.25f, -0.9f, -0.1f});
    // Three frames pass without a new value, so a reading that was cleared each frame, as the
    // wheel's is, would fail here.
    Step(3);
    EXPECT_EQ(Input::acceleration(), Vector3(0.25f, -0.9f, -0.1f));
}

TEST_F(InputTest, ShutdownForgetsHeldInputAndScreenSize) {
    ScriptedInput::PressKey(KeyCode::A);
    ScriptedInput::TouchBegin(0, {1, 1});
    // Differs from the 1280 x 720 expected below, so a size that survived the restart would show.
    Screen::SetResolution(2400, 1080, true);
    Step();
    ASSERT_TRUE(Input::GetKey(KeyCode::A));
    Engine::Shutdown();
    Engine::Init(MakeConfig());
    // The installation made in SetUp came before the shutdown, so it is repeated for the restarted
    // engine.
    Input::Install();
    Step();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
}

TEST_F(InputTest, ScreenResolutionChangesAreAnnounced) {
    std::vector<std::pair<int, int>> sizes;
    // Listeners are called from within SetResolution: sizes is compared below without any Step.
    Screen::resolutionChanged().AddListener([&](int w, int h) { sizes.emplace_back(w, h); });
    Screen::SetResolution(1800, 810, true);
    Screen::SetResolution(1800, 810, true);  // same size: no notice
    Screen::SetResolution(0, -5, false);     // raised to 1 x 1
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1800, 810}, {1, 1}}));
    EXPECT_FALSE(Screen::fullScreen());
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 1, 1));
    EXPECT_EQ(Screen::currentResolution().width, 1280);  // the display mode is not the window
}

// ---------------------------------------------------------------------------------------------------------

class TouchControlsTest : public InputTest {
protected:
    // Puts a T on a new UI object and fixes its place on the screen. The object's name is also the
    // key the tests look the control up by, as in GetButton("Gas"). The rectangle is x, y, width,
    // height.
    template <class T>
    T* Make(const std::string& name, const Rect& rect) {
        auto* c = CreateUIObject(name)->AddComponent<T>();
        c->SetScreenRect(rect);
        return c;
    }
};

TEST_F(TouchControlsTest, NamedButtonIsDownHeldAndUpInExactlyOneFrameEach) {
    auto* gas = Make<TouchButton>("Gas", Rect(1000, 50, 200, 200));
    int downs = 0, ups = 0;
    gas->onPressDown().AddListener([&] { ++downs; });
    gas->onPressUp().AddListener([&] { ++ups; });

    // The button spans x 1000 to 1200 and y 50 to 250, so this point is inside and the later
    // (1300, 100) is outside.
    ScriptedInput::TouchBegin(0, {1100, 100});
    Step();
    EXPECT_TRUE(TouchControls::GetButtonDown("Gas"));
    EXPECT_TRUE(Input::GetButton("Gas"));
    ScriptedInput::TouchMove(0, {1300, 100});  // sliding off keeps the finger on the button
    Step();
    EXPECT_FALSE(TouchControls::GetButtonDown("Gas"));
    EXPECT_TRUE(TouchControls::GetButton("Gas"));
    ScriptedInput::TouchEnd(0);
    Step();
    // In the frame of the release GetButtonUp is true and GetButton is already false.
    EXPECT_TRUE(TouchControls::GetButtonUp("Gas"));
    EXPECT_FALSE(TouchControls::GetButton("Gas"));
    Step();
    EXPECT_FALSE(TouchControls::GetButtonUp("Gas"));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);

    // A finger that goes down outside does nothing.
    ScriptedInput::TouchBegin(1, {10, 10});
    Step();
    EXPECT_FALSE(TouchControls::GetButton("Gas"));
}

TEST_F(TouchControlsTest, TwoFingersHoldTwoButtonsAndTheMouseActsAsAFinger) {
    Make<TouchButton>("Gas", Rect(1000, 0, 200, 200));
    Make<TouchButton>("Steer-Left", Rect(0, 0, 200, 200));
    ScriptedInput::TouchBegin(0, {1100, 100});
    ScriptedInput::TouchBegin(1, {100, 100});
    Step();
    EXPECT_TRUE(TouchControls::GetButton("Gas"));
    EXPECT_TRUE(TouchControls::GetButton("Steer-Left"));
    ScriptedInput::TouchEnd(0);
    ScriptedInput::TouchEnd(1);
    // The first frame reports both fingers as ended and the second clears them, so the mouse press
    // below starts with no touch left over.
    Step(2);
    ScriptedInput::MouseDown({1100, 100});
    Step();
    EXPECT_TRUE(TouchControls::GetButtonDown("Gas"));
    ScriptedInput::MouseUp();
    Step();
    EXPECT_TRUE(TouchControls::GetButtonUp("Gas"));
}

TEST_F(TouchControlsTest, ScriptedPressesReachTheControlAndUnclaimedNames) {
    auto* sprint = Make<TouchButton>("Sprint", Rect(0, 0, 10, 10));
    int downs = 0;
    sprint->onPressDown().AddListener([&] { ++downs; });
    // Works by name, so no finger position is involved. The press still runs through the control
    // and its onPressDown, and the release follows one frame later.
    TouchControls::TapButton("Sprint");
    // Unlike a tap, this stays down until ReleaseButton is called.
    TouchControls::PressButton("Handbrake");  // no control of that name
    Step();
    EXPECT_TRUE(TouchControls::GetButtonDown("Sprint"));
    EXPECT_TRUE(TouchControls::GetButton("Handbrake"));
    Step();
    EXPECT_TRUE(TouchControls::GetButtonUp("Sprint"));
    EXPECT_EQ(downs, 1);
    TouchControls::ReleaseButton("Handbrake");
    Step();
    EXPECT_TRUE(TouchControls::GetButtonUp("Handbrake"));
}

TEST_F(TouchControlsTest, HoldButtonFeedsItsAxis) {
    auto* rotate = Make<TouchButton>("RotateLeft", Rect(0, 0, 100, 100));
    rotate->SetAxis("Decal-Rotation", -1.0f);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Decal-Rotation"), 0.0f);
    ScriptedInput::TouchBegin(0, {50, 50});
    Step();
    // The full value is there in the first frame; unlike the keyboard axes, it is not smoothed.
    EXPECT_FLOAT_EQ(Input::GetAxis("Decal-Rotation"), -1.0f);
}

TEST_F(TouchControlsTest, JoystickReportsOffsetFromItsCentreAndMoveEvents) {
    auto* stick = Make<TouchJoystick>("Main-Joystick", Rect(100, 100, 200, 200));  // centre (200, 200)
    std::vector<std::string> events;
    stick->onMoveStart().AddListener([&] { events.push_back("start"); });
    stick->onMoveEnd().AddListener([&] { events.push_back("end"); });

    ScriptedInput::TouchBegin(0, {250, 200});
    Step();
    // The range is half the width, 100, so a finger 50 to the right of the centre gives 0.5.
    EXPECT_FLOAT_EQ(Input::GetAxis("Main-Joystick-X"), 0.5f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("Main-Joystick-Y"), 0.0f);
    ScriptedInput::TouchMove(0, {200, 500});  // beyond the range: clamped to length 1
    Step();
    EXPECT_EQ(stick->value(), Vector2(0, 1));
    ScriptedInput::TouchEnd(0);
    Step();
    EXPECT_EQ(stick->value(), Vector2::zero);
    EXPECT_FLOAT_EQ(Input::GetAxis("Main-Joystick-Y"), 0.0f);

    // Feeds the same axes as a finger would and also raises the start event, with ReleaseJoystick
    // raising the end.
    TouchControls::SetJoystick("Main-Joystick", {0, -0.25f});
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Main-Joystick-Y"), -0.25f);
    TouchControls::ReleaseJoystick("Main-Joystick");
    Step();
    // One pair comes from the finger and one from the scripted calls; moving the finger in between
    // adds no second "start".
    EXPECT_EQ(events, (std::vector<std::string>{"start", "end", "start", "end"}));
}

TEST_F(TouchControlsTest, TouchPadReportsEachFramesDragThenRelease) {
    auto* pad = Make<TouchPad>("TouchPad", Rect(0, 0, 1280, 720));
    std::vector<Vector2> drags;
    int releases = 0;
    pad->onDrag().AddListener([&](Vector2 d) { drags.push_back(d); });
    pad->onRelease().AddListener([&] { ++releases; });

    ScriptedInput::TouchBegin(0, {600, 300});
    Step();
    ScriptedInput::TouchMove(0, {630, 290});
    Step();
    // The axis is the plain movement of this frame: 630 - 600 = 30 and 290 - 300 = -10, neither
    // scaled nor clamped to 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("TouchPad-X"), 30.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("TouchPad-Y"), -10.0f);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("TouchPad-X"), 0.0f);  // no movement this frame
    ScriptedInput::TouchEnd(0);
    Step();
    // Only the frame that moved is listed: touching down, resting and lifting raise no drag.
    EXPECT_EQ(drags, (std::vector<Vector2>{{30, -10}}));
    EXPECT_EQ(releases, 1);

    // A disabled pad hands nothing on.
    pad->SetEnabled(false);
    TouchControls::DragTouchPad("Other-Pad", {5, 0});
    ScriptedInput::TouchBegin(0, {600, 300});
    ScriptedInput::TouchMove(0, {650, 300});
    Step(2);
    EXPECT_FLOAT_EQ(Input::GetAxis("TouchPad-X"), 0.0f);
}

TEST_F(TouchControlsTest, ControlsFollowTheUiRectProviderAndTheTopmostControlWins) {
    auto* under = CreateUIObject("Under")->AddComponent<TouchButton>();
    auto* over = CreateUIObject("Over")->AddComponent<TouchButton>();
    TouchControls::SetScreenRectProvider([&](const Component* c, Rect& out) {
        // Returning false tells the caller that this component has no rectangle here. Both buttons
        // get the same one, so only their stacking decides who takes the touch, and the one
        // created later wins.
        if (c != under && c != over) return false;
        out = Rect(0, 0, 100, 100);
        return true;
    });
    ScriptedInput::TouchBegin(0, {50, 50});
    Step();
    // The provider refers to locals of this test, so it is taken off before they go out of scope.
    // The button states read below were settled during Step.
    TouchControls::SetScreenRectProvider(nullptr);
    EXPECT_TRUE(TouchControls::GetButton("Over"));
    EXPECT_FALSE(TouchControls::GetButton("Under"));
}

}  // namespace
