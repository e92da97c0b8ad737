#pragma once
// Input for tests and bots. Every call takes effect at the next frame's input stage (Input::Install
// adds this backend), so
//     ScriptedInput::PressKey(KeyCode::Escape); Engine::Step();   // GetKeyDown(Escape) true in that frame
// TapKey presses in the next frame and releases in the one after. Touch and mouse positions are screen
// pixels, origin bottom-left.
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class ScriptedInput : public InputBackend {
public:
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    // Down in the next frame, up in the frame after.
    static void TapKey(KeyCode key);

    // A named axis ("Horizontal", "Vertical" or any other name) held at `value` until changed or cleared.
    static void SetAxis(const std::string& name, float value);
    static void ClearAxis(const std::string& name);

    static void TouchBegin(int fingerId, const Vector2& position);
    static void TouchMove(int fingerId, const Vector2& position);
    static void TouchEnd(int fingerId, const Vector2& position);
    static void TouchEnd(int fingerId);  // where the finger last was
    static void TouchCancel(int fingerId);
    // Begins in the next frame and ends in the one after.
    static void Tap(const Vector2& position, int fingerId = 0);

    static void MouseMove(const Vector2& position);
    static void MouseDown(int button = 0);
    static void MouseDown(const Vector2& position, int button = 0);  // moves there first
    static void MouseUp(int button = 0);
    static void MouseUp(const Vector2& position, int button = 0);
    static void Scroll(const Vector2& delta);

    static void TypeText(const std::string& utf8);
    static void SetAcceleration(const Vector3& acceleration);

    // Releases every key, button and finger held through this class and drops what is still queued.
    static void ReleaseAll();

    // The backend instance Input polls.
    static ScriptedInput& Instance();
    void Poll(InputState& state) override;

private:
    InputState pending_;
    std::vector<KeyCode> heldKeys_;
    std::vector<int> heldButtons_;
    struct Finger {
        int id;
        Vector2 position;
    };
    std::vector<Finger> fingers_;
    Vector2 mouse_;
};
