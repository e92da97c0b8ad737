#pragma once
// A value between minValue and maxValue (rounded when wholeNumbers), shown by stretching fillRect and
// placing handleRect along the direction; pressing or dragging on it sets the value.
#include "engine/math/Vector2.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return minValue_; }
    // Re-clamps the value (raising onValueChanged when it changes).
    void SetMinValue(float v);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float value() const;
    // Clamped to the range and rounded (halves to even) with wholeNumbers; raises onValueChanged when
    // the stored value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 across the range (0 when min equals max).
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r);
    Event<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    void OnEnable() override;

private:
    void Set(float v, bool sendCallback);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    int axis() const;
    bool reverseValue() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    Vector2 offset_;
    Event<float> onValueChanged_;
};
