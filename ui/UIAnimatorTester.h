#pragma once
// Hooks for interface buttons that play or hide an animator.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

namespace UIAnimation {

class UIAnimator;

class UIAnimatorTester : public Behaviour {
public:
    Ref<UIAnimator> animator;  // the one on this object when unset

    void PlayAnimator();
    void HideAnimator();

private:
    UIAnimator* Target() const;
};

}  // namespace UIAnimation
