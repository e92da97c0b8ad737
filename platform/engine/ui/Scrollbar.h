/*
 * Declares a scrollbar widget that adds a value, a handle size and drag handling to the press and
 * selection behaviour of Selectable. Setters and pointer handlers change the state, and the
 * handle's anchors are derived from it.
 */
#pragma once
// A handle sliding in its container: value 0..1 (stepped with numberOfSteps > 1), size 0..1 the
// handle's share of the container.
#include "engine/math/Vector2.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

class RectTransform;

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    float value() const;
    void SetValue(float v);
    // For owners that mirror their own state into the bar, such as ScrollRect, and must not be
    // called back.
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s);
    // 0 or 1: continuous.
    int numberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);
    Event<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    void OnEnable() override;

private:
    void Set(float v, bool sendCallback);
    void UpdateVisuals();
    int axis() const;
    bool reverseValue() const;
    RectTransform* container() const;

    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::LeftToRight;
    // Clamped to 0..1 but not rounded to steps; value() does the rounding.
    float value_ = 0.0f;
    float size_ = 0.2f;
    int steps_ = 0;
    // From the handle's centre to the grabbed point, in the handle's local space.
    Vector2 offset_;
    bool draggingHandle_ = false;
    Event<float> onValueChanged_;
};
