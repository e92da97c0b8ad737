#pragma once
// Pop-in / pop-out of a canvas group: hidden (alpha 0, scale 0) from creation; In() fades to 1 in 0.15 s
// while scaling to 1 in 0.35 s along InCurve; Out() scales to 0 in 0.25 s along OutCurve while fading
// to 0 in 0.2 s.
#include "engine/math/AnimationCurve.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

class CanvasGroup;

namespace UIAnimation {

class UIScaleAnim : public Behaviour {
public:
    AnimationCurve InCurve;   // the ease OutBack when it has no keys
    AnimationCurve OutCurve;  // the ease InBack when it has no keys
    Ref<CanvasGroup> target;  // the group on this object when unset

    void Awake() override;
    void OnDestroy() override;
    // Each kills the sequence still running from the other.
    TweenSequence In();
    TweenSequence Out();
    void InTest() { In(); }
    void OutTest() { Out(); }

private:
    CanvasGroup* Group() const;
    TweenSequence running_;
};

}  // namespace UIAnimation
