/*
 * Works out a graphic's canvas, tint, final colour and hit test on demand, from the object
 * hierarchy and one stored fade. CrossFadeColor only records the end colours, the start time and
 * the duration; tintColor derives the present tint from the clock at each read, so a fade needs no
 * update step.
 */
#include "engine/ui/Graphic.h"

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace {
double Now(bool unscaled) { return unscaled ? Time::unscaledTime() : Time::time(); }
}  // namespace

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
    for (GameObject* g = gameObject(); g;) {
        for (Canvas* c : g->GetComponents<Canvas>())
            if (c->enabled()) return c;
        Transform* p = g->transform()->parent();
        g = p ? p->gameObject() : nullptr;
    }
    return nullptr;
}

Color Graphic::tintColor() const {
    // A zero duration means the target applies at once, and returning here keeps the division
    // below valid.
    if (fade_.duration <= 0.0f) return fade_.to;
    // A 0.5 s fade begun at 2.0 reads t = 0.2 at 2.1; the clamp holds the target once time runs
    // out.
    const float t = static_cast<float>((Now(fade_.unscaled) - fade_.start) / fade_.duration);
    return Color::Lerp(fade_.from, fade_.to, Mathf::Clamp01(t));
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    // Sampled before fade_ is overwritten, so interrupting a fade continues from the tint on show
    // without a jump.
    const Color current = tintColor();
    if (!useRGB && !useAlpha) return;
    Color to = target;
    if (!useRGB) to = Color(current.r, current.g, current.b, target.a);
    if (!useAlpha) to.a = current.a;
    fade_.from = current;
    fade_.to = to;
    fade_.unscaled = ignoreTimeScale;
    // Must use the same clock tintColor will read, hence the stored flag.
    fade_.start = Now(ignoreTimeScale);
    fade_.duration = duration > 0.0f ? duration : 0.0f;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(Color(1, 1, 1, alpha), duration, ignoreTimeScale, true, false);
}

Color Graphic::renderColor() const {
    Color c = color_ * tintColor();
    c.a *= CanvasGroup::StateAt(gameObject()).alpha;
    return c;
}

Rect Graphic::GetPixelAdjustedRect() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect();
}

bool Graphic::Raycast(const Vector2& screenPoint) const {
    RectTransform* rt = rectTransform();
    return rt && isActiveAndEnabled() && rt->ContainsScreenPoint(screenPoint);
}
