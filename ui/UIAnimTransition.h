#pragma once
// Plays a transition effect's factor on a raw image: to showFloat on show, to HideFloat on hide (the hide
// runs with the show's duration, ease and delay). With canFade the image's alpha follows, with the show
// values on show and the hide values on hide. The image takes touches only while shown.
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class RawImage;
class UITransitionEffect;

namespace UIAnimation {

class UIAnimTransition : public UITweenAnimBase {
public:
    Ref<UITransitionEffect> transitionEffect;  // the effect on this object when unset
    Ref<RawImage> rawImage;                    // the raw image on this object when unset
    bool canFade = false;

    void ShowAnimation() override;
    void HideAnimation() override;

private:
    UITransitionEffect* Effect() const;
    RawImage* Raw() const;
    Tween FactorTo(UITransitionEffect* fx, float end, float duration) const;
};

}  // namespace UIAnimation
