/*
 * Runs a panel's element animations as one show or hide and lifts the input blocks when it is
 * over. A run goes through Block, activates the root on show, plays the elements and leaves the
 * rest to routines that poll IsAllElementsFinished. isAnimating refuses a second run until the
 * elements are done, while the routine handles stay set through the short pause after that.
 * ForceHideRootAfterRespawn cuts this path short, so it has to undo the blocks itself.
 */
#include "ui/UIAnimator.h"

#include <utility>

#include "core/BackManager.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/UIElementAnimation.h"

namespace UIAnimation {

void UIAnimator::Start() { Init(); }

// Runs its body once, even when no root is set, so rootElement must be assigned before Start or
// the first run.
void UIAnimator::Init() {
    if (initialised_) return;
    initialised_ = true;
    GameObject* root = rootElement.get();
    if (!root) return;
    arrAllButtons.clear();
    for (Button* b : root->GetComponentsInChildren<Button>(true)) arrAllButtons.emplace_back(b);
    CanvasGroup* group = root->GetComponent<CanvasGroup>();
    if (!group) group = root->AddComponent<CanvasGroup>();
    canvaseGroup = group;
    // The achievements list keeps its click feedback.
    if (removeClickTransition && root->name() != "[Achievments]")
        for (auto& b : arrAllButtons)
            if (b) b->SetTransition(Selectable::Transition::None);
}

void UIAnimator::Block() {
    // SetInnerButtons needs the canvas group that Init finds or adds, so this comes first.
    Init();
    if (preventBack) SetBackManager(false);
    if (preventInnerButtons) SetInnerButtons(false);
}

void UIAnimator::StartAnimation() {
    Block();
    if (isAnimating) return;
    if (rootElement) rootElement->SetActive(true);
    isAnimating = true;
    for (auto& e : lstElementsAnimations)
        if (e) e->PlayAnimation();
    startRoutine_ = StartRoutine(CompleteRoutine(Ref<UIAnimator>(this), true));
}

void UIAnimator::HideAnimation() {
    Block();
    if (isAnimating) return;
    isAnimating = true;
    for (auto& e : lstElementsAnimations)
        if (e) e->PlayAnimation();
    // Two routines share the wait: this one deactivates the root once the elements finish, the
    // other raises OnHideComplete about 0.1 s later.
    hideRootRoutine_ = StartRoutine(HideRootRoutine(Ref<UIAnimator>(this)));
    hideRoutine_ = StartRoutine(CompleteRoutine(Ref<UIAnimator>(this), false));
}

// The waits are named locals: g++ 12 destroys a capturing lambda written inside a co_await expression
// twice, which would release the handle's share of the animator's life one time too many.
Routine UIAnimator::CompleteRoutine(Ref<UIAnimator> self, bool start) {
    // The predicate also turns true when the animator is gone, so the wait cannot hang; self must
    // then be checked again after each co_await.
    WaitUntil allFinished([self] { return !self || self->IsAllElementsFinished(); });
    co_await std::move(allFinished);
    if (!self) co_return;
    self->isAnimating = false;
    co_await WaitForSeconds(0.1f);
    if (!self) co_return;
    (start ? self->startRoutine_ : self->hideRoutine_) = {};
    // A run that began during the pause keeps its blocks until it completes itself.
    if (!self->isAnimating) {
        if (self->preventBack) self->SetBackManager(true);
        if (self->preventInnerButtons) self->SetInnerButtons(true);
    }
    // Raised even if another run began during the pause, so a listener may find isAnimating true
    // again.
    if (start)
        self->OnStartComplete.Invoke();
    else
        self->OnHideComplete.Invoke();
}

Routine UIAnimator::HideRootRoutine(Ref<UIAnimator> self) {
    WaitUntil allFinished([self] { return !self || self->IsAllElementsFinished(); });
    co_await std::move(allFinished);
    if (!self) co_return;
    self->hideRootRoutine_ = {};
    if (self->rootElement) self->rootElement->SetActive(false);
}

void UIAnimator::EndAnimation() {
    for (auto& e : lstElementsAnimations)
        if (e) e->EndAnimation();
}

void UIAnimator::ResetElements() {
    for (auto& e : lstElementsAnimations)
        if (e) e->ResetElement();
}

void UIAnimator::ShowInEditor() {
    for (auto& e : lstElementsAnimations)
        if (e) e->ShowInEditor();
    if (rootElement) rootElement->SetActive(true);
}

void UIAnimator::HideInEditor() {
    for (auto& e : lstElementsAnimations)
        if (e) e->HideInEditor();
    if (rootElement) rootElement->SetActive(false);
}

// Null entries are skipped, and an empty list counts as finished, so a panel without elements
// completes its run too.
bool UIAnimator::IsAllElementsFinished() const {
    for (auto& e : lstElementsAnimations)
        if (e && !e->IsAnimationFinished()) return false;
    return true;
}

// Reset counts as active here, and it also keeps IsAllElementsFinished false.
bool UIAnimator::AnyAnimationActive() const {
    using S = UIElementAnimation::AnimationState;
    for (auto& e : lstElementsAnimations)
        if (e && e->animState != S::Idle && e->animState != S::Finished) return true;
    return false;
}

void UIAnimator::ForceHideRootAfterRespawn() {
    if (!rootElement || !rootElement->activeSelf()) return;
    isAnimating = false;
    EndAnimation();
    // The stopped completion would have lifted the blocks; lift them here instead of leaving the back
    // key dead.
    const bool wasBlocking = static_cast<bool>(startRoutine_) || static_cast<bool>(hideRoutine_);
    // The handles are tested above before being cleared here. They tell more than isAnimating,
    // which is already false during the 0.1 s pause while the blocks still hold. Stopping the
    // completions also means neither completion event is raised for the cut run.
    StopRoutine(startRoutine_);
    StopRoutine(hideRoutine_);
    StopRoutine(hideRootRoutine_);
    startRoutine_ = hideRoutine_ = hideRootRoutine_ = {};
    if (wasBlocking) {
        if (preventBack) SetBackManager(true);
        if (preventInnerButtons) SetInnerButtons(true);
    }
    rootElement->SetActive(false);
}

void UIAnimator::SetBackManager(bool canPerformBack) { Orvan::BackManager::SetCanBack(canPerformBack, nullptr); }

void UIAnimator::SetInnerButtons(bool canPress) {
    if (canvaseGroup) canvaseGroup->SetInteractable(canPress);
}

void UIAnimator::OnDestroy() {
    // The routines do not belong to this behaviour, so they are stopped by hand.
    StopRoutine(startRoutine_);
    StopRoutine(hideRoutine_);
    StopRoutine(hideRootRoutine_);
}

}  // namespace UIAnimation
