#pragma once
// Scrolls its content inside its viewport: dragged by the pointer (with inertia after release), moved by
// the scroll wheel, bound to optional scrollbars. Elastic movement lets the content overshoot and springs
// it back; clamped movement keeps it inside. Normalized positions run 0..1: horizontal 0 = left edge
// shown, vertical 0 = bottom edge shown.
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

class RectTransform;
class Scrollbar;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // The visible area (this object's rect when unset).
    RectTransform* viewport() const { return viewport_.get(); }
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool v) { horizontal_ = v; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool v) { vertical_ = v; }
    MovementType movementType() const { return movementType_; }
    void SetMovementType(MovementType m) { movementType_ = m; }
    float elasticity() const { return elasticity_; }
    void SetElasticity(float e) { elasticity_ = e; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool v) { inertia_ = v; }
    // Share of the velocity kept after one second.
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float r) { decelerationRate_ = r; }
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }
    Scrollbar* horizontalScrollbar() const { return hScrollbar_.get(); }
    void SetHorizontalScrollbar(Scrollbar* s);
    Scrollbar* verticalScrollbar() const { return vScrollbar_.get(); }
    void SetVerticalScrollbar(Scrollbar* s);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity_ = Vector2(); }

    // Layouts under the content are brought up to date first.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    // normalizedPosition after every change of the content's position or of the bounds.
    Event<Vector2>& onValueChanged() { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    RectTransform* viewRect() const;
    void UpdateBounds() const;
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(float value, int axis);
    void UpdateScrollbars(const Vector2& offset);
    void BindScrollbar(Scrollbar* s, int axis);
    void EnsureLayout() const;

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1.0f;
    Ref<Scrollbar> hScrollbar_;
    Ref<Scrollbar> vScrollbar_;
    int hListener_ = 0;
    int vListener_ = 0;

    Vector2 velocity_;
    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    mutable Rect viewBounds_;
    mutable Rect contentBounds_;
    Rect prevViewBounds_;
    Rect prevContentBounds_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
    Event<Vector2> onValueChanged_;
};
