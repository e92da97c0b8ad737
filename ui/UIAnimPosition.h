#pragma once
// Moves a transform's local position to showVector on show and to HideVector on hide.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class Transform;

namespace UIAnimation {

class UIAnimPosition : public UITweenAnimBase {
public:
    Ref<Transform> transLocal;  // this object's transform when unset

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    Transform* Target() const;
};

}  // namespace UIAnimation
