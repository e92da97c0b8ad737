#pragma once
// The queue through which backends feed Input. Calls may come at any time on the main thread; they take
// effect at the next input stage, in the order made. Positions are screen pixels, origin bottom-left.
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class InputState {
public:
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // 0 left, 1 right, 2 middle (the same as KeyCode::Mouse0..Mouse2).
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void MouseMove(const Vector2& position);
    // Wheel movement since the last call (added up over the frame).
    void MouseScroll(const Vector2& delta);
    void SetMousePresent(bool present);

    void TouchBegin(int fingerId, const Vector2& position);
    void TouchMove(int fingerId, const Vector2& position);
    void TouchEnd(int fingerId, const Vector2& position);
    void TouchCancel(int fingerId);

    // UTF-8 text typed (added to this frame's Input::inputString()).
    void Text(const std::string& utf8);
    void SetAcceleration(const Vector3& acceleration);
    // A named axis value held until changed or cleared (gamepads, bots). Values are clamped to -1..1.
    void SetAxis(const std::string& name, float value);
    void ClearAxis(const std::string& name);

    bool Empty() const { return events_.empty(); }
    void Clear() { events_.clear(); }
    // Moves every event queued in `other` to the end of this queue (a backend that buffers its own).
    void TakeFrom(InputState& other);

private:
    friend class Input;
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseScroll,
        MousePresent,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        Text,
        Acceleration,
        SetAxis,
        ClearAxis,
    };
    struct Event {
        Kind kind;
        KeyCode key = KeyCode::None;
        int finger = 0;
        Vector3 value;
        std::string text;
    };
    std::vector<Event> events_;
};
