#pragma once
// An image that fades in (to alpha 1 over 0.5 s) whenever it is enabled; DisableIt fades it out over
// 0.5 s and then deactivates its object.
#include "engine/object/Behaviour.h"

class FadingEffect : public Behaviour {
public:
    static constexpr float kFadeDuration = 0.5f;

    void OnEnable() override;
    void DisableIt();
};
