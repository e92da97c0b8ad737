#pragma once
// Element animations driven by one tween each way: show values with loops, hide values without.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "ui/UIElementAnimation.h"

namespace UIAnimation {

class UITweenAnimBase : public UIElementAnimation {
public:
    float showDuration = 0.3f;
    Ease showEase = Ease::OutQuad;
    AnimationCurve showCurve;
    float showDelay = 0.0f;
    float HideDuration = 0.3f;
    Ease HideEase = Ease::OutQuad;
    AnimationCurve HideCurve;
    float hideDelay = 0.0f;
    int loopCount = 1;
    LoopType loopType = LoopType::Restart;
    float showFloat = 1.0f;
    float HideFloat = 0.0f;
    Vector3 showVector = Vector3(0, 0, 0);
    Vector3 HideVector = Vector3(0, 0, 0);

protected:
    // Ease (or, with useCurve and a curve that has keys, the curve), delay, loops and id of a show tween,
    // and the completion that marks the element shown; onDone runs after that.
    void SetUpShow(Tween& t, bool useCurve = false, std::function<void()> onDone = nullptr);
    // The same for a hide tween (no loops); onDone runs after the element is marked hidden.
    void SetUpHide(Tween& t, bool useCurve = false, std::function<void()> onDone = nullptr);
};

}  // namespace UIAnimation
