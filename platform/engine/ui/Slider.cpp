/*
 * Turns a number in a range into anchors for a fill and a handle, and pointer positions back into
 * that number. Pointer input runs through UpdateDrag and SetNormalizedValue into Set, which
 * clamps, stores, redraws and then notifies. The setters for range, direction and rects redraw
 * too, since they change the picture even when the stored number stays the same.
 */
#include "engine/ui/Slider.h"

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

int Slider::axis() const {
    return (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
}
// Anchors grow rightwards and upwards, so these two directions run against them and are placed at
// 1 - n.
bool Slider::reverseValue() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

float Slider::ClampValue(float v) const {
    float n = Mathf::Clamp(v, minValue_, maxValue_);
    if (wholeNumbers_) n = Mathf::Round(n);
    return n;
}

float Slider::value() const { return wholeNumbers_ ? Mathf::Round(value_) : value_; }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// The visuals are updated before the event, so a listener finds the slider in its new state. The
// comparison is made after clamping: at 10 in a range of 0 to 10, setting 15 raises nothing.
void Slider::Set(float v, bool sendCallback) {
    const float n = ClampValue(v);
    if (value_ == n) return;
    value_ = n;
    UpdateVisuals();
    if (sendCallback) onValueChanged_.Invoke(n);
}

void Slider::SetMinValue(float v) {
    if (minValue_ == v) return;
    minValue_ = v;
    Set(value_, true);
    // Set returns early when the value survives the clamp, yet its fraction has moved: 5 sits at
    // 0.5 in 0..10 but at about 0.17 in 4..10.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    if (maxValue_ == v) return;
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
    if (wholeNumbers_ == v) return;
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
    return Mathf::InverseLerp(minValue_, maxValue_, value());
}
void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int ax = axis();
    const bool rev = reverseValue();
    if (RectTransform* fill = fillRect()) {
        Vector2 aMin(0, 0), aMax(1, 1);
        Image* img = fill->GetComponent<Image>();
        if (img && img->type() == Image::Type::Filled) {
            img->SetFillAmount(n);
        } else if (rev) {
            // With n = 0.25 the fill spans 0.75 to 1 here, and 0 to 0.25 in the branch below.
            aMin[ax] = 1.0f - n;
        } else {
            aMax[ax] = n;
        }
        fill->SetAnchorMin(aMin);
        fill->SetAnchorMax(aMax);
    }
    if (RectTransform* handle = handleRect()) {
        Vector2 aMin(0, 0), aMax(1, 1);
        aMin[ax] = aMax[ax] = rev ? 1.0f - n : n;
        handle->SetAnchorMin(aMin);
        handle->SetAnchorMax(aMax);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform* area =
        handleRect() ? handleRect()->parentRectTransform() : (fillRect() ? fillRect()->parentRectTransform() : nullptr);
    if (!area) return;
    const Rect r = area->rect();
    const int ax = axis();
    const float extent = ax == 0 ? r.width : r.height;
    if (extent <= 0.0f) return;
    Vector2 local;
    if (!area->ScreenPointToLocalPoint(eventData.position, local)) return;
    // Measures from the rect's own corner: in a rect 200 wide starting at x = -100, a local x of
    // -50 gives 50 / 200 = 0.25, or 0.75 when reversed.
    local = local - r.position() - offset_;
    const float t = Mathf::Clamp01(local[ax] / extent);
    SetNormalizedValue(reverseValue() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    Selectable::OnPointerDown(eventData);
    // Drops the grab offset of an earlier press, so that pressing beside the handle goes straight
    // to the pointer's position.
    offset_ = Vector2();
    RectTransform* handle = handleRect();
    Vector2 local;
    if (handle && handle->ContainsScreenPoint(eventData.position) &&
        handle->ScreenPointToLocalPoint(eventData.position, local)) {
        // Grabbing the handle keeps it under the finger instead of jumping its centre there.
        offset_ = local;
    } else {
        UpdateDrag(eventData);
    }
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!MayPress(eventData) || !IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }
