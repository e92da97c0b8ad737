/*
 * Turns mouse and touch input into the pointer, drag, scroll and selection events of the UI.
 * Update builds one canvas draw list per frame, and ProcessPointer raycasts a pointer against it,
 * then handles press and release, hover and drag in that order. A PointerEventData per pointer is
 * kept in pointers_, keyed by finger id or -1 for the mouse, and carries the state from down to
 * up. over_ is refilled by each update and answers whether a pointer is on UI. With several
 * systems enabled, only the one current() returns runs its update.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

using namespace ui_detail;

namespace {

// Systems in the order they were enabled, which decides the one current() picks.
std::vector<Ref<EventSystem>>& Systems() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

GameObject* ParentObject(const GameObject* go) {
    Transform* p = go && go->transform() ? go->transform()->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}

// Climbs from a and searches the whole chain above b at each step, so the first match is the
// nearest shared ancestor, possibly a or b itself. Null if either is null or they share no
// ancestor.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = ParentObject(x))
        for (GameObject* y = b; y; y = ParentObject(y))
            if (x == y) return x;
    return nullptr;
}

void RemoveHovered(PointerEventData& d, GameObject* go) {
    d.hovered.erase(std::remove_if(d.hovered.begin(), d.hovered.end(),
                                   [go](const Ref<GameObject>& r) { return !r || r.get() == go; }),
                    d.hovered.end());
}

// Exit to the objects the pointer left, enter to the ones it reached, stopping at their common root.
void HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
    if (!newEnter || !d.pointerEnter) {
        // A copy, so the loop stays valid should a handler change d.hovered.
        auto hovered = d.hovered;
        for (auto& h : hovered)
            Execute<IPointerExitHandler>(h.get(), [&](IPointerExitHandler* x) { x->OnPointerExit(d); });
        d.hovered.clear();
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == newEnter && newEnter) return;
    // Objects above the common root keep their hover. Moving from a button's icon to its label,
    // the icon exits and the label enters, while the button and its parents hear nothing.
    GameObject* commonRoot = FindCommonRoot(d.pointerEnter.get(), newEnter);
    if (GameObject* old = d.pointerEnter.get()) {
        for (GameObject* g = old; g && g != commonRoot; g = ParentObject(g)) {
            Execute<IPointerExitHandler>(g, [&](IPointerExitHandler* x) { x->OnPointerExit(d); });
            RemoveHovered(d, g);
        }
    }
    d.pointerEnter = newEnter;
    for (GameObject* g = newEnter; g && g != commonRoot; g = ParentObject(g)) {
        Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler* x) { x->OnPointerEnter(d); });
        d.hovered.emplace_back(g);
    }
}

// Clears the selection when the nearest select handler above the pressed object is not the
// selected one; a press on empty space clears it too. Nothing new is selected here.
void DeselectIfSelectionChanged(EventSystem* es, GameObject* over) {
    if (!es) return;
    GameObject* selectHandler = GetEventHandler<ISelectHandler>(over);
    if (selectHandler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr);
}

// Press and release may both be set in one frame; the down is then sent first, with the up right
// after it. A cancelled release still sends the up but no click.
void ProcessPress(EventSystem* es, PointerEventData& d, bool pressed, bool released, bool isTouch, bool canceled) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = Vector2();
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        DeselectIfSelectionChanged(es, over);
        // Brings hover up to date first, so an object gets its enter before its down.
        if (d.pointerEnter.get() != over) HandlePointerExitAndEnter(d, over);
        GameObject* newPressed =
            ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler* h) { h->OnPointerDown(d); });
        // An object that handles only clicks has no down handler to find, so it is recorded here;
        // otherwise the release could not match it.
        if (!newPressed) newPressed = GetEventHandler<IPointerClickHandler>(over);
        const float now = Time::unscaledTime();
        // Measured from the previous press, not the first: mouse presses on one object at 1.0, 1.2
        // and 1.4 s count 1, 2, 3, and one at 1.8 s starts again at 1.
        if (newPressed && newPressed == d.lastPress.get() && now - d.clickTime < 0.3f)
            ++d.clickCount;
        else
            d.clickCount = 1;
        d.clickTime = now;
        d.pointerPress = newPressed;
        d.rawPointerPress = over;
        d.pointerDrag = GetEventHandler<IDragHandler>(over);
        // The handler may clear useDragThreshold, which was set to true above; the drag then
        // starts with the first movement.
        if (GameObject* drag = d.pointerDrag.get())
            Execute<IInitializePotentialDragHandler>(
                drag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(d); });
    }
    if (released) {
        if (canceled) d.eligibleForClick = false;
        GameObject* press = d.pointerPress.get();
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
        // A click needs the release to lead up to the same object as the press. Pressing a
        // button's icon and releasing on its label still clicks if neither handles pointer events
        // itself.
        GameObject* upHandler = GetEventHandler<IPointerClickHandler>(over);
        if (press && press == upHandler && d.eligibleForClick)
            Execute<IPointerClickHandler>(press, [&](IPointerClickHandler* h) { h->OnPointerClick(d); });
        else if (d.pointerDrag && d.dragging)
            ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler* h) { h->OnDrop(d); });
        d.eligibleForClick = false;
        d.lastPress = press;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        // OnEndDrag still finds dragging and pointerDrag set, as they are cleared after it, while
        // pointerPress is already null.
        if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
            Execute<IEndDragHandler>(drag, [&](IEndDragHandler* h) { h->OnEndDrag(d); });
        d.dragging = false;
        d.pointerDrag = nullptr;
        if (isTouch) {
            // The finger is gone: it is over nothing any more.
            HandlePointerExitAndEnter(d, nullptr);
        } else if (over != d.pointerEnter.get()) {
            // Going through null sends exit and enter to the whole chain, not just to the part
            // below the common root.
            HandlePointerExitAndEnter(d, nullptr);
            HandlePointerExitAndEnter(d, over);
        }
    }
}

void ProcessDrag(int threshold, PointerEventData& d) {
    GameObject* drag = d.pointerDrag.get();
    if (!drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        const float t = static_cast<float>(threshold);
        // Compares squared lengths: with a threshold of 10, a move of (6, 8) gives 100 and starts
        // the drag.
        if (!d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >= t * t) {
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // If one object took both press and drag, its press is kept: it gets its up on release and may
    // still be clicked.
    if (d.pointerPress.get() != drag) {
        // The press became a drag of something else: it gets its up and no click.
        Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Read again, because the handlers called above may have cleared or destroyed the drag target.
    if (GameObject* dg = d.pointerDrag.get()) Execute<IDragHandler>(dg, [&](IDragHandler* h) { h->OnDrag(d); });
}

}  // namespace

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
    for (auto& r : Systems())
        if (EventSystem* es = r.get(); es && es->isActiveAndEnabled()) return es;
    return nullptr;
}

void EventSystem::OnEnable() {
    auto& list = Systems();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<EventSystem>& r) { return !r; }), list.end());
    // A system already listed keeps its place, since the order matters to current().
    for (auto& r : list)
        if (r.get() == this) return;
    list.emplace_back(this);
}

void EventSystem::OnDisable() {
    auto& list = Systems();
    list.erase(
        std::remove_if(list.begin(), list.end(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; }),
        list.end());
    // Pointers in flight are forgotten; their handlers get no up.
    pointers_.clear();
    over_.clear();
}

void EventSystem::Start() {
    if (GameObject* first = firstSelected_.get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // Refuses calls made from within OnDeselect or OnSelect, which would otherwise change
    // selected_ halfway through a switch.
    if (selecting_) {
        Debug::LogError(
            "Attempting to select " + std::string(go ? go->name() : "nothing") + " while already selecting an object.",
            this);
        return;
    }
    if (go == selected_.get()) return;
    selecting_ = true;
    BaseEventData e;
    e.eventSystem = this;
    // OnDeselect runs while selected_ still holds the old object, OnSelect once it holds the new
    // one.
    Execute<IDeselectHandler>(selected_.get(), [&](IDeselectHandler* h) { h->OnDeselect(e); });
    selected_ = go;
    Execute<ISelectHandler>(go, [&](ISelectHandler* h) { h->OnSelect(e); });
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    for (auto& [id, over] : over_)
        if (over) return true;
    return false;
}

// An id without an entry counts as not over UI.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = over_.find(pointerId);
    return it != over_.end() && it->second;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> results;
    GraphicRaycaster::RaycastDrawList(Canvas::BuildDrawList(), screenPoint, results);
    return results;
}

void EventSystem::ProcessPointer(PointerEventData& d, const std::vector<UIDrawItem>& drawList, const Vector2& position,
                                 bool pressed, bool released, bool isTouch, bool canceled) {
    d.eventSystem = this;
    d.button = PointerEventData::InputButton::Left;
    // Must come before position is overwritten. A press has no delta, so a finger landing
    // elsewhere is not taken for movement.
    d.delta = pressed ? Vector2() : position - d.position;
    d.position = position;
    std::vector<RaycastResult> hits;
    GraphicRaycaster::RaycastDrawList(drawList, position, hits);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    over_[d.pointerId] = d.pointerCurrentRaycast.isValid();
    ProcessPress(this, d, pressed, released, isTouch, canceled);
    // ProcessPress has already sent the exits for a lifted finger; going on would enter the object
    // under it again.
    if (isTouch && released) return;
    HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject.get());
    ProcessDrag(dragThreshold_, d);
}

void EventSystem::Update() {
    if (current() != this) return;
    over_.clear();
    const std::vector<UIDrawItem> drawList = Canvas::BuildDrawList();
    const auto& touches = Input::touches();
    if (!touches.empty()) {
        std::vector<int> seen;
        for (const Touch& t : touches) {
            seen.push_back(t.fingerId);
            const bool created = pointers_.find(t.fingerId) == pointers_.end();
            PointerEventData& d = pointers_[t.fingerId];
            d.pointerId = t.fingerId;
            // Matters for a touch first seen as it ends: it is no press, so its delta is taken
            // from here and comes out as zero.
            if (created) d.position = t.position;
            const bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            // A touch first seen while already moving counts as pressed where it is.
            const bool pressed = t.phase == TouchPhase::Began || (created && !ended);
            ProcessPointer(d, drawList, t.position, pressed, ended, true, t.phase == TouchPhase::Canceled);
            // Without its record, a finger id that is used again starts as a new press.
            if (ended) pointers_.erase(t.fingerId);
        }
        // Fingers that vanished without an end are cancelled.
        for (auto it = pointers_.begin(); it != pointers_.end();) {
            // Negative ids are skipped: the mouse is not in the touch list but keeps its record.
            if (it->first >= 0 && std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
                ProcessPress(this, it->second, false, true, true, true);
                it = pointers_.erase(it);
            } else {
                ++it;
            }
        }
        return;
    }
    // With no touches reported, finger records still held are cancelled in the same way before the
    // mouse takes over.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (it->first >= 0) {
            ProcessPress(this, it->second, false, true, true, true);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    const bool created = pointers_.find(-1) == pointers_.end();
    PointerEventData& mouse = pointers_[-1];
    mouse.pointerId = -1;
    const Vector3 mp = Input::mousePosition();
    // Otherwise a mouse first seen at (300, 200) would report a delta of that size from the
    // origin.
    if (created) mouse.position = Vector2(mp.x, mp.y);
    ProcessPointer(mouse, drawList, Vector2(mp.x, mp.y), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                   false, false);
    const Vector2 scroll = Input::mouseScrollDelta();
    if (scroll.sqrMagnitude() > 0.0f) {
        // Set only for this call, so IsScrolling is false in the mouse's other events.
        mouse.scrollDelta = scroll;
        ExecuteHierarchy<IScrollHandler>(mouse.pointerCurrentRaycast.gameObject.get(),
                                         [&](IScrollHandler* h) { h->OnScroll(mouse); });
        mouse.scrollDelta = Vector2();
    }
}

// Plays a whole tap on target: enter, down, up, a click if it qualifies, and exit. No raycast is
// made, so objects covering the target do not matter. Without an active system the events carry a
// null eventSystem and the selection is not cleared.
void EventSystem::SimulateTap(GameObject* target) {
    if (!target || !Object::IsAlive(target)) return;
    EventSystem* es = current();
    PointerEventData d;
    d.eventSystem = es;
    // Differs from the mouse's -1 and from finger ids; the record is local, so pointers_ is
    // untouched.
    d.pointerId = -2;
    if (auto* rt = dynamic_cast<RectTransform*>(target->transform())) {
        const Vector3 c = rt->TransformPoint(Vector3(rt->rect().center().x, rt->rect().center().y, 0.0f));
        d.position = Vector2(c.x, c.y);
    }
    d.pointerCurrentRaycast.gameObject = target;
    d.pointerCurrentRaycast.screenPosition = d.position;
    HandlePointerExitAndEnter(d, target);
    ProcessPress(es, d, true, false, true, false);
    ProcessPress(es, d, false, true, true, false);
}
