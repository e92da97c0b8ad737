#pragma once
// The touch-controls registry: game code reads the on-screen controls by name.
//
//     TouchControls::GetButton("Gas")            // a TouchButton named "Gas" is held
//     TouchControls::GetAxis("Main-Joystick-X")  // a TouchJoystick named "Main-Joystick"
//     TouchControls::GetAxis("TouchPad-X")       // a TouchPad named "TouchPad"
//
// Input::GetAxis and Input::GetButton read these too, so either entry point works. States change only at
// the input stage: a button reads down in exactly one frame and up in exactly one frame. Scripted calls
// (tests, bots) take effect at the next input stage and act on the named controls as a finger would
// (their events fire); with no control of that name they set the named button or axes directly.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

class Component;
class TouchButton;
class TouchControl;
class TouchJoystick;
class TouchPad;

class TouchControls {
public:
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);
    // Sum of every control (and scripted value) feeding the axis this frame; 0 for unknown names.
    static float GetAxis(const std::string& name);
    // Something published the axis or button this frame (a live control or a scripted value).
    static bool HasAxis(const std::string& name);
    static bool HasButton(const std::string& name);

    // First enabled control of that name, or nullptr.
    static TouchButton* FindButton(const std::string& name);
    static TouchJoystick* FindJoystick(const std::string& name);
    static TouchPad* FindTouchPad(const std::string& name);
    static const std::vector<TouchControl*>& Controls();

    // Scripted control.
    static void PressButton(const std::string& name);
    static void ReleaseButton(const std::string& name);
    static void TapButton(const std::string& name);  // down next frame, up the frame after
    static void SetAxis(const std::string& name, float value);
    static void ClearAxis(const std::string& name);
    // Holds the stick at `value` (clamped to length 1) until ReleaseJoystick.
    static void SetJoystick(const std::string& name, const Vector2& value);
    static void ReleaseJoystick(const std::string& name);
    // One frame of drag by `delta` pixels (before sensitivity); ReleaseTouchPad lifts the finger.
    static void DragTouchPad(const std::string& name, const Vector2& delta);
    static void ReleaseTouchPad(const std::string& name);

    // Wiring from the UI: the screen rect of a control's object (false when it has none), and an optional
    // filter that says whether the control is the topmost receiver at a screen point.
    using RectProvider = std::function<bool(const Component* control, Rect& out)>;
    using HitFilter = std::function<bool(const Component* control, const Vector2& screenPoint)>;
    static void SetScreenRectProvider(RectProvider provider);
    static void SetHitFilter(HitFilter filter);
    static bool ProvideScreenRect(const Component* control, Rect& out);

    // Runs the frame: scripted calls, fingers, then each control's state. Input's stage calls it.
    static void ProcessFrame();
    // Forgets every state and scripted value; the controls stay listed and the UI wiring stays.
    static void Reset();

private:
    friend class TouchControl;
    friend class TouchButton;
    friend class TouchJoystick;
    friend class TouchPad;
    static void Register(TouchControl* control);
    static void Unregister(TouchControl* control);
    // Used by the controls while the frame is settled.
    static bool ScriptedButton(const std::string& name);
    static bool ScriptedJoystick(const std::string& name, Vector2& value);
    static bool ScriptedPad(const std::string& name, Vector2& delta, bool& released);
    static void PublishAxis(const std::string& name, float value);
    static void PublishButton(const std::string& name, bool held);
};
