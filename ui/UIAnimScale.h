#pragma once
// Scales its own transform to showVector on show and to HideVector on hide. The curves, when they have
// keys, replace the eases. The particle effect starts particlesDelay seconds after a show begins.
#include "engine/object/Event.h"
#include "ui/UITweenAnimBase.h"

namespace UIAnimation {

class UIAnimScale : public UITweenAnimBase {
public:
    float particlesDelay = 0.0f;
    Event<> AfterShow;
    Event<> AfterHide;

    UIAnimScale();

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;
};

}  // namespace UIAnimation
