#pragma once
// Shakes a transform's local position (fading out, no snapping). A finished show leaves the element
// hidden, so the next play shakes again.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class Transform;

namespace UIAnimation {

class UIAnimShakeLoop : public UITweenAnimBase {
public:
    Ref<Transform> transLocal;  // this object's transform when unset
    float shakeDuration = 1.0f;
    Vector3 shakeStringth = Vector3(10, 10, 0);
    int vibrato = 10;
    float randomness = 90.0f;
    AnimationCurve animCurve;  // the ease; the show ease when it has no keys

    void ShowAnimation() override;
    // Stops the shake: Finished, hidden, rotation straightened.
    void HideAnimation() override;

private:
    Transform* Target() const;
};

}  // namespace UIAnimation
