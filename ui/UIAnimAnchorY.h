#pragma once
// Moves a rect's anchored y to showFloat on show and to HideFloat on hide.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class RectTransform;

namespace UIAnimation {

class UIAnimAnchorY : public UITweenAnimBase {
public:
    Ref<RectTransform> transRect;  // this object's rect when unset

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    RectTransform* Target() const;
};

}  // namespace UIAnimation
