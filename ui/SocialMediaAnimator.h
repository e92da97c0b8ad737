#pragma once
// The social-links menu: a strip of link buttons that folds into its open/close button. It folds by
// itself startHideDelay seconds after start; TriggerSocialMenu then opens and folds it.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

class RectTransform;
class Transform;

namespace UIAnimation {

class SocialMediaAnimator : public Behaviour {
public:
    Ref<RectTransform> parentRect;                 // the strip
    std::vector<Ref<Transform>> pivotsTransforms;  // one per link button
    Ref<Transform> OpenCloseBtnTransform;
    float startHideDelay = 4.0f;
    float parentShowDuration = 0.15f;
    float positionShowDuration = 0.15f;
    float heartShowScale = 0.95f;
    float parentHideDuration = 0.15f;
    float positionHideDuration = 0.15f;
    float heartHideScale = 1.0f;
    float heartPulseDuration = 0.5f;  // one way of the folded button's pulse
    Ease parentShowEase = Ease::OutQuad;
    Ease positionShowEase = Ease::OutBack;
    Ease parentHideEase = Ease::InQuad;
    Ease positionHideEase = Ease::InBack;
    Ease heartEase = Ease::InOutSine;
    float parentHideX = 0.0f;  // the strip's anchored x when folded

    static constexpr float kButtonStagger = 0.1f;

    // Ignored while animating or before the first fold.
    void TriggerSocialMenu();
    bool isShown() const { return shown_; }
    bool isAnimating() const { return animating_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Hide();
    void Show();
    void KillTweens();
    void EndAnimatingAfter(float seconds);

    std::vector<Vector3> originalPositions_;
    float originalX_ = 0.0f;
    bool shown_ = true;
    bool animating_ = false;
    bool firstHideDone_ = false;
    int tweenId_ = 0;  // every tween of the menu carries it
    Tween pulse_;
};

}  // namespace UIAnimation
