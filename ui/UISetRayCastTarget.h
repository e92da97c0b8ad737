#pragma once
// Makes a graphic take touches when shown and ignore them when hidden; no tween, done at once.
#include "engine/object/Ref.h"
#include "ui/UIElementAnimation.h"

class Graphic;

namespace UIAnimation {

class UISetRayCastTarget : public UIElementAnimation {
public:
    Ref<Graphic> rendObject;  // the graphic on this object when unset

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    Graphic* Target() const;
};

}  // namespace UIAnimation
