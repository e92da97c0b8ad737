// Small components around animation groups: starter, toggle, auto-play, tester, popup reset.
#include <utility>

#include "core/LifecycleCallbacks.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "ui/UIAnimationStarter.h"
#include "ui/UIAnimator.h"
#include "ui/UIAnimatorTester.h"
#include "ui/UIAutoPlayAnimation.h"
#include "ui/UIElementAnimation.h"
#include "ui/UIPopupReset.h"
#include "ui/UIToggleAnimator.h"

namespace UIAnimation {

// ---- UIAnimationStarter ----------------------------------------------------------------------------

void UIAnimationStarter::Start() {
    // Ties the group to its root element: each time the root fires its enable callbacks, the
    // animator starts. Without an animator or a root nothing is hooked up.
    UIAnimator* animator = GetComponent<UIAnimator>();
    if (!animator || !animator->rootElement) return;
    auto* callbacks = animator->rootElement->AddComponent<Orvan::LifecycleCallbacks>();
    Ref<UIAnimator> ref(animator);
    // The lambda holds a Ref and tests it, because the root's callbacks can fire after the
    // animator is gone.
    callbacks->OnEnableCallbacks.AddListener(
        [ref] {
            if (ref) ref->StartAnimation();
        },
        animator);
}

// ---- UIToggleAnimator ------------------------------------------------------------------------------

void UIToggleAnimator::ToggleAnimation() {
    Debug::Log("ToggleAnimation", this);
    if (isAnimating) return;
    // The root is switched on for both directions, since a hide must be visible while it plays. It
    // is switched off only at the end of WaitForElements.
    if (rootElement) rootElement->SetActive(true);
    isAnimating = true;
    isShown = !isShown;
    if (btnToggle) btnToggle->SetInteractable(false);
    for (auto& e : lstElementsAnimations)
        if (e) e->PlayAnimation();
    if (gameObject()->activeInHierarchy()) StartCoroutine(WaitForElements());
}

// Null entries are passed over and an empty list counts as finished, so the wait cannot stall on
// them.
bool UIToggleAnimator::AllFinished() const {
    for (auto& e : lstElementsAnimations)
        if (e && !e->IsAnimationFinished()) return false;
    return true;
}

Routine UIToggleAnimator::WaitForElements() {
    // A named wait, as everywhere: g++ 12 destroys a lambda written inside a co_await expression twice.
    WaitUntil allFinished([this] { return AllFinished(); });
    co_await std::move(allFinished);
    isAnimating = false;
    if (btnToggle) btnToggle->SetInteractable(true);
    // isShown was flipped when the toggle began, so a toggle from shown to hidden arrives here
    // with false and turns the root off once the last element is done.
    if (rootElement) rootElement->SetActive(isShown);
}

// Resets the flags and the button only; the elements and the root keep their current look.
void UIToggleAnimator::ResetToggleAnimation() {
    isAnimating = false;
    isShown = false;
    if (btnToggle) btnToggle->SetInteractable(true);
}

// ---- UIAutoPlayAnimation ---------------------------------------------------------------------------

void UIAutoPlayAnimation::Start() {
    if (autoStart) PlayAnimation();
}

void UIAutoPlayAnimation::PlayAnimation() {
    // A set routine_ means the loop is already running, so repeated calls do not stack loops.
    // Loop, StopAnimation and OnDisable clear it again.
    if (routine_) return;
    routine_ = StartCoroutine(Loop());
}

// The first pass comes 2 seconds after the start, later ones delayTime apart: with delayTime 3, at
// about 2, 5 and 8 seconds. isLoop is read before each pass, so clearing it takes effect after the
// current wait.
Routine UIAutoPlayAnimation::Loop() {
    co_await WaitForSeconds(2.0f);
    while (isLoop) {
        for (auto& e : lstElementsAnimations)
            if (e) e->PlayAnimation();
        co_await WaitForSeconds(delayTime);
    }
    routine_ = {};
}

// Unlike OnDisable, this also ends the animation of each element.
void UIAutoPlayAnimation::StopAnimation() {
    StopCoroutine(routine_);
    routine_ = {};
    for (auto& e : lstElementsAnimations)
        if (e) e->EndAnimation();
}

// Deactivation stops the routine anyway; stop it on disable too so PlayAnimation can start it afresh.
void UIAutoPlayAnimation::OnDisable() {
    StopCoroutine(routine_);
    routine_ = {};
}

// ---- UIAnimatorTester ------------------------------------------------------------------------------

UIAnimator* UIAnimatorTester::Target() const { return animator ? animator.get() : GetComponent<UIAnimator>(); }

void UIAnimatorTester::PlayAnimator() {
    if (UIAnimator* a = Target()) a->StartAnimation();
}

void UIAnimatorTester::HideAnimator() {
    if (UIAnimator* a = Target()) a->HideAnimation();
}

// ---- UIPopupReset ----------------------------------------------------------------------------------

void UIPopupReset::ResetPopup() { transform()->SetLocalScale(Vector3(0, 0, 0)); }

}  // namespace UIAnimation
