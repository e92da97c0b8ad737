/*
 * Toggles an element between shown and hidden and prepares the tweens that do it. PlayAnimation
 * picks the direction from elemState, and SetUpShow or SetUpHide tags the tween with the current
 * tweenID and hooks up its completion. Here elemState changes only in Finish, so a play that
 * interrupts a show starts the show again instead of hiding.
 */
#include "ui/UIElementAnimation.h"

#include "engine/math/Random.h"
#include "engine/tween/TweenManager.h"
#include "ui/UIParticle.h"
#include "ui/UITweenAnimBase.h"

namespace UIAnimation {

void UIElementAnimation::PlayAnimation() {
    if (tweenID != 0) TweenManager::Kill(tweenID);
    animState = AnimationState::Animating;
    // Must be set before the show or hide call, because the tween setup reads it. Zero means no
    // run has started yet.
    tweenID = Random::Range(123456, 654321);
    if (elemState == ElementState::Hidden)
        ShowAnimation();
    else
        HideAnimation();
}

// Changes animState alone; elemState keeps its value, so the next play still toggles from there.
void UIElementAnimation::EndAnimation() { animState = AnimationState::Finished; }
void UIElementAnimation::ResetElement() { animState = AnimationState::Reset; }

void UIElementAnimation::PlayParticleEffect() {
    if (uiParticle) uiParticle->Play();
}

void UIElementAnimation::StopParticle() {
    if (uiParticle) uiParticle->Stop();
}

void UIElementAnimation::OnDestroy() {
    if (tweenID != 0) TweenManager::Kill(tweenID);
}

void UIElementAnimation::Finish(ElementState state) {
    animState = AnimationState::Finished;
    elemState = state;
}

std::function<void()> UIElementAnimation::FinishLater(ElementState state) {
    Ref<UIElementAnimation> self(this);
    return [self, state] {
        if (self) self->Finish(state);
    };
}

void UITweenAnimBase::SetUpShow(Tween& t, bool useCurve, std::function<void()> onDone) {
    if (useCurve && showCurve.length() > 0)
        t.SetEase(showCurve);
    else
        t.SetEase(showEase);
    auto finish = FinishLater(ElementState::Shown);
    t.SetDelay(showDelay).SetLoops(loopCount, loopType).SetId(tweenID).OnComplete([finish, onDone] {
        // The state is updated first, so onDone already sees the element as shown.
        finish();
        if (onDone) onDone();
    });
}

void UITweenAnimBase::SetUpHide(Tween& t, bool useCurve, std::function<void()> onDone) {
    if (useCurve && HideCurve.length() > 0)
        t.SetEase(HideCurve);
    else
        t.SetEase(HideEase);
    auto finish = FinishLater(ElementState::Hidden);
    t.SetDelay(hideDelay).SetId(tweenID).OnComplete([finish, onDone] {
        finish();
        if (onDone) onDone();
    });
}

}  // namespace UIAnimation
