#pragma once
// Squeezes a button while a finger is down on it: scale to originalScale x pressScale in 0.05 s, back
// in 0.05 s when it lifts.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"

class Button;

namespace UIAnimation {

class UIPressEffect : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    float pressScale = 0.97f;
    float originalScale = 1.0f;

    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnEnable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

private:
    Ref<Button> button_;
    bool pressed_ = false;
    int downId_ = 0;
    int upId_ = 0;
};

}  // namespace UIAnimation
