#pragma once
// Fades a canvas group's alpha to showFloat on show and to HideFloat on hide.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class CanvasGroup;

namespace UIAnimation {

class UIAnimCanvasFade : public UITweenAnimBase {
public:
    Ref<CanvasGroup> canvGroup;  // the group on this object when unset

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    CanvasGroup* Target() const;
};

}  // namespace UIAnimation
