#pragma once
// The full-screen black fade used around scene changes. Static entry points act on Instance(), which
// builds a fade object on first use when no scene holds one.
#include "core/VoidCallback.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"
#include "engine/tween/Ease.h"

class Image;

namespace Orvan::Common {

class BlackFade : public Behaviour {
public:
    static inline Ref<BlackFade> _instance;
    // When true at the next scene load, that load ends in a fade-out (and the flag is reset).
    static inline bool FadeOutOnSceneLoad = false;

    Ref<Image> image;
    bool isTweening = false;
    bool isBlackOn = false;  // black, or becoming black once the fade-in ends

    static BlackFade* Instance();

    static void ShowImmediate();
    static void HideImmediate();
    static void FadeIn(VoidCallback onComplete, float duration = 0.5f, Ease ease = Ease::InOutSine);
    static void FadeOut(VoidCallback onComplete, float duration = 0.5f, Ease ease = Ease::InOutSine);
    static void QuickFadeInAndOut(VoidCallback action);
    static void QuickFadeInAndOut(VoidCallback action, float waitTillFadeOut, float fadeInDuration,
                                  float fadeOutDuration);

    // Instance forms.
    void FadeIn(VoidCallback onComplete, Ease ease, float duration);
    void FadeOut(VoidCallback onComplete, Ease ease, float duration);

    void Awake() override;
    void OnDestroy() override;

private:
    static Routine FadeAtEndOfFrame(BlackFade* self, bool toBlack, VoidCallback onComplete, Ease ease, float duration);
    static Routine WaitThenFadeOut(BlackFade* self, float wait, float fadeOutDuration);
    void ShowNow();
    void HideNow();
    void OnSceneLoaded();
};

}  // namespace Orvan::Common
