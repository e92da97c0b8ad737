/*
 * The static calls act on one shared instance and mostly write to two places: the pending queue,
 * which Poll hands to Input, and lists of held keys, buttons and fingers. The lists follow the
 * calls as they are made, not what Input has applied so far. They let ReleaseAll and the TouchEnd
 * without a position work out what to release and where.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

ScriptedInput& ScriptedInput::Instance() {
    static ScriptedInput instance;
    return instance;
}

// TakeFrom empties pending_, so each event is delivered once.
void ScriptedInput::Poll(InputState& state) { state.TakeFrom(pending_); }

void ScriptedInput::PressKey(KeyCode key) {
    auto& s = Instance();
    s.pending_.KeyDown(key);
    // Listed once however often it is pressed, so ReleaseAll queues a single KeyUp for it.
    if (std::find(s.heldKeys_.begin(), s.heldKeys_.end(), key) == s.heldKeys_.end()) s.heldKeys_.push_back(key);
}

void ScriptedInput::ReleaseKey(KeyCode key) {
    auto& s = Instance();
    s.pending_.KeyUp(key);
    s.heldKeys_.erase(std::remove(s.heldKeys_.begin(), s.heldKeys_.end(), key), s.heldKeys_.end());
}

// Input spreads the two edges over two frames.
void ScriptedInput::TapKey(KeyCode key) {
    // Both events land in the same queue, and the key has already left heldKeys_ when this
    // returns.
    PressKey(key);
    ReleaseKey(key);
}

void ScriptedInput::SetAxis(const std::string& name, float value) { Instance().pending_.SetAxis(name, value); }
void ScriptedInput::ClearAxis(const std::string& name) { Instance().pending_.ClearAxis(name); }

void ScriptedInput::TouchBegin(int fingerId, const Vector2& position) {
    auto& s = Instance();
    s.pending_.TouchBegin(fingerId, position);
    // A second begin for a finger already listed updates its entry, keeping one entry per id.
    for (auto& f : s.fingers_)
        if (f.id == fingerId) {
            f.position = position;
            return;
        }
    s.fingers_.push_back({fingerId, position});
}

void ScriptedInput::TouchMove(int fingerId, const Vector2& position) {
    auto& s = Instance();
    s.pending_.TouchMove(fingerId, position);
    // The move is queued even for a finger that is not listed, but no entry is made for it.
    for (auto& f : s.fingers_)
        if (f.id == fingerId) f.position = position;
}

void ScriptedInput::TouchEnd(int fingerId, const Vector2& position) {
    auto& s = Instance();
    s.pending_.TouchEnd(fingerId, position);
    s.fingers_.erase(
        std::remove_if(s.fingers_.begin(), s.fingers_.end(), [&](const Finger& f) { return f.id == fingerId; }),
        s.fingers_.end());
}

void ScriptedInput::TouchEnd(int fingerId) {
    // The position must be read before the other overload erases the entry. After a begin at (10,
    // 20) and a move to (40, 20), the finger ends at (40, 20).
    Vector2 at;
    for (auto& f : Instance().fingers_)
        if (f.id == fingerId) at = f.position;
    TouchEnd(fingerId, at);
}

void ScriptedInput::TouchCancel(int fingerId) {
    auto& s = Instance();
    s.pending_.TouchCancel(fingerId);
    s.fingers_.erase(
        std::remove_if(s.fingers_.begin(), s.fingers_.end(), [&](const Finger& f) { return f.id == fingerId; }),
        s.fingers_.end());
}

void ScriptedInput::Tap(const Vector2& position, int fingerId) {
    TouchBegin(fingerId, position);
    TouchEnd(fingerId, position);
}

void ScriptedInput::MouseMove(const Vector2& position) {
    Instance().mouse_ = position;
    Instance().pending_.MouseMove(position);
}

void ScriptedInput::MouseDown(int button) {
    auto& s = Instance();
    s.pending_.MouseButtonDown(button);
    if (std::find(s.heldButtons_.begin(), s.heldButtons_.end(), button) == s.heldButtons_.end())
        s.heldButtons_.push_back(button);
}

void ScriptedInput::MouseDown(const Vector2& position, int button) {
    // Queued before the press, so the pointer is already there when the button goes down.
    MouseMove(position);
    MouseDown(button);
}

void ScriptedInput::MouseUp(int button) {
    auto& s = Instance();
    s.pending_.MouseButtonUp(button);
    s.heldButtons_.erase(std::remove(s.heldButtons_.begin(), s.heldButtons_.end(), button), s.heldButtons_.end());
}

void ScriptedInput::MouseUp(const Vector2& position, int button) {
    MouseMove(position);
    MouseUp(button);
}

void ScriptedInput::Scroll(const Vector2& delta) { Instance().pending_.MouseScroll(delta); }
void ScriptedInput::TypeText(const std::string& utf8) { Instance().pending_.Text(utf8); }
void ScriptedInput::SetAcceleration(const Vector3& acceleration) { Instance().pending_.SetAcceleration(acceleration); }

void ScriptedInput::ReleaseAll() {
    auto& s = Instance();
    // Cleared first, or the releases queued below would be dropped too. A press still waiting here
    // never reaches Input; one polled earlier gets its release from the lists.
    s.pending_.Clear();
    for (KeyCode k : s.heldKeys_) s.pending_.KeyUp(k);
    for (int b : s.heldButtons_) s.pending_.MouseButtonUp(b);
    for (auto& f : s.fingers_) s.pending_.TouchEnd(f.id, f.position);
    s.heldKeys_.clear();
    s.heldButtons_.clear();
    s.fingers_.clear();
}
