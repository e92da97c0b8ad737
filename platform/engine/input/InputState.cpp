/*
 * Turns each backend call into one tagged event appended to a single vector, so events of
 * different kinds keep the order of the calls. Nothing takes effect here; Input, a friend, reads
 * the queue. The kinds share slots: positions, scroll deltas and axis values travel in the
 * Vector3, finger ids in the int, typed text and axis names in the string.
 */
#include "engine/input/InputState.h"

#include <algorithm>

void InputState::KeyDown(KeyCode key) { events_.push_back({Kind::KeyDown, key, 0, {}, {}}); }
void InputState::KeyUp(KeyCode key) { events_.push_back({Kind::KeyUp, key, 0, {}, {}}); }

void InputState::MouseButtonDown(int button) {
    // Unchecked, -1 would turn into F12 and 3 into kKeyCodeCount, one past the last key.
    if (button < 0 || button > 2) return;
    KeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}
void InputState::MouseButtonUp(int button) {
    if (button < 0 || button > 2) return;
    KeyUp(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button));
}
void InputState::MouseMove(const Vector2& position) {
    events_.push_back({Kind::MouseMove, KeyCode::None, 0, Vector3(position), {}});
}
void InputState::MouseScroll(const Vector2& delta) {
    events_.push_back({Kind::MouseScroll, KeyCode::None, 0, Vector3(delta), {}});
}
void InputState::SetMousePresent(bool present) {
    // The flag rides in the finger slot as 1 or 0.
    events_.push_back({Kind::MousePresent, KeyCode::None, present ? 1 : 0, {}, {}});
}

void InputState::TouchBegin(int fingerId, const Vector2& position) {
    events_.push_back({Kind::TouchBegin, KeyCode::None, fingerId, Vector3(position), {}});
}
void InputState::TouchMove(int fingerId, const Vector2& position) {
    events_.push_back({Kind::TouchMove, KeyCode::None, fingerId, Vector3(position), {}});
}
void InputState::TouchEnd(int fingerId, const Vector2& position) {
    events_.push_back({Kind::TouchEnd, KeyCode::None, fingerId, Vector3(position), {}});
}
void InputState::TouchCancel(int fingerId) { events_.push_back({Kind::TouchCancel, KeyCode::None, fingerId, {}, {}}); }

void InputState::Text(const std::string& utf8) {
    if (!utf8.empty()) events_.push_back({Kind::Text, KeyCode::None, 0, {}, utf8});
}
void InputState::SetAcceleration(const Vector3& acceleration) {
    events_.push_back({Kind::Acceleration, KeyCode::None, 0, acceleration, {}});
}
void InputState::SetAxis(const std::string& name, float value) {
    // Clamped before queuing, so 2.5 is stored as 1.
    value = std::clamp(value, -1.0f, 1.0f);
    events_.push_back({Kind::SetAxis, KeyCode::None, 0, Vector3(value, 0, 0), name});
}
void InputState::ClearAxis(const std::string& name) {
    events_.push_back({Kind::ClearAxis, KeyCode::None, 0, {}, name});
}

void InputState::TakeFrom(InputState& other) {
    // Inserting a vector's own range into itself is undefined, and the clear below would empty
    // this queue.
    if (&other == this) return;
    events_.insert(events_.end(), other.events_.begin(), other.events_.end());
    other.events_.clear();
}
