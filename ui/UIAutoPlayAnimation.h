#pragma once
// Replays its elements in a loop (attention grabbers): 2 s after PlayAnimation, and then every
// delayTime seconds while isLoop is on.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

namespace UIAnimation {

class UIElementAnimation;

class UIAutoPlayAnimation : public Behaviour {
public:
    std::vector<Ref<UIElementAnimation>> lstElementsAnimations;
    float delayTime = 1.0f;
    bool isLoop = true;
    bool autoStart = false;  // PlayAnimation at start

    void PlayAnimation();
    void StopAnimation();
    bool isRunning() const { return static_cast<bool>(routine_); }

    void Start() override;
    void OnDisable() override;

private:
    Routine Loop();
    Coroutine routine_;
};

}  // namespace UIAnimation
