#pragma once
// Routes pointer input to the UI and keeps the selected object.
//
// Each Update the current EventSystem reads Input's touches (the mouse stands in as pointer -1 when
// there are none), ray casts every screen-space canvas with a GraphicRaycaster, topmost canvas first
// (GraphicRaycaster::RaycastDrawList), and delivers enter/exit, down, up, click, begin-drag, drag,
// end-drag, drop and scroll to the handlers up the hierarchy from the object hit. A press that turns
// into a drag gets its up but no click. Pressing something that is not the selected object (or nothing)
// clears the selection; selectables select themselves on press.
#include <map>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"

class GameObject;
struct UIDrawItem;

class EventSystem : public Behaviour {
public:
    EventSystem() = default;
    ~EventSystem() override;

    // The EventSystem that processes input: the first one enabled that still is.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object (IDeselectHandler) and selects the new one (ISelectHandler).
    void SetSelectedGameObject(GameObject* go);
    bool alreadySelecting() const { return selecting_; }
    GameObject* firstSelectedGameObject() const { return firstSelected_.get(); }
    void SetFirstSelectedGameObject(GameObject* go) { firstSelected_ = go; }
    // Pixels a press must move before it becomes a drag.
    int pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int px) { dragThreshold_ = px; }
    bool sendNavigationEvents() const { return sendNavigation_; }
    void SetSendNavigationEvents(bool v) { sendNavigation_ = v; }

    // Some pointer (or the given one: a finger id, -1 the mouse) is over a UI ray-cast target, as of
    // this EventSystem's last Update.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(int pointerId) const;

    // Every ray-cast hit at a screen point, topmost first.
    static std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);

    // Delivers a whole tap (enter, down, up, click, exit) to `target` as if a finger landed on its
    // centre and lifted at once; the handlers are found up the hierarchy from `target` as for a real
    // tap, and the current EventSystem (if any) updates its selection. Used by UI::Press; checks nothing.
    static void SimulateTap(GameObject* target);

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void ProcessPointer(PointerEventData& data, const std::vector<UIDrawItem>& drawList, const Vector2& position,
                        bool pressed, bool released, bool isTouch, bool canceled);

    Ref<GameObject> selected_;
    Ref<GameObject> firstSelected_;
    bool selecting_ = false;
    int dragThreshold_ = 10;
    bool sendNavigation_ = true;
    std::map<int, PointerEventData> pointers_;
    std::map<int, bool> over_;  // per pointer: over a ray-cast target at the last Update
};
