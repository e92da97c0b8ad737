#pragma once
// Turns a transform by showVector (Euler degrees) in showDuration, looping, for spinners and glows. A
// finished show leaves the element hidden, so the next play shows (spins) again.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Ref.h"
#include "engine/ui/TweenShortcuts.h"
#include "ui/UITweenAnimBase.h"

class Transform;

namespace UIAnimation {

class UIAnimRotationLoop : public UITweenAnimBase {
public:
    Ref<Transform> transLocal;  // this object's transform when unset
    RotationMode rotationMode = RotationMode::Beyond360;
    AnimationCurve animCurve;  // the ease; the show ease when it has no keys

    void ShowAnimation() override;
    // Stops the spin and straightens the transform; the states stay as they are.
    void HideAnimation() override;
    // Back to the rotation it had before its first show.
    void ResetElement() override;

private:
    Transform* Target() const;
    Quaternion rememberedRotation_ = Quaternion::identity;
    bool remembered_ = false;
};

}  // namespace UIAnimation
