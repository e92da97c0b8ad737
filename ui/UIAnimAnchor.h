#pragma once
// Moves a rect's anchored position to (showVector.x, showVector.y) on show and to the hide vector on hide.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class RectTransform;

namespace UIAnimation {

class UIAnimAnchor : public UITweenAnimBase {
public:
    Ref<RectTransform> transRect;  // this object's rect when unset
    // Deactivate the rect's object once hidden (and activate it again when a show starts).
    bool DisableRectOnHide = false;

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    RectTransform* Target() const;
};

}  // namespace UIAnimation
