#pragma once
// Put next to a UIAnimator: the panel animates in whenever its root is activated.
#include "engine/object/Behaviour.h"

namespace UIAnimation {

class UIAnimationStarter : public Behaviour {
public:
    void Start() override;
};

}  // namespace UIAnimation
