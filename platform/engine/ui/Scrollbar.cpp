/*
 * Turns presses and drags into a value from 0 to 1 and shows it by moving the handle's anchors
 * within its parent. Value changes pass through Set, which clamps, compares, redraws and, if
 * asked, notifies. Pointer handlers work along one axis and flip the result for reversed
 * directions.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"

int Scrollbar::axis() const {
    return (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
}
bool Scrollbar::reverseValue() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}
RectTransform* Scrollbar::container() const { return handleRect() ? handleRect()->parentRectTransform() : nullptr; }

// Rounds to the nearest step on reading, while value_ keeps the unrounded number. With 5 steps,
// 0.3 becomes round(1.2) / 4 = 0.25.
float Scrollbar::value() const {
    float v = value_;
    if (steps_ > 1) v = Mathf::Round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    return v;
}
void Scrollbar::SetValue(float v) { Set(v, true); }
void Scrollbar::SetValueWithoutNotify(float v) { Set(v, false); }

void Scrollbar::Set(float v, bool sendCallback) {
    const float before = value();
    value_ = Mathf::Clamp01(v);
    // Compares rounded values, so a drag within one step neither redraws nor notifies.
    if (before == value()) return;
    UpdateVisuals();
    if (sendCallback) onValueChanged_.Invoke(value());
}

void Scrollbar::SetSize(float s) {
    size_ = Mathf::Clamp01(s);
    UpdateVisuals();
}
void Scrollbar::SetNumberOfSteps(int n) {
    steps_ = n < 0 ? 0 : n;
    Set(value_, true);
    UpdateVisuals();
}
void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Scrollbar::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

// Places the handle by anchors, so it follows the container's size. Value 0.5 with size 0.2 gives
// a movement of 0.4 and anchors 0.4..0.6; the other axis stays stretched over 0..1.
void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect();
    if (!handle) return;
    const int ax = axis();
    Vector2 aMin(0, 0), aMax(1, 1);
    const float movement = Mathf::Clamp01(value()) * (1.0f - size_);
    if (reverseValue()) {
        aMin[ax] = 1.0f - movement - size_;
        aMax[ax] = 1.0f - movement;
    } else {
        aMin[ax] = movement;
        aMax[ax] = movement + size_;
    }
    handle->SetAnchorMin(aMin);
    handle->SetAnchorMax(aMax);
}

void Scrollbar::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    Selectable::OnPointerDown(eventData);
    RectTransform* handle = handleRect();
    draggingHandle_ = false;
    if (!handle) return;
    Vector2 local;
    if (handle->ContainsScreenPoint(eventData.position) && handle->ScreenPointToLocalPoint(eventData.position, local)) {
        draggingHandle_ = true;
        // Remembers where the handle was grabbed, so dragging does not make its centre jump to the
        // pointer.
        offset_ = local - handle->rect().center();
        return;
    }
    // A press beside the handle pages one step towards the press.
    const int ax = axis();
    const Rect hr = handle->worldRect();
    const float p = eventData.position[ax];
    const bool beyond = p > (ax == 0 ? hr.xMax() : hr.yMax());
    // Reversed directions swap the sides: with TopToBottom, a press above the handle lowers the
    // value.
    const bool increase = beyond != reverseValue();
    // A continuous bar pages by its handle size; Set clamps any overshoot.
    const float step = steps_ > 1 ? 1.0f / static_cast<float>(steps_ - 1) : size_;
    Set(value() + (increase ? step : -step), true);
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    RectTransform* handle = handleRect();
    if (!handle || !container()) return;
    Vector2 local;
    offset_ = Vector2();
    // Uses the press position because the pointer may have moved since. A press outside the handle
    // leaves the offset zero, which centres the handle on the pointer.
    if (handle->ContainsScreenPoint(eventData.pressPosition) &&
        handle->ScreenPointToLocalPoint(eventData.pressPosition, local))
        offset_ = local - handle->rect().center();
}

void Scrollbar::OnDrag(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    RectTransform* handle = handleRect();
    RectTransform* area = container();
    if (!handle || !area) return;
    Vector2 local;
    if (!area->ScreenPointToLocalPoint(eventData.position, local)) return;
    const Rect r = area->rect();
    const Vector2 centre = local - offset_ - r.position();
    // The handle's lower corner, from its centre.
    const Vector2 corner = centre - (handle->rect().size() - handle->sizeDelta()) * 0.5f;
    const int ax = axis();
    // The handle's lower corner can travel only this far. In a container of 200 with size 0.2 that
    // is 160, so a corner at 80 gives 0.5.
    const float remaining = (ax == 0 ? r.width : r.height) * (1.0f - size_);
    // A handle that fills its container has nowhere to go, and the division would fail.
    if (remaining <= 0.0f) return;
    const float t = Mathf::Clamp01(corner[ax] / remaining);
    Set(reverseValue() ? 1.0f - t : t, true);
}

// Lets the handle follow the pointer from the smallest movement.
void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }
