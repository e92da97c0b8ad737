#pragma once
// A group toggled by one button: each ToggleAnimation plays its elements the other way and leaves the
// root active only while shown. The button is unusable while the elements run.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

class Button;
class GameObject;

namespace UIAnimation {

class UIElementAnimation;

class UIToggleAnimator : public Behaviour {
public:
    std::vector<Ref<UIElementAnimation>> lstElementsAnimations;
    Ref<GameObject> rootElement;
    Ref<Button> btnToggle;
    bool isAnimating = false;
    bool isShown = false;

    void ToggleAnimation();
    // Not animating, not shown, the button usable.
    void ResetToggleAnimation();

private:
    Routine WaitForElements();
    bool AllFinished() const;
};

}  // namespace UIAnimation
