#pragma once
// Keyboard, mouse and game controller of the desktop window, standing in for the phone's touch, tilt and
// buttons. The window feeds it every SDL event (HandleEvent); Input polls it at the input stage.
//
//   keys          letters, digits, arrows, Space, Return, Escape (the back key), Shift, Ctrl, Alt, F1..F12, ...
//                 (Input's "Horizontal" / "Vertical" read arrows and WASD); typed text goes to inputString
//   left button   the mouse button and one touch (finger 0), so the UI and "exactly one touch" code see a
//                 finger; a drag that starts over the 3D view (no UI target, no touch control under it)
//                 also drags the touch pad: TouchControls "TouchPad-X" / "TouchPad-Y"
//   wheel         a two-finger pinch (fingers 1 and 2) around the pointer, spreading out when the wheel
//                 turns up; the fingers lift a few frames after the wheel stops
//   controller    left stick and d-pad -> "Horizontal" / "Vertical"; right trigger "Gas", left trigger
//                 "Brake"; A Space + "Handbrake"; B F + "Nitrous"; Y "Get-In" + "Exit-Car"; X C;
//                 left shoulder left Shift + "Sprint"; Start Return; Back Escape (the back key);
//                 right stick drags the touch pad
// Positions are converted from window points to Screen pixels (origin bottom-left), so they stay right
// when the game renders at another resolution than the window.
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

union SDL_Event;

class SdlInputBackend : public InputBackend {
public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kPinchFingerA = 1;
    static constexpr int kPinchFingerB = 2;
    static constexpr int kPinchIdleFrames = 8;
    static constexpr float kPinchPixelsPerNotch = 12.0f;
    static constexpr float kStickTouchPadSpeed = 12.0f;  // pixels per frame at full deflection
    static constexpr const char* kTouchPadName = "TouchPad";

    SdlInputBackend() = default;
    ~SdlInputBackend() override;

    // The window's size in points, for converting mouse positions.
    void SetWindowSize(int width, int height);
    // Returns true when the event was input (keyboard, mouse, controller, text).
    bool HandleEvent(const SDL_Event& event);
    void Poll(InputState& state) override;

    // SDL's key to the engine's (KeyCode::None for keys the engine does not name).
    static KeyCode MapKey(int sdlKeycode, int sdlScancode);

    bool pinching() const { return pinch_; }
    bool draggingView() const { return viewDrag_; }

private:
    Vector2 ToScreen(int x, int y) const;
    void Button(const std::string& touchButton, KeyCode key, bool down);
    void OpenController(int deviceIndex);
    void CloseControllers();

    InputState pending_;
    int windowW_ = 1, windowH_ = 1;
    Vector2 mouse_;
    bool leftDown_ = false;
    bool viewDrag_ = false;
    Vector2 viewDragDelta_;
    bool viewDragReleased_ = false;
    // Wheel pinch.
    bool pinch_ = false;
    bool pinchBegun_ = false;
    float pinchWheel_ = 0.0f;
    float pinchSpread_ = 0.0f;
    Vector2 pinchCenter_;
    int pinchIdle_ = 0;
    // Controller.
    std::vector<void*> controllers_;
    float stickX_ = 0.0f, stickY_ = 0.0f, dpadX_ = 0.0f, dpadY_ = 0.0f, lookX_ = 0.0f, lookY_ = 0.0f;
    float sentH_ = 0.0f, sentV_ = 0.0f;
    bool lookActive_ = false;
    bool gas_ = false, brake_ = false;
    std::vector<KeyCode> heldKeys_;
};
