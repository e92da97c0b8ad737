#pragma once
// Tints an image while a finger is down on it: to colorPress in 0.05 s, back to colorNormal in 0.05 s.
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"

class Image;

namespace UIAnimation {

class UIImagePressEffect : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    Color colorPress = Color(0.8f, 0.8f, 0.8f, 1.0f);
    Color colorNormal = Color(1.0f, 1.0f, 1.0f, 1.0f);
    Ref<Image> image;  // the image on this object when unset

    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnEnable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

private:
    Image* Target() const;
    bool pressed_ = false;
    int downId_ = 0;
    int upId_ = 0;
};

}  // namespace UIAnimation
