/*
 * Turns touches, or the mouse when there are none, plus scripted calls into named button and axis
 * states that game code can poll. Scripted setters just append to a queue; ProcessFrame drains it,
 * routes pointers to the registered controls, clears last frame's axes, lets each control publish
 * its state through EndFrame, and finally works out the down and up edges. All of it lives in one
 * static Data object, so readers see the result of the latest ProcessFrame until the next one
 * runs.
 */
#include "engine/input/TouchControls.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/input/Input.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchJoystick.h"
#include "engine/input/TouchPad.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace {

// held is rebuilt each frame from what gets published, prev is the held of the frame before, and
// down and up are derived from the two at the end of ProcessFrame. seen tells an idle button that
// still has a source from an entry that can be dropped.
struct ButtonState {
    bool held = false;
    bool prev = false;
    bool down = false;
    bool up = false;
    bool seen = false;  // published this frame
};

// value holds the axis value in x for Axis, the clamped stick vector for Joystick and the pixel
// movement for PadDrag; the other kinds leave it empty.
struct ScriptEvent {
    enum Kind { Press, Release, Axis, ClearAxis, Joystick, JoystickRelease, PadDrag, PadRelease } kind;
    std::string name;
    Vector2 value;
};

// scriptedButtons, scriptedAxes and scriptedJoysticks persist from frame to frame until the
// matching release or clear, while the pad entries last one frame. controls holds plain pointers
// that this code does not delete, so a control has to unregister before it goes away.
struct Data {
    std::vector<TouchControl*> controls;
    std::map<std::string, ButtonState> buttons;
    std::map<std::string, float> axes;  // this frame's sums
    std::vector<ScriptEvent> queue;
    std::set<std::string> scriptedButtons;
    std::map<std::string, float> scriptedAxes;
    std::map<std::string, Vector2> scriptedJoysticks;
    std::map<std::string, Vector2> padDeltas;  // this frame
    std::set<std::string> padReleases;         // this frame
    TouchControls::RectProvider provider;
    TouchControls::HitFilter filter;
};

// The function-local static is built on first use, so controls can register whatever the order of
// static initialisation.
Data& D() {
    static Data d;
    return d;
}

// Goes through the controls in registration order and filters by type, so a button and a pad may
// share a name without hiding each other.
template <class T>
T* FindNamed(const std::string& name) {
    for (TouchControl* c : D().controls)
        if (auto* t = dynamic_cast<T*>(c); t && t->controlName() == name) return t;
    return nullptr;
}

// Scripted calls in order; a second edge for the same name within one frame waits for the next frame.
void ApplyScripted() {
    auto& d = D();
    d.padDeltas.clear();
    d.padReleases.clear();
    // Takes the whole batch out of the queue; moving leaves the source in an unspecified state,
    // hence the clear that follows.
    std::vector<ScriptEvent> events = std::move(d.queue);
    d.queue.clear();
    std::vector<ScriptEvent> later;
    // edged holds names that already changed state in this frame, deferred the names with a change
    // still waiting. Both are keyed by name alone, so a button and a stick of the same name share
    // them.
    std::set<std::string> edged, deferred;
    // Returns true when the change may be applied now, otherwise stores the event for the next
    // frame. For a tap, the press enters edged and is applied, then the release finds the name
    // there and waits, which leaves one full frame of held.
    auto edge = [&](const ScriptEvent& e) {
        if (deferred.count(e.name)) {
            later.push_back(e);
            return false;
        }
        if (edged.count(e.name)) {
            deferred.insert(e.name);
            later.push_back(e);
            return false;
        }
        edged.insert(e.name);
        return true;
    };
    for (auto& e : events) {
        switch (e.kind) {
            case ScriptEvent::Press:
                if (!d.scriptedButtons.count(e.name) && edge(e)) d.scriptedButtons.insert(e.name);
                break;
            case ScriptEvent::Release:
                if (d.scriptedButtons.count(e.name) && edge(e)) d.scriptedButtons.erase(e.name);
                break;
            // Axis values have no edges, so nothing waits: setting 0.2 and then 0.5 in one frame
            // leaves 0.5.
            case ScriptEvent::Axis: d.scriptedAxes[e.name] = e.value.x; break;
            case ScriptEvent::ClearAxis: d.scriptedAxes.erase(e.name); break;
            case ScriptEvent::Joystick:
                // Taking a free stick is an edge, but moving one already held is not, so several
                // positions in one frame collapse to the last. Once a release is waiting, later
                // positions wait behind it and take the stick anew.
                if (deferred.count(e.name))
                    later.push_back(e);
                else if (d.scriptedJoysticks.count(e.name))
                    d.scriptedJoysticks[e.name] = e.value;
                else if (edge(e))
                    d.scriptedJoysticks[e.name] = e.value;
                break;
            case ScriptEvent::JoystickRelease:
                if (d.scriptedJoysticks.count(e.name) && edge(e)) d.scriptedJoysticks.erase(e.name);
                break;
            case ScriptEvent::PadDrag:
                // Drags within a frame add up: (3, 0) and (2, 1) give (5, 1). A drag that follows
                // an accepted release waits, so that it starts a new touch.
                if (deferred.count(e.name) || d.padReleases.count(e.name))
                    later.push_back(e);
                else
                    d.padDeltas[e.name] += e.value;
                break;
            case ScriptEvent::PadRelease:
                // The drag frame is seen before the release.
                if (deferred.count(e.name) || d.padDeltas.count(e.name)) {
                    // Marking the name makes later drags queue behind this release. Drag, release,
                    // drag therefore spreads over three frames in that order.
                    deferred.insert(e.name);
                    later.push_back(e);
                } else {
                    d.padReleases.insert(e.name);
                }
                break;
        }
    }
    later.insert(later.end(), d.queue.begin(), d.queue.end());
    // Waiting events form the head of the queue, so calls made from callbacks later in this frame
    // line up behind them.
    d.queue = std::move(later);
}

