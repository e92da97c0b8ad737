/*
 * Keeps a content rect scrolled within a view rect. Pointer, wheel and scrollbar input write the
 * content's position, and LateUpdate then adds spring or inertia, refreshes the scrollbars and
 * raises the change event. Nearly every step relies on viewBounds_ and contentBounds_, both held
 * in the view's local space, so UpdateBounds must run after a move before offsets are computed
 * again. A drag needs OnBeginDrag to record its start first, since OnDrag works from that start
 * and not from the last event.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "internal/UIRegistry.h"

namespace {

// How far the content goes when pulled `overStretching` past its edge: less and less the further.
float RubberDelta(float overStretching, float viewSize) {
    // A view without extent would make the division below meaningless. For a normal case, a pull
    // of 100 in a view of 200 gives (1 - 1 / 1.275) * 200, about 43, and the result stays below
    // viewSize however far the pull goes.
    if (viewSize <= 0.0f) return 0.0f;
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / ((std::fabs(overStretching) * 0.55f / viewSize) + 1.0f)) * viewSize * sign;
}

bool LeftButton(const PointerEventData& e) { return e.button == PointerEventData::InputButton::Left; }

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::EnsureLayout() const {
    if (RectTransform* c = content()) ui_detail::RebuildLayoutAround(c);
}

// Measures the content by taking its four world corners into view space, so scale or rotation
// between the two is included. The result is an axis-aligned box around those corners.
void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    viewBounds_ = view ? view->rect() : Rect();
    RectTransform* c = content();
    if (!view || !c) {
        contentBounds_ = Rect();
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    // Starts inside out, so the first corner replaces all four limits.
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vector3& w : corners) {
        const Vector3 p = view->InverseTransformPoint(w);
        x0 = std::fmin(x0, p.x);
        y0 = std::fmin(y0, p.y);
        x1 = std::fmax(x1, p.x);
        y1 = std::fmax(y1, p.y);
    }
    Vector2 size(x1 - x0, y1 - y0);
    Vector2 centre((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Vector2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        const float excess = viewBounds_.size()[a] - size[a];
        if (excess > 0.0f) {
            // Shifts the padded box so the pivot side stays put. With a view of 100, content of 60
            // and pivot 1, excess is 40: the centre drops by 20, the half size grows by 20, and
            // the upper edge does not move.
            centre[a] -= excess * (pivot[a] - 0.5f);
            size[a] = viewBounds_.size()[a];
        }
    }
    contentBounds_ = Rect(centre - size * 0.5f, size);
}

// Returns the correction that brings the content back to the view's edges if it were first moved
// by delta, or zero when no edge is exposed. With a view of 0..100 and content of 0..300, a delta
// of +20 on x leaves a gap at the left and yields -20. The 0.001 tolerance keeps rounding noise
// from counting as a gap.
Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movementType_ == MovementType::Unrestricted) return offset;
    Vector2 min = contentBounds_.min(), max = contentBounds_.max();
    if (horizontal_) {
        min.x += delta.x;
        max.x += delta.x;
        const float maxOffset = viewBounds_.xMax() - max.x;
        const float minOffset = viewBounds_.xMin() - min.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical_) {
        min.y += delta.y;
        max.y += delta.y;
        const float maxOffset = viewBounds_.yMax() - max.y;
        const float minOffset = viewBounds_.yMin() - min.y;
        // Prefer the top edge: a short list sits at the top of its view.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Axes that are switched off keep their current coordinate. Bounds are measured again after a real
// move, so callers can go on using them.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (position.x != current.x || position.y != current.y) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

// Share of the hidden length that lies below the view's lower edge on this axis. With the view at
// 0..100 and the content at -50..250, that is 50 / 200 = 0.25.
float ScrollRect::NormalizedAlong(int axis) const {
    UpdateBounds();
    const float cs = contentBounds_.size()[axis], vs = viewBounds_.size()[axis];
    const float cmin = contentBounds_.min()[axis], vmin = viewBounds_.min()[axis];
    // Nothing is hidden when the content fits, so the division is skipped and the answer is one
    // end or the other.
    if (cs <= vs || Mathf::Approximately(cs, vs)) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / (cs - vs);
}

// Inverse of NormalizedAlong: finds where the content's lower edge must lie and shifts the local
// position by the difference. With 200 hidden, a view minimum of 0 and value 0.25, the target edge
// is -50. The value is not clamped here.
void ScrollRect::SetNormalizedAlong(float value, int axis) {
    RectTransform* c = content();
    if (!c) return;
    // The layout has to be settled before measuring, because the hidden length depends on the
    // content's final size.
    EnsureLayout();
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    const float targetMin = viewBounds_.min()[axis] - value * hidden;
    Vector3 lp = c->localPosition();
    const float newLocal = lp[axis] + targetMin - contentBounds_.min()[axis];
    if (std::fabs(lp[axis] - newLocal) > 0.01f) {
        lp[axis] = newLocal;
        c->SetLocalPosition(lp);
        // Otherwise leftover inertia would carry the content away from the position just set.
        velocity_[axis] = 0.0f;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    EnsureLayout();
    return Vector2(NormalizedAlong(0), NormalizedAlong(1));
}
void ScrollRect::SetNormalizedPosition(const Vector2& p) {
    SetNormalizedAlong(p.x, 0);
    SetNormalizedAlong(p.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const {
    EnsureLayout();
    return NormalizedAlong(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedAlong(v, 0); }
float ScrollRect::verticalNormalizedPosition() const {
    EnsureLayout();
    return NormalizedAlong(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedAlong(v, 1); }

void ScrollRect::BindScrollbar(Scrollbar* s, int axis) {
    if (!s) return;
    // The id is kept so that this listener can be removed later; 0 stands for no listener.
    const int id = s->onValueChanged().AddListener([this, axis](float v) { SetNormalizedAlong(v, axis); }, this);
    (axis == 0 ? hListener_ : vListener_) = id;
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) {
    // Without this the replaced scrollbar would go on moving the content. While the component is
    // inactive only the reference changes, and OnEnable does the binding.
    if (Scrollbar* old = horizontalScrollbar(); old && hListener_) old->onValueChanged().RemoveListener(hListener_);
    hListener_ = 0;
    hScrollbar_ = s;
    if (isActiveAndEnabled()) BindScrollbar(s, 0);
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* s) {
    if (Scrollbar* old = verticalScrollbar(); old && vListener_) old->onValueChanged().RemoveListener(vListener_);
    vListener_ = 0;
    vScrollbar_ = s;
    if (isActiveAndEnabled()) BindScrollbar(s, 1);
}

void ScrollRect::OnEnable() {
    BindScrollbar(horizontalScrollbar(), 0);
    BindScrollbar(verticalScrollbar(), 1);
    // Makes the next LateUpdate refresh the scrollbars without raising onValueChanged_.
    hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    if (Scrollbar* s = horizontalScrollbar(); s && hListener_) s->onValueChanged().RemoveListener(hListener_);
    if (Scrollbar* s = verticalScrollbar(); s && vListener_) s->onValueChanged().RemoveListener(vListener_);
    hListener_ = vListener_ = 0;
    // A drag cut off here does not resume on enable: OnDrag ignores events until another
    // OnBeginDrag.
    dragging_ = false;
    scrolling_ = false;
    velocity_ = Vector2();
}

void ScrollRect::UpdateScrollbars(const Vector2& offset) {
    if (Scrollbar* s = horizontalScrollbar()) {
        const float cw = contentBounds_.width;
        // The handle shows the visible share and shrinks on overshoot: a view of 100 over content
        // of 400 gives 0.25, but with an offset of 20 it gives 80 / 400 = 0.2.
        s->SetSize(cw > 0.0f ? Mathf::Clamp01((viewBounds_.width - std::fabs(offset.x)) / cw) : 1.0f);
        // Setting the value silently stops the scrollbar's listener from moving the content in
        // reply.
        s->SetValueWithoutNotify(NormalizedAlong(0));
    }
    if (Scrollbar* s = verticalScrollbar()) {
        const float ch = contentBounds_.height;
        s->SetSize(ch > 0.0f ? Mathf::Clamp01((viewBounds_.height - std::fabs(offset.y)) / ch) : 1.0f);
        s->SetValueWithoutNotify(NormalizedAlong(1));
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2());
    // Guards the division by dt below and leaves motion untouched on a frame with no elapsed time.
    if (dt > 0.0f) {
        if (!dragging_ && (offset != Vector2::zero || velocity_ != Vector2::zero)) {
            Vector2 position = c->anchoredPosition();
            for (int a = 0; a < 2; ++a) {
                // Each axis is handled alone: one can spring back from its edge while the other
                // still glides.
                if (movementType_ == MovementType::Elastic && offset[a] != 0.0f) {
                    // Spring back to the edge.
                    float speed = velocity_[a];
                    // A wheel step in this frame slows the spring threefold, so it pulls less
                    // against the wheel. The flag is cleared at the end of the frame.
                    const float smooth = scrolling_ ? elasticity_ * 3.0f : elasticity_;
                    position[a] =
                        Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, smooth, Mathf::Infinity, dt);
                    // Cuts off the slow tail, here and in the inertia branch, so that velocity
                    // reaches exact zero and the movement ends.
                    if (std::fabs(speed) < 1.0f) speed = 0.0f;
                    velocity_[a] = speed;
                } else if (inertia_) {
                    // The power makes the decay independent of frame rate: at 0.135, two steps of
                    // half a second each keep about 0.367, together 0.135 again.
                    velocity_[a] *= std::pow(decelerationRate_, dt);
                    if (std::fabs(velocity_[a]) < 1.0f) velocity_[a] = 0.0f;
                    position[a] += velocity_[a] * dt;
                } else {
                    velocity_[a] = 0.0f;
                }
            }
            if (movementType_ == MovementType::Clamped) {
                // The bounds still describe the content before this move, so the move is passed as
                // the delta.
                const Vector2 o = CalculateOffset(position - c->anchoredPosition());
                position += o;
            }
            SetContentAnchoredPosition(position);
        }
        // While dragging, velocity follows the pointer's recent speed, smoothed over frames, ready
        // for the glide after release. prevPosition_ must still hold the last frame's value here.
        if (dragging_ && inertia_) {
            const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
            velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10.0f);
        }
    }
    const Vector2 pos = c->anchoredPosition();
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ || pos != prevPosition_) {
        UpdateScrollbars(offset);
        if (hasPrev_) onValueChanged_.Invoke(Vector2(NormalizedAlong(0), NormalizedAlong(1)));
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        // pos was read before the listeners ran, so if one of them moved the content, the next
        // frame sees a difference and reports it.
        prevPosition_ = pos;
        hasPrev_ = true;
    }
    scrolling_ = false;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData)) return;
    // A press stops a running glide, even if no drag follows.
    velocity_ = Vector2();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData) || !isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    Vector2 local;
    if (!viewRect()->ScreenPointToLocalPoint(eventData.position, local)) return;
    pointerStartLocal_ = local;
    contentStartPosition_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || !LeftButton(eventData) || !isActiveAndEnabled() || !content()) return;
    Vector2 local;
    if (!viewRect()->ScreenPointToLocalPoint(eventData.position, local)) return;
    UpdateBounds();
    // Working from the recorded start keeps the content under the pointer without adding up small
    // errors from event to event.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
    // This puts the content exactly at the edge. Elastic movement then gives back part of the
    // pull: 100 past the edge in a view of 200 ends about 43 past it.
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, viewBounds_.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, viewBounds_.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (!LeftButton(eventData)) return;
    // velocity_ is left alone, so LateUpdate carries on with inertia or the spring.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !content()) return;
    UpdateBounds();
    Vector2 delta = eventData.scrollDelta;
    // Wheel down is positive; up is positive for UI positions.
    delta.y *= -1.0f;
    // With one axis enabled, the stronger wheel direction drives it: on a vertical list, a delta
    // of (5, -1) becomes (0, 5).
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0.0f;
    }
    // OnDrag would overwrite a wheel step with a position based on the drag's start.
    if (dragging_) return;
    Vector2 position = content()->anchoredPosition() + delta * scrollSensitivity_;
    // Clamped movement is corrected at once, while an elastic overshoot is left for LateUpdate to
    // spring back.
    if (movementType_ == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
    SetContentAnchoredPosition(position);
    scrolling_ = true;
}
