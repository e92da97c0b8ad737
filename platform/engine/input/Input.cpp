/*
 * Turns queued raw events into per-frame state that the Input queries read. Install hooks
 * ProcessFrame into the input stage; each run polls the backends into the queue, clears the last
 * frame's edges, applies the events in order, then updates touch movement, smoothed axes and touch
 * controls. An event that would hide an earlier change of the same key or finger goes back into
 * the queue for the next frame. The state sits in one static InputData reached through D().
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <new>
#include <unordered_set>
#include <utility>

#include "engine/input/InputBackend.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchControls.h"
#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Screen.h"
#include "engine/object/Time.h"

namespace {

// held lasts from press to release, while down and up are set only for the frame in which the
// change is applied.
struct KeyBits {
    bool held = false;
    bool down = false;
    bool up = false;
};

// Keyboard axes move towards their target at this rate per second and fall back at the same rate,
// snapping to 0 first when the direction reverses.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
constexpr float kMouseAxisScale = 0.1f;
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 50.0f;

struct InputData {
    InputState queue;
    std::vector<InputBackend*> backends;
    std::array<KeyBits, kKeyCodeCount> keys{};
    std::vector<Touch> touches;
    Vector2 mouse;
    Vector2 prevMouse;
    Vector2 scroll;
    bool mousePresent = true;
    bool multiTouch = true;
    Vector3 acceleration;
    std::string text;
    std::map<std::string, float> axes;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    // Set by ResetInputAxes to make axis, button and key queries report nothing until the next
    // StartFrame. The held bits stay as they are, so a key still down is reported again
    // afterwards.
    bool resetThisFrame = false;
    // Far enough in the past that the first touch cannot count as a second tap.
    double lastTapTime = -1e9;
    Vector2 lastTapPos;
    int lastTapCount = 0;
    bool installed = false;
};

InputData& D() {
    static InputData d;
    return d;
}

const KeyBits& Key(KeyCode k) {
    // Codes outside the table share this all-false entry, so callers need no range check of their
    // own.
    static const KeyBits none;
    const int i = static_cast<int>(k);
    if (i <= 0 || i >= kKeyCodeCount) return none;
    return D().keys[static_cast<size_t>(i)];
}

bool Held(KeyCode k) { return Key(k).held; }

float RawAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
    // Two keys of one side count once and opposite sides cancel: A with RightArrow gives 1 - 1 =
    // 0.
    const float p = (Held(pos1) || Held(pos2)) ? 1.0f : 0.0f;
    const float n = (Held(neg1) || Held(neg2)) ? 1.0f : 0.0f;
    return p - n;
}
float RawHorizontal() { return RawAxis(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D); }
float RawVertical() { return RawAxis(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W); }

float Smooth(float value, float target, float dt) {
    if (target != 0.0f) {
        if (value * target < 0.0f) value = 0.0f;
        // With dt at 0.1 a step is 0.3, so an axis at -0.9 turning towards 1 is first set to 0 and
        // ends the frame at 0.3.
        return Mathf::MoveTowards(value, target, kAxisSensitivity * dt);
    }
    return Mathf::MoveTowards(value, 0.0f, kAxisGravity * dt);
}

// Keys of the built-in buttons.
const std::vector<KeyCode>* ButtonKeys(const std::string& name) {
    static const std::map<std::string, std::vector<KeyCode>> table = {
        {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0}},
        {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1}},
        {"Fire3", {KeyCode::LeftShift, KeyCode::Mouse2}},
        {"Jump", {KeyCode::Space}},
        {"Submit", {KeyCode::Return}},
        {"Cancel", {KeyCode::Escape}},
    };
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

// The pointer leads into the touches vector and holds only until a touch is added or removed. A
// touch that ended this frame is found too, so callers check Live as well.
Touch* FindTouch(int fingerId) {
    for (auto& t : D().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

int LiveTouchCount() {
    int n = 0;
    for (auto& t : D().touches)
        if (Live(t)) ++n;
    return n;
}

// Keeps the value of larger size with its sign, and the earlier one on a tie: -0.8 replaces 0.5,
// but -0.5 does not.
void Consider(float& best, float v) {
    if (std::fabs(v) > std::fabs(best)) best = v;
}

// Where each touch stood at the start of the frame.
using TouchStarts = std::vector<std::pair<int, Vector2>>;

// Which keys and fingers changed in this frame and which wait for the next one. A second edge of the same
// key or finger within one frame waits for the next frame, together with everything queued after it for
// that key or finger, so that order is kept.
struct FrameEdges {
    std::unordered_set<int> keyEdge, keyDeferred, fingerEdge, fingerDeferred;
    double now = 0.0;
};

void PollBackends() {
    auto& d = D();
    // Goes by index because a backend may add another one during Poll, which would invalidate
    // iterators. The newcomer is then polled in the same frame.
    for (size_t i = 0; i < d.backends.size(); ++i) d.backends[i]->Poll(d.queue);
}

// Clears the last frame's edges, ended touches, scroll and text.
TouchStarts StartFrame() {
    auto& d = D();
    d.resetThisFrame = false;
    for (auto& k : d.keys) k.down = k.up = false;
    // Ended and cancelled touches stay listed for the frame that reports them and are removed here
    // at the start of the next.
    d.touches.erase(std::remove_if(d.touches.begin(), d.touches.end(), [](const Touch& t) { return !Live(t); }),
                    d.touches.end());
    TouchStarts start;
    for (auto& t : d.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::zero;
        start.emplace_back(t.fingerId, t.position);
    }
    // Saved before any event is applied, so the mouse axes give the movement of the whole frame.
    d.prevMouse = d.mouse;
    d.scroll = Vector2::zero;
    d.text.clear();
    return start;
}

// The Apply* steps return true when the event waits for the next frame.
bool ApplyKey(FrameEdges& edges, KeyCode key, bool press) {
    const int k = static_cast<int>(key);
    if (k <= 0 || k >= kKeyCodeCount) return false;
    // Once one event of a key waits, the later ones must wait too, or they would overtake it.
    if (edges.keyDeferred.count(k)) return true;
    auto& bits = D().keys[static_cast<size_t>(k)];
    if (bits.held == press) return false;  // repeat or stray release
    // A press and release in one frame would set both edges and leave held false, so a quick tap
    // would never be seen as held. The release therefore waits one frame.
    if (edges.keyEdge.count(k)) {
        edges.keyDeferred.insert(k);
        return true;
    }
    edges.keyEdge.insert(k);
    bits.held = press;
    (press ? bits.down : bits.up) = true;
    return false;
}

bool ApplyTouchBegin(FrameEdges& edges, int finger, const Vector2& position) {
    auto& d = D();
    if (edges.fingerDeferred.count(finger)) return true;
    Touch* t = FindTouch(finger);
    if (t && Live(*t)) return false;  // already down
    // Here a found touch has already ended in this frame. The new one waits until StartFrame has
    // removed it, so that the end is reported and a finger id is not listed twice.
    if (t || edges.fingerEdge.count(finger)) {
        edges.fingerDeferred.insert(finger);
        return true;
    }
    // With multi-touch off a second finger is dropped, not deferred, and its later moves and end
    // find no touch and do nothing.
    if (!d.multiTouch && LiveTouchCount() > 0) return false;
    Touch nt;
    nt.fingerId = finger;
    nt.position = position;
    nt.phase = TouchPhase::Began;
    // The reach grows with pixel density but not below 50 pixels: 320 dpi gives 100, and 80 dpi
    // still gives 50.
    const float reach = kMultiTapPixels * std::max(1.0f, Screen::dpi() / 160.0f);
    // Time and distance are measured from where the last touch ended. After a single tap, a touch
    // nearby 0.3 seconds later gets 2, and one 0.6 seconds later gets 1.
    nt.tapCount =
        (edges.now - d.lastTapTime <= kMultiTapSeconds && Vector2::Distance(nt.position, d.lastTapPos) <= reach)
            ? d.lastTapCount + 1
            : 1;
    d.touches.push_back(nt);
    edges.fingerEdge.insert(finger);
    return false;
}

bool ApplyTouchMove(FrameEdges& edges, int finger, const Vector2& position) {
    if (edges.fingerDeferred.count(finger)) return true;
    // Only the position changes here. Phase and delta are worked out after all events, so several
    // moves in a frame add up to one.
    if (Touch* t = FindTouch(finger); t && Live(*t)) t->position = position;
    return false;
}

// An ended touch is where the next tap is counted from; a cancelled one is not.
bool ApplyTouchEnd(FrameEdges& edges, int finger, const Vector2& position, bool ended) {
    auto& d = D();
    if (edges.fingerDeferred.count(finger)) return true;
    Touch* t = FindTouch(finger);
    if (!t || !Live(*t)) return false;
    // A touch that began in this frame keeps Began until the next one, so its end has to wait.
    if (edges.fingerEdge.count(finger)) {
        edges.fingerDeferred.insert(finger);
        return true;
    }
    edges.fingerEdge.insert(finger);
    if (ended) {
        t->position = position;
        t->phase = TouchPhase::Ended;
        d.lastTapTime = edges.now;
        d.lastTapPos = t->position;
        d.lastTapCount = t->tapCount;
    } else {
        t->phase = TouchPhase::Canceled;
    }
    return false;
}

// A touch that was down before this frame moved by the difference; Stationary becomes Moved if it did.
void UpdateTouchDeltas(const TouchStarts& start) {
    for (auto& t : D().touches) {
        if (t.phase == TouchPhase::Began) continue;
        for (auto& [id, pos] : start)
            if (id == t.fingerId) t.deltaPosition = t.position - pos;
        // Only Stationary is changed, so a touch that ended gets its last movement but keeps its
        // Ended phase.
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vector2::zero) t.phase = TouchPhase::Moved;
    }
}

void SmoothKeyboardAxes() {
    auto& d = D();
    // Unscaled time lets the axes respond even when game time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime();
    d.horizontal = Smooth(d.horizontal, RawHorizontal(), dt);
    d.vertical = Smooth(d.vertical, RawVertical(), dt);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

float Input::GetAxis(const std::string& axisName) {
    auto& d = D();
    if (d.resetThisFrame) return 0.0f;
    // Keys or mouse, axes set by events and touch controls compete, and the strongest wins instead
    // of the sum. A mouse movement of 20 pixels counts as 2.
    float best = 0.0f;
    if (axisName == "Horizontal")
        Consider(best, d.horizontal);
    else if (axisName == "Vertical")
        Consider(best, d.vertical);
    else if (axisName == "Mouse X")
        Consider(best, (d.mouse.x - d.prevMouse.x) * kMouseAxisScale);
    else if (axisName == "Mouse Y")
        Consider(best, (d.mouse.y - d.prevMouse.y) * kMouseAxisScale);
    else if (axisName == "Mouse ScrollWheel")
        Consider(best, d.scroll.y * kMouseAxisScale);
    if (auto it = d.axes.find(axisName); it != d.axes.end()) Consider(best, it->second);
    Consider(best, TouchControls::GetAxis(axisName));
    return best;
}

// Runs the same contest as GetAxis, but with the keys' plain -1, 0 or 1. The mouse axes are not
// smoothed, so they are handed to GetAxis whole, which also weighs the other sources for them.
float Input::GetAxisRaw(const std::string& axisName) {
    auto& d = D();
    if (d.resetThisFrame) return 0.0f;
    float best = 0.0f;
    if (axisName == "Horizontal")
        Consider(best, RawHorizontal());
    else if (axisName == "Vertical")
        Consider(best, RawVertical());
    else if (axisName == "Mouse X" || axisName == "Mouse Y" || axisName == "Mouse ScrollWheel")
        return GetAxis(axisName);
    if (auto it = d.axes.find(axisName); it != d.axes.end()) Consider(best, it->second);
    Consider(best, TouchControls::GetAxis(axisName));
    return best;
}

bool Input::GetButton(const std::string& buttonName) {
    if (D().resetThisFrame) return false;
    // A name outside the table has no keys and is left to the touch controls.
    if (auto* keys = ButtonKeys(buttonName))
        for (KeyCode k : *keys)
            if (Key(k).held) return true;
    return TouchControls::GetButton(buttonName);
}

bool Input::GetButtonDown(const std::string& buttonName) {
    if (D().resetThisFrame) return false;
    if (auto* keys = ButtonKeys(buttonName))
        for (KeyCode k : *keys)
            if (Key(k).down) return true;
    return TouchControls::GetButtonDown(buttonName);
}

bool Input::GetButtonUp(const std::string& buttonName) {
    if (D().resetThisFrame) return false;
    if (auto* keys = ButtonKeys(buttonName))
        for (KeyCode k : *keys)
            if (Key(k).up) return true;
    return TouchControls::GetButtonUp(buttonName);
}

bool Input::GetKey(KeyCode key) { return !D().resetThisFrame && Key(key).held; }
bool Input::GetKeyDown(KeyCode key) { return !D().resetThisFrame && Key(key).down; }
bool Input::GetKeyUp(KeyCode key) { return !D().resetThisFrame && Key(key).up; }

bool Input::anyKey() {
    if (D().resetThisFrame) return false;
    for (auto& k : D().keys)
        if (k.held) return true;
    return false;
}

bool Input::anyKeyDown() {
    if (D().resetThisFrame) return false;
    for (auto& k : D().keys)
        if (k.down) return true;
    return false;
}

static KeyCode MouseKey(int button) {
    if (button < 0 || button > 2) return KeyCode::None;
    // Relies on the three mouse key codes following one another from Mouse0.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }
Vector3 Input::mousePosition() { return Vector3(D().mouse.x, D().mouse.y, 0.0f); }
Vector2 Input::mouseScrollDelta() { return D().scroll; }
bool Input::mousePresent() { return D().mousePresent; }

int Input::touchCount() { return static_cast<int>(D().touches.size()); }

// The index is a place in this frame's list, not a finger id, and the list includes touches that
// ended this frame.
Touch Input::GetTouch(int index) {
    auto& t = D().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) {
        Debug::LogError("[Input] GetTouch: index " + std::to_string(index) + " is out of bounds (touchCount " +
                        std::to_string(t.size()) + ").");
        return Touch{};
    }
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return D().touches; }
bool Input::touchSupported() { return true; }
bool Input::multiTouchEnabled() { return D().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { D().multiTouch = enabled; }
Vector3 Input::acceleration() { return D().acceleration; }
const std::string& Input::inputString() { return D().text; }

void Input::ResetInputAxes() {
    auto& d = D();
    d.resetThisFrame = true;
    // Cleared as well, because the flag lasts only until the next frame. A key still held then
    // makes its axis climb from 0 again instead of going on from the old value.
    d.horizontal = d.vertical = 0.0f;
}

InputState& Input::Backend() { return D().queue; }

void Input::AddBackend(InputBackend* backend) {
    auto& b = D().backends;
    // A backend added twice would be polled twice a frame. The pointer is not owned, so the
    // backend must be removed before it is destroyed.
    if (backend && std::find(b.begin(), b.end(), backend) == b.end()) b.push_back(backend);
}

void Input::RemoveBackend(InputBackend* backend) {
    auto& b = D().backends;
    b.erase(std::remove(b.begin(), b.end(), backend), b.end());
}

void Input::Install() {
    auto& d = D();
    // Hooks added before Init would be wiped by it; Shutdown clears `installed` for the next session.
    if (!Engine::IsInitialized() || d.installed) return;
    d.installed = true;
    AddBackend(&ScriptedInput::Instance());
    Engine::AddStageHook(FrameStage::Input, [] { Input::ProcessFrame(); });
    Engine::AddShutdownHook([] {
        Input::ResetAll();
        TouchControls::Reset();
        Screen::ResetToDefaults();
        D().installed = false;
    });
}

void Input::ResetAll() {
    auto& d = D();
    // Carried over because the stage hook stays registered. Losing the flag would let Install add
    // a second one and process each frame twice.
    const bool installed = d.installed;
    // Rebuilt in place, so D() goes on returning the same object with its members back at their
    // defaults.
    d.~InputData();
    new (&d) InputData();
    d.installed = installed;
    ScriptedInput::Instance() = ScriptedInput();
}

void Input::ProcessFrame() {
    auto& d = D();
    // Polling comes first, so what the backends queue now is applied in this frame, behind any
    // events left from the last one.
    PollBackends();
    const TouchStarts start = StartFrame();

    // Taken out of the queue before the loop, so an event queued meanwhile cannot resize the
    // vector being walked.
    std::vector<InputState::Event> events = std::move(d.queue.events_);
    d.queue.events_.clear();
    std::vector<InputState::Event> later;
    FrameEdges edges;
    edges.now = Time::unscaledTime();
    using K = InputState::Kind;
    for (auto& e : events) {
        const Vector2 at(e.value.x, e.value.y);
        bool wait = false;
        switch (e.kind) {
            case K::KeyDown:
            case K::KeyUp: wait = ApplyKey(edges, e.key, e.kind == K::KeyDown); break;
            case K::TouchBegin: wait = ApplyTouchBegin(edges, e.finger, at); break;
            case K::TouchMove: wait = ApplyTouchMove(edges, e.finger, at); break;
            case K::TouchEnd:
            case K::TouchCancel: wait = ApplyTouchEnd(edges, e.finger, at, e.kind == K::TouchEnd); break;
            case K::MouseMove: d.mouse = at; break;
            case K::MouseScroll: d.scroll += at; break;
            // The finger field carries an on/off flag here. The axis events likewise use text for
            // the name and value.x for the amount.
            case K::MousePresent: d.mousePresent = e.finger != 0; break;
            case K::Text: d.text += e.text; break;
            case K::Acceleration: d.acceleration = e.value; break;
            case K::SetAxis: d.axes[e.text] = e.value.x; break;
            case K::ClearAxis: d.axes.erase(e.text); break;
        }
        // For down, up, down of one key in a single frame, the first down is applied and the other
        // two wait. The next frame applies the up, and the one after it the second down.
        if (wait) later.push_back(e);
    }
    // Events queued meanwhile (by callbacks) come after the deferred ones.
    later.insert(later.end(), d.queue.events_.begin(), d.queue.events_.end());
    d.queue.events_ = std::move(later);

    // These steps need the events applied: movement is measured to the final positions, and the
    // axes follow the keys as they now stand.
    UpdateTouchDeltas(start);
    SmoothKeyboardAxes();
    TouchControls::ProcessFrame();
}