// Common form of a touch and the mouse, so that the routing in ProcessFrame need not tell them
// apart; the mouse uses id -1.
struct Pointer {
    int id;
    Vector2 position;
    TouchPhase phase;
};

// The mouse is read only when there are no touches. A held mouse button is reported as Moved even
// if it stays still; ProcessFrame filters out the zero movement.
std::vector<Pointer> CurrentPointers() {
    std::vector<Pointer> out;
    if (Input::touchCount() > 0) {
        for (const Touch& t : Input::touches()) out.push_back({t.fingerId, t.position, t.phase});
        return out;
    }
    const Vector2 m = Input::mousePosition();
    if (Input::GetMouseButtonDown(0))
        out.push_back({-1, m, TouchPhase::Began});
    else if (Input::GetMouseButtonUp(0))
        out.push_back({-1, m, TouchPhase::Ended});
    else if (Input::GetMouseButton(0))
        out.push_back({-1, m, TouchPhase::Moved});
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

bool TouchControls::GetButton(const std::string& name) {
    // find is used rather than operator[], so asking for an unknown name returns false without
    // creating an entry.
    auto it = D().buttons.find(name);
    return it != D().buttons.end() && it->second.held;
}
bool TouchControls::GetButtonDown(const std::string& name) {
    auto it = D().buttons.find(name);
    return it != D().buttons.end() && it->second.down;
}
bool TouchControls::GetButtonUp(const std::string& name) {
    auto it = D().buttons.find(name);
    return it != D().buttons.end() && it->second.up;
}
float TouchControls::GetAxis(const std::string& name) {
    auto it = D().axes.find(name);
    return it == D().axes.end() ? 0.0f : it->second;
}
bool TouchControls::HasAxis(const std::string& name) { return D().axes.count(name) != 0; }
bool TouchControls::HasButton(const std::string& name) {
    // up keeps the name known during its release frame, even when nothing publishes it any more,
    // as with a scripted button that has no control.
    auto it = D().buttons.find(name);
    return it != D().buttons.end() && (it->second.seen || it->second.held || it->second.up);
}

TouchButton* TouchControls::FindButton(const std::string& name) { return FindNamed<TouchButton>(name); }
TouchJoystick* TouchControls::FindJoystick(const std::string& name) { return FindNamed<TouchJoystick>(name); }
TouchPad* TouchControls::FindTouchPad(const std::string& name) { return FindNamed<TouchPad>(name); }
const std::vector<TouchControl*>& TouchControls::Controls() { return D().controls; }

void TouchControls::PressButton(const std::string& name) { D().queue.push_back({ScriptEvent::Press, name, {}}); }
void TouchControls::ReleaseButton(const std::string& name) { D().queue.push_back({ScriptEvent::Release, name, {}}); }
void TouchControls::TapButton(const std::string& name) {
    PressButton(name);
    ReleaseButton(name);
}
void TouchControls::SetAxis(const std::string& name, float value) {
    D().queue.push_back({ScriptEvent::Axis, name, Vector2(value, 0.0f)});
}
void TouchControls::ClearAxis(const std::string& name) { D().queue.push_back({ScriptEvent::ClearAxis, name, {}}); }
// Clamping happens at the time of the call: (3, 4) is queued as (0.6, 0.8), while (0.3, 0) stays
// as it is.
void TouchControls::SetJoystick(const std::string& name, const Vector2& value) {
    D().queue.push_back({ScriptEvent::Joystick, name, Vector2::ClampMagnitude(value, 1.0f)});
}
void TouchControls::ReleaseJoystick(const std::string& name) {
    D().queue.push_back({ScriptEvent::JoystickRelease, name, {}});
}
void TouchControls::DragTouchPad(const std::string& name, const Vector2& delta) {
    D().queue.push_back({ScriptEvent::PadDrag, name, delta});
}
void TouchControls::ReleaseTouchPad(const std::string& name) {
    D().queue.push_back({ScriptEvent::PadRelease, name, {}});
}

void TouchControls::SetScreenRectProvider(RectProvider provider) { D().provider = std::move(provider); }
void TouchControls::SetHitFilter(HitFilter filter) { D().filter = std::move(filter); }
// Without a provider this returns false and leaves out untouched.
bool TouchControls::ProvideScreenRect(const Component* control, Rect& out) {
    return D().provider && D().provider(control, out);
}

// Registering twice keeps the first position. The order matters: name lookups return the earliest
// match, while a press is offered to the latest control first.
void TouchControls::Register(TouchControl* control) {
    auto& c = D().controls;
    if (std::find(c.begin(), c.end(), control) == c.end()) c.push_back(control);
}
void TouchControls::Unregister(TouchControl* control) {
    auto& c = D().controls;
    c.erase(std::remove(c.begin(), c.end(), control), c.end());
}

bool TouchControls::ScriptedButton(const std::string& name) { return D().scriptedButtons.count(name) != 0; }
bool TouchControls::ScriptedJoystick(const std::string& name, Vector2& value) {
    auto it = D().scriptedJoysticks.find(name);
    if (it == D().scriptedJoysticks.end()) return false;
    value = it->second;
    return true;
}
// delta and released are written in every case; a release without movement returns true with a
// zero delta.
bool TouchControls::ScriptedPad(const std::string& name, Vector2& delta, bool& released) {
    auto& d = D();
    auto it = d.padDeltas.find(name);
    released = d.padReleases.count(name) != 0;
    delta = it == d.padDeltas.end() ? Vector2::zero : it->second;
    return it != d.padDeltas.end() || released;
}
// Adds instead of assigning, so a stick at 0.5 and a scripted 0.25 on the same axis read 0.75. The
// sum is not clamped.
void TouchControls::PublishAxis(const std::string& name, float value) {
    if (!name.empty()) D().axes[name] += value;
}
// One holder is enough to keep a shared name held. Publishing false still creates the entry and
// marks it seen, which is how an idle button stays visible to HasButton.
void TouchControls::PublishButton(const std::string& name, bool held) {
    auto& b = D().buttons[name];
    b.seen = true;
    b.held = b.held || held;
}

void TouchControls::ProcessFrame() {
    auto& d = D();
    ApplyScripted();

    // Copy with handles: callbacks may disable or destroy controls.
    std::vector<Ref<TouchControl>> controls(d.controls.begin(), d.controls.end());
    // Evaluated again for each control, because the callback of an earlier one may have destroyed
    // or unlisted it.
    auto live = [](const Ref<TouchControl>& r) { return r.get() && r->listed_; };
    const std::vector<Pointer> pointers = CurrentPointers();

    for (auto& r : controls) {
        if (!live(r) || !r->isTouched()) continue;
        // A Began with the same id is a new touch that reuses the number, so it does not keep the
        // old one alive. The old touch is cancelled here, before the pointer loop can hand the id
        // to a control.
        const bool present = std::any_of(pointers.begin(), pointers.end(), [&](const Pointer& p) {
            return p.id == r->finger_ && p.phase != TouchPhase::Began;
        });
        if (!present) {
            // Cleared before the callback, so a handler finds the control already released.
            r->finger_ = TouchControl::kNoFinger;
            r->OnFingerUp(r->lastPosition_, true);
        }
    }

    for (const Pointer& p : pointers) {
        if (p.phase == TouchPhase::Began) {
            // Later controls are drawn over earlier ones, so they are asked first.
            for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
                TouchControl* c = it->get();
                // A control follows one finger at a time; a press on an occupied one passes
                // through to the control beneath it.
                if (!live(*it) || c->isTouched()) continue;
                Rect rect;
                if (!c->GetScreenRect(rect) || !rect.Contains(p.position)) continue;
                // A refusal by the filter does not end the search, and the next control under the
                // point is tried.
                if (d.filter && !d.filter(c, p.position)) continue;
                // Both fields are set before the callback, and the first movement is measured from
                // here: pressed at (10, 10) and moved to (14, 10), the control gets a delta of (4,
                // 0).
                c->finger_ = p.id;
                c->lastPosition_ = p.position;
                c->OnFingerDown(p.position);
                break;
            }
            continue;
        }
        for (auto& r : controls) {
            if (!live(r) || r->finger_ != p.id) continue;
            const Vector2 delta = p.position - r->lastPosition_;
            r->lastPosition_ = p.position;
            // Movement is delivered before the release, so the last stretch of an ended touch is
            // not lost.
            if (delta != Vector2::zero) r->OnFingerMove(p.position, delta);
            if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) {
                r->finger_ = TouchControl::kNoFinger;
                r->OnFingerUp(p.position, p.phase == TouchPhase::Canceled);
            }
            break;
        }
    }

    // Axes are summed from zero each frame. The clear comes after the finger callbacks, so
    // handlers run from those still read the previous frame's values.
    d.axes.clear();
    for (auto& [name, b] : d.buttons) {
        b.prev = b.held;
        b.held = false;
        b.seen = false;
    }
    // Controls registered by a callback in this frame are not in the copy and settle on the next
    // run. Events fired from EndFrame come before the edges are computed, so down and up still
    // show the previous frame there.
    for (auto& r : controls)
        if (live(r)) r->EndFrame();

    // Scripted values for names no control carries.
    for (auto& name : d.scriptedButtons) PublishButton(name, true);
    for (auto& [name, v] : d.scriptedAxes) PublishAxis(name, v);
    // A stick that exists has already published the scripted value in its own EndFrame; publishing
    // it here as well would count it twice. The same holds for the pads below.
    for (auto& [name, v] : d.scriptedJoysticks)
        if (!FindNamed<TouchJoystick>(name)) {
            PublishAxis(name + "-X", v.x);
            PublishAxis(name + "-Y", v.y);
        }
    for (auto& [name, v] : d.padDeltas)
        if (!FindNamed<TouchPad>(name)) {
            PublishAxis(name + "-X", v.x);
            PublishAxis(name + "-Y", v.y);
        }

    // An entry survives its release frame because prev is still set. A tap with no control reads
    // held and down in the first frame, up in the second, and is erased in the third.
    for (auto it = d.buttons.begin(); it != d.buttons.end();) {
        auto& b = it->second;
        b.down = b.held && !b.prev;
        b.up = !b.held && b.prev;
        if (!b.held && !b.prev && !b.seen)
            it = d.buttons.erase(it);
        else
            ++it;
    }
}

// Controls are freed without OnFingerUp. A finger still on the screen is then ignored until it is
// lifted and pressed again, since only a Began assigns a finger to a control.
void TouchControls::Reset() {
    auto& d = D();
    for (TouchControl* c : d.controls) {
        c->finger_ = TouchControl::kNoFinger;
        c->ResetState();
    }
    d.buttons.clear();
    d.axes.clear();
    d.queue.clear();
    d.scriptedButtons.clear();
    d.scriptedAxes.clear();
    d.scriptedJoysticks.clear();
    d.padDeltas.clear();
    d.padReleases.clear();
}
