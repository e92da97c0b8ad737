#pragma once
// A dissolve / wipe effect on a graphic. Only its effect factor is kept (0 = gone, 1 = fully shown);
// the renderer reads it.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Graphic;

class UITransitionEffect : public Behaviour {
public:
    // The graphic the effect acts on (the one on this object when none is set).
    Ref<Graphic> targetGraphic;

    float effectFactor() const { return effectFactor_; }
    // Clamped to 0..1.
    void SetEffectFactor(float value);
    Graphic* graphic() const;

private:
    float effectFactor_ = 1.0f;
};
