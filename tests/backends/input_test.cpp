// The window's events as the game reads them: keys and axes, the mouse as a touch and as the touch
// pad, the wheel as a pinch, a game controller, resizing, full screen and closing.
#include <SDL2/SDL.h>

#include "UIBuild.h"
#include "WindowFixture.h"
#include "backends/SdlInputBackend.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"

using namespace testwin;

namespace {

// The event only waits in SDL's queue; the game sees it when a later Frames call pumps the events.
// Several calls before one Frames therefore land in the same frame.
void Key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    // The scancode comes from the current layout, so the code and the physical key agree as they
    // do for a real press.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

// Positions are in window pixels with row 0 at the top, while Input reports them from the bottom.
void MouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Only the absolute position is filled in and xrel and yrel stay 0, so a drag has to be worked out
// from successive positions.
void MouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(WindowTest, KeyboardDrivesKeysAxesAndText) {
    Key(SDLK_w, true);
    Frames(1);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    // The release and the new presses reach the game in one frame: W must let go of Vertical while
    // Left takes Horizontal to -1.
    Key(SDLK_w, false);
    Key(SDLK_LEFT, true);
    Key(SDLK_ESCAPE, true);
    Key(SDLK_LSHIFT, true);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "\xD8\xB3", sizeof(text.text.text));  // an Arabic letter
    SDL_PushEvent(&text);
    Frames(1);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(Input::inputString(), "\xD8\xB3");

    // Scancode 0 is SDL's unknown key, so the keycode alone has to decide here.
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_SPACE, 0), KeyCode::Space);
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_RETURN, 0), KeyCode::Return);
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_f, 0), KeyCode::F);
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_c, 0), KeyCode::C);
    // A non-Latin layout: the key's place still names it.
    EXPECT_EQ(SdlInputBackend::MapKey(0x0633, SDL_SCANCODE_A), KeyCode::A);
    // A key the game has no use for becomes None, even with a valid scancode.
    EXPECT_EQ(SdlInputBackend::MapKey(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), KeyCode::None);
}

TEST_F(WindowTest, MouseIsOneTouchAndDragsTheTouchPadOverTheView) {
    MouseButton(200, 100, true);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // Window row 100 of 360 is row 259 counted from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, kHeight - 1 - 100));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // 30 pixels to the right and 10 up. Up is a smaller window row but a positive TouchPad-Y.
    MouseMove(230, 90);
    Frames(1);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("TouchPad-X"), 30.0f);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("TouchPad-Y"), 10.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("TouchPad-X"), 0.0f);  // no movement this frame
    MouseButton(230, 90, false);
    Frames(2);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(DesktopBackend::input()->draggingView());
}

TEST_F(WindowTest, MousePressesTheUIWithoutDraggingTheView) {
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->gameObject()->AddComponent<GraphicRaycaster>();
    Image* img = MakeImage(canvas->transform(), "Play", 100, 100, 120, 60, Color::white);
    int clicks = 0;
    // The listener holds a reference to the local counter, so it must not be called after this
    // test returns.
    img->gameObject()->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });
    // One frame passes with the button in place before the press is sent.
    Frames(1);
    // Window y grows downwards: screen y 130 is window row 359 - 130.
    MouseButton(160, kHeight - 1 - 130, true);
    Frames(1);
    // Still inside the button, which spans x 100 to 220 and y 100 to 160. The drag began on the
    // UI, so the 20 pixels must not reach the touch pad.
    MouseMove(180, kHeight - 1 - 125);
    Frames(1);
    EXPECT_FLOAT_EQ(TouchControls::GetAxis("TouchPad-X"), 0.0f);
    MouseButton(165, kHeight - 1 - 130, false);
    Frames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, WheelPinchesWithTwoFingers) {
    MouseMove(300, 200);
    Frames(1);
    Wheel(2);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    // The fingers first appear at their starting distance and spread in the next frame, so the
    // game can measure a change between two frames.
    const float d0 = (Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude();
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    const float d1 = (Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude();
    // Two notches move each of the two fingers by two steps, in opposite directions.
    EXPECT_FLOAT_EQ(d1 - d0, 2 * 2 * SdlInputBackend::kPinchPixelsPerNotch);
    // Sent while the fingers are still down, so the same pinch goes on and closes instead of
    // starting anew.
    Wheel(-1);
    Frames(1);
    const float d2 = (Input::GetTouch(0).position - Input::GetTouch(1).position).magnitude();
    EXPECT_LT(d2, d1);
    // The fingers lift after kPinchIdleFrames without a wheel event; the extra two frames leave
    // room for the touches to end.
    Frames(SdlInputBackend::kPinchIdleFrames + 2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowTest, GameControllerMapsToAxesAndNamedButtons) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    // Attaching can fail, and SDL may have no controller mapping for the device; neither says
    // anything about the backend.
    if (index < 0 || !SDL_IsGameController(index)) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    Frames(1);  // the device-added event opens it
    SDL_Joystick* joy = SDL_JoystickFromPlayerIndex(0);
    if (!joy) joy = SDL_JoystickOpen(index);
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    // Values set on a virtual joystick turn into events only when SDL updates its joysticks.
    SDL_JoystickUpdate();
    Frames(2);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    EXPECT_TRUE(TouchControls::GetButton("Gas"));
    // Button A answers under two names: as the Handbrake control and as the Space key.
    EXPECT_TRUE(TouchControls::GetButton("Handbrake"));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    // A stick rests at 0, but the same raw value on the trigger would be half pulled.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    // A virtual trigger's raw axis spans the whole range; its rest is the bottom.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickUpdate();
    Frames(2);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FALSE(TouchControls::GetButton("Gas"));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(index);
    // The removal is handled here, before the test ends.
    Frames(1);
}

TEST_F(WindowTest, ResizeFullScreenGameResolutionAndClose) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 800, 450);
    // Waits at most about a second, 100 rounds of 10 ms, and stops as soon as the new width
    // arrives.
    for (int i = 0; i < 100 && Screen::width() != 800; ++i) {
        SDL_Delay(10);  // the X server answers in its own time
        DesktopBackend::PumpEvents();
    }
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 450);

    // The game picks a smaller resolution: drawn at that size, the mouse scaled to it.
    Screen::SetResolution(400, 225, false);
    Frames(1);
    EXPECT_EQ(R().lastFrame().screenWidth, 400);
    MouseButton(400, 224, true);
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    // The window is twice the game's size, so column 400 becomes 200. Row 224 from the top is 225
    // from the bottom, which halves to 112.5.
    EXPECT_NEAR(Input::GetTouch(0).position.x, 200.0f, 0.01f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 112.5f, 0.6f);
    MouseButton(400, 224, false);
    Frames(1);

    Key(SDLK_F11, true);
    Frames(1);
    EXPECT_TRUE(DesktopBackend::fullScreen());
    EXPECT_TRUE(Screen::fullScreen());
    Screen::SetFullScreen(false);  // the game's wish is followed
    Frames(1);
    EXPECT_FALSE(DesktopBackend::fullScreen());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Called directly rather than through Frames, because the return value is what tells the main
    // loop to stop.
    EXPECT_FALSE(DesktopBackend::PumpEvents());
}
