#pragma once
// One animated aspect of one interface element (its position, scale, colour, fill, ...). Every play
// toggles it: a hidden element shows, a shown one hides; the run reports Finished when its tween ends.
#include <functional>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class UIParticle;

namespace UIAnimation {

class UIElementAnimation : public Behaviour {
public:
    enum class AnimationState { Idle = 0, Animating = 1, Finished = 2, Reset = 3 };
    enum class ElementState { Shown = 0, Hidden = 1 };

    Ref<UIParticle> uiParticle;  // optional
    AnimationState animState = AnimationState::Idle;
    ElementState elemState = ElementState::Hidden;
    int tweenID = 0;

    // Starts a run: Animating, a fresh tween id, then show (when hidden) or hide (when shown). The
    // tween of the previous run is killed first so two runs never fight over the same property.
    virtual void PlayAnimation();
    virtual void ShowAnimation() {}
    virtual void HideAnimation() {}
    // Jump to the shown / hidden values at once (editor previews, resets).
    virtual void ShowInEditor() {}
    virtual void HideInEditor() {}
    virtual void EndAnimation();
    virtual void ResetElement();

    bool IsAnimationFinished() const { return animState == AnimationState::Finished; }
    void SetStateManual(AnimationState state) { animState = state; }
    AnimationState GetAnimationState() const { return animState; }
    void SetAnimationState(AnimationState state) { animState = state; }
    void SetElementState(ElementState state) { elemState = state; }
    void PlayParticleEffect();
    void StopParticle();

    void OnDestroy() override;

protected:
    // Ends the run: Finished with the element's new state.
    void Finish(ElementState state);
    // The same as a tween callback that does nothing once this component is gone.
    std::function<void()> FinishLater(ElementState state);
};

}  // namespace UIAnimation
