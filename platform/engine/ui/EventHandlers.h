#pragma once
// Pointer and selection events of the UI, and the handler interfaces components implement to receive
// them. The EventSystem delivers each event to the first object up the hierarchy (from the object under
// the pointer) that has an active, enabled component implementing the interface; every such component
// on that object is called.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"

class EventSystem;
class GameObject;

struct RaycastResult {
    Ref<GameObject> gameObject;  // the object of the graphic that was hit
    Vector2 screenPosition;
    int sortingOrder = 0;  // of the canvas the graphic draws in
    int depth = 0;         // draw position within all canvases (higher is on top)

    bool isValid() const { return gameObject.get() != nullptr; }
};

struct BaseEventData {
    EventSystem* eventSystem = nullptr;
    bool used = false;
    void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    int pointerId = -1;  // a touch's finger id; -1 the mouse standing in as a touch
    InputButton button = InputButton::Left;
    Vector2 position;  // screen pixels, origin bottom-left
    Vector2 delta;     // since the last frame
    Vector2 pressPosition;
    Vector2 scrollDelta;
    float clickTime = 0.0f;  // unscaled time of the last press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    Ref<GameObject> pointerEnter;     // object under the pointer receiving enter/exit
    Ref<GameObject> pointerPress;     // object that received the down event (gets up and click)
    Ref<GameObject> rawPointerPress;  // object under the pointer when pressed, handler or not
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;  // object receiving the drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;  // objects that got enter and not yet exit

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0.0f; }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IDropHandler {
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
