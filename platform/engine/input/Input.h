#pragma once
// The frame's input: keys, named axes and buttons, mouse, touches, accelerometer and typed text.
//
// Backends (the window, ScriptedInput) queue events in Input::Backend(); the engine's input stage
// applies them once per frame, so GetKeyDown and friends are true only in the frame the change was
// applied. A press and a release of the same key (or a touch that begins and ends) queued for one frame
// are spread over two frames: down in this one, up in the next, so no press is ever lost.
// Positions are screen pixels with the origin at the bottom-left corner (see Screen).
//
// Axes and buttons by name: the built-in ones ("Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Mouse ScrollWheel"; "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel"), values a backend set by
// name, and the touch controls' named axes and buttons (TouchControls). GetAxis returns the value of
// largest magnitude among those sources; GetButton is true when any of them holds the button.
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class InputBackend;
class InputState;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame; zero in the frame the touch began
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;  // quick taps at the same spot count up
};

class Input {
public:
    // Named axes: keyboard axes are smoothed (GetAxis) or -1/0/1 (GetAxisRaw). Unknown names read 0.
    static float GetAxis(const std::string& axisName);
    static float GetAxisRaw(const std::string& axisName);
    static bool GetButton(const std::string& buttonName);
    static bool GetButtonDown(const std::string& buttonName);
    static bool GetButtonUp(const std::string& buttonName);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent();

    static int touchCount();
    // Index into this frame's touches; out of range gives a default Touch and logs an error.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();
    static bool multiTouchEnabled();
    // With multi-touch off, fingers beyond the first are ignored.
    static void SetMultiTouchEnabled(bool enabled);

    // Device acceleration in g, x to the right of the screen, y up the screen, z out of its back.
    static Vector3 acceleration();
    // Text typed this frame (UTF-8); empty from the next frame on.
    static const std::string& inputString();

    // Every axis reads 0 and every key and button reads up for the rest of this frame; smoothed axes
    // restart from 0.
    static void ResetInputAxes();

    // Where backends push their events and state (applied at the next input stage).
    static InputState& Backend();
    // Backends polled at the start of each input stage, in the order added. Not owned.
    static void AddBackend(InputBackend* backend);
    static void RemoveBackend(InputBackend* backend);

    // Registers the input stage with the engine: backends are polled, the frame's state is built, then
    // the touch controls update. Safe to call more than once per engine session; call it after every
    // Engine::Init. Shutdown clears every input, touch-control and screen setting back to defaults.
    static void Install();
    // Builds this frame's state from the queued events (what the input stage does). For tools that run
    // their own loop; the engine calls it itself once Install ran.
    static void ProcessFrame();
    // Forgets every key, touch, axis and queued event (what Shutdown does).
    static void ResetAll();
};
