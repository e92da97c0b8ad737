// Tweens of UI widgets.
#include "engine/ui/TweenShortcuts.h"

#include "engine/tween/internal/TweenCore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace tween_detail;

namespace {

template <class W>
W* As(void* ctx) {
    // A void* may only be cast back to the type it was made from. Make passes the widget as an
    // Object*, so the way back goes through Object before reaching W.
    return static_cast<W*>(static_cast<Object*>(ctx));
}

// Common path of the shortcuts: `apply` and `read` must cast the context to the same W as `w`,
// since the void* carries no type to check.
template <class W>
Tween Make(W* w, Mix mix, const Value& end, float duration, ApplyFn apply, ReadFn read) {
    // A widget that is no longer alive gives an empty Tween, and no tween is created on it.
    if (!Object::IsAlive(w)) return Tween();
    return CreateValueTween(mix, w, static_cast<Object*>(w), apply, read, end, duration);
}

void ApplyAnchored(void* c, const Value& v) { As<RectTransform>(c)->SetAnchoredPosition(v.v2()); }
Value ReadAnchored(void* c) { return As<RectTransform>(c)->anchoredPosition(); }
void ApplyAnchoredX(void* c, const Value& v) {
    RectTransform* rt = As<RectTransform>(c);
    // Takes y as it is at this step, so a tween of y or other code moving the object vertically is
    // not overwritten.
    rt->SetAnchoredPosition(Vector2(v.x, rt->anchoredPosition().y));
}
Value ReadAnchoredX(void* c) { return Value(As<RectTransform>(c)->anchoredPosition().x); }
void ApplyAnchoredY(void* c, const Value& v) {
    RectTransform* rt = As<RectTransform>(c);
    // One-number tweens carry their number in v.x, even when it drives the y coordinate.
    rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, v.x));
}
Value ReadAnchoredY(void* c) { return Value(As<RectTransform>(c)->anchoredPosition().y); }
void ApplySizeDelta(void* c, const Value& v) { As<RectTransform>(c)->SetSizeDelta(v.v2()); }
Value ReadSizeDelta(void* c) { return As<RectTransform>(c)->sizeDelta(); }

void ApplyColor(void* c, const Value& v) { As<Graphic>(c)->SetColor(v.color()); }
Value ReadColor(void* c) { return As<Graphic>(c)->color(); }
void ApplyGraphicAlpha(void* c, const Value& v) {
    Graphic* g = As<Graphic>(c);
    // Reads the colour anew at each step and replaces alpha alone, so a change of r, g or b made
    // during the tween survives.
    Color col = g->color();
    col.a = v.x;
    g->SetColor(col);
}
Value ReadGraphicAlpha(void* c) { return Value(As<Graphic>(c)->color().a); }
void ApplyGroupAlpha(void* c, const Value& v) { As<CanvasGroup>(c)->SetAlpha(v.x); }
Value ReadGroupAlpha(void* c) { return Value(As<CanvasGroup>(c)->alpha()); }

// The end value stays a default one because the movement is described by the Oscillation, which is
// attached to the tween's data after creation.
Tween Oscillate(RectTransform* rt, Mix mix, float duration, const Oscillation& o) {
    Tween t = Make(rt, mix, Value(), duration, ApplyAnchored, ReadAnchored);
    // An empty tween from Make has no live data to hold the oscillation, so it is returned as it
    // is.
    if (TweenData* d = Live(t)) d->osc = std::make_unique<Oscillation>(o);
    return t;
}

}  // namespace

Tween TweenShortcuts::AnchoredPositionTo(RectTransform* rt, const Vector2& end, float duration) {
    return Make(rt, Mix::Lerp2, Value(end), duration, ApplyAnchored, ReadAnchored);
}
Tween TweenShortcuts::AnchoredPositionXTo(RectTransform* rt, float end, float duration) {
    return Make(rt, Mix::Lerp1, Value(end), duration, ApplyAnchoredX, ReadAnchoredX);
}
Tween TweenShortcuts::AnchoredPositionYTo(RectTransform* rt, float end, float duration) {
    return Make(rt, Mix::Lerp1, Value(end), duration, ApplyAnchoredY, ReadAnchoredY);
}
Tween TweenShortcuts::SizeDeltaTo(RectTransform* rt, const Vector2& end, float duration) {
    return Make(rt, Mix::Lerp2, Value(end), duration, ApplySizeDelta, ReadSizeDelta);
}

Tween TweenShortcuts::PunchAnchoredPosition(RectTransform* rt, const Vector2& punch, float duration, int vibrato,
                                            float elasticity) {
    Oscillation o;
    // The z part is zero because an anchored position has only x and y.
    o.amount = Vector3(punch.x, punch.y, 0.0f);
    o.vibrato = vibrato;
    // Held within 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
    o.elasticity = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    return Oscillate(rt, Mix::Punch, duration, o);
}

Tween TweenShortcuts::ShakeAnchoredPosition(RectTransform* rt, float duration, const Vector2& strength, int vibrato,
                                            float randomness, bool snapping, bool fadeOut) {
    Oscillation o;
    o.amount = Vector3(strength.x, strength.y, 0.0f);
    o.vibrato = vibrato;
    // Held within 0 to 180: 200 becomes 180 and -10 becomes 0.
    o.randomness = randomness < 0.0f ? 0.0f : (randomness > 180.0f ? 180.0f : randomness);
    o.snapping = snapping;
    o.fadeOut = fadeOut;
    // Set for shakes only; a punch leaves the field at its default.
    o.planar = true;
    return Oscillate(rt, Mix::Shake, duration, o);
}

Tween TweenShortcuts::ColorTo(Graphic* g, const Color& end, float duration) {
    return Make(g, Mix::Lerp4, Value(end), duration, ApplyColor, ReadColor);
}
Tween TweenShortcuts::AlphaTo(Graphic* g, float end, float duration) {
    // Lerp1 moves a single number, so `end` is an alpha and the Graphic's colour is not part of
    // the tween's value.
    return Make(g, Mix::Lerp1, Value(end), duration, ApplyGraphicAlpha, ReadGraphicAlpha);
}
Tween TweenShortcuts::AlphaTo(CanvasGroup* group, float end, float duration) {
    return Make(group, Mix::Lerp1, Value(end), duration, ApplyGroupAlpha, ReadGroupAlpha);
}
