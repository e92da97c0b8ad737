#pragma once
// Ready-made tweens of common properties: every TransformTweens shortcut plus those of UI widgets.
#include "engine/tween/TransformTweens.h"

class CanvasGroup;
class Graphic;
class RectTransform;

class TweenShortcuts : public TransformTweens {
public:
    // RectTransform.
    static Tween AnchoredPositionTo(RectTransform* rt, const Vector2& end, float duration);
    static Tween AnchoredPositionXTo(RectTransform* rt, float end, float duration);
    static Tween AnchoredPositionYTo(RectTransform* rt, float end, float duration);
    static Tween SizeDeltaTo(RectTransform* rt, const Vector2& end, float duration);
    static Tween PunchAnchoredPosition(RectTransform* rt, const Vector2& punch, float duration, int vibrato = 10,
                                       float elasticity = 1.0f);
    static Tween ShakeAnchoredPosition(RectTransform* rt, float duration, const Vector2& strength, int vibrato = 10,
                                       float randomness = 90.0f, bool snapping = false, bool fadeOut = true);

    // Graphic colour and alpha (the alpha tween keeps r, g, b as they are at each step); CanvasGroup alpha.
    static Tween ColorTo(Graphic* g, const Color& end, float duration);
    static Tween AlphaTo(Graphic* g, float end, float duration);
    static Tween AlphaTo(CanvasGroup* group, float end, float duration);
};
