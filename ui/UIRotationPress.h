#pragma once
// Turns its object while a finger is down on it: to rotationPress in 0.1 s, back to rotationNormal in 0.1 s.
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/EventHandlers.h"

namespace UIAnimation {

class UIRotationPress : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    Vector3 rotationPress = Vector3(0, 0, 10);  // local Euler angles
    Vector3 rotationNormal = Vector3(0, 0, 0);

    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

private:
    bool pressed_ = false;
    int downId_ = 0;
    int upId_ = 0;
};

}  // namespace UIAnimation
