#pragma once
// Named UI particle effects of a screen (the popups' celebrations).
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class UIParticle;

namespace UIAnimation {

struct UIParticleType {
    std::string name;
    Ref<UIParticle> uiParticle;
};

class UIParticlleAnimator : public Behaviour {
public:
    std::vector<UIParticleType> lstUIParticles;

    // Plays every listed particle whose name is among `names`, logging "Playing particle with name <name>".
    void StartParticleByName(const std::vector<std::string>& names);
    // Stops the first particle of each name.
    void StopParticleByName(const std::vector<std::string>& names);
    void TestParticles();
};

}  // namespace UIAnimation
