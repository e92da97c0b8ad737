// Particle names, the pop-in scale animation and the social-links menu.
#include <algorithm>

#include "engine/math/Random.h"
#include "engine/object/Debug.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenShortcuts.h"
#include "ui/SocialMediaAnimator.h"
#include "ui/UIParticle.h"
#include "ui/UIParticlleAnimator.h"
#include "ui/UIScaleAnim.h"

namespace UIAnimation {

// ---- UIParticlleAnimator ---------------------------------------------------------------------------

void UIParticlleAnimator::StartParticleByName(const std::vector<std::string>& names) {
    // Walks the list rather than the names: a name given twice still plays its particle once,
    // while two entries sharing a name both play.
    for (auto& p : lstUIParticles) {
        if (std::find(names.begin(), names.end(), p.name) == names.end()) continue;
        // Logged even when the entry has no particle set.
        Debug::Log("Playing particle with name " + p.name, this);
        if (p.uiParticle) p.uiParticle->Play();
    }
}

void UIParticlleAnimator::StopParticleByName(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        auto it = std::find_if(lstUIParticles.begin(), lstUIParticles.end(),
                               [&](const UIParticleType& p) { return p.name == name; });
        // Only the first entry with the name is considered; if its particle is unset, a later one
        // with the same name is not tried.
        if (it != lstUIParticles.end() && it->uiParticle) it->uiParticle->Stop();
    }
}

void UIParticlleAnimator::TestParticles() {
    for (auto& p : lstUIParticles)
        if (p.uiParticle) p.uiParticle->Play();
}

// ---- UIScaleAnim -----------------------------------------------------------------------------------

CanvasGroup* UIScaleAnim::Group() const { return target ? target.get() : GetComponent<CanvasGroup>(); }

// Without a canvas group the zero scale alone hides the object.
void UIScaleAnim::Awake() {
    if (CanvasGroup* g = Group()) g->SetAlpha(0.0f);
    transform()->SetLocalScale(Vector3(0, 0, 0));
}

void UIScaleAnim::OnDestroy() { running_.Kill(); }

TweenSequence UIScaleAnim::In() {
    running_.Kill();
    TweenSequence seq = TweenSequence::Create();
    // Both tweens are inserted at time 0 and run together. The fade ends at 0.15 s and the scale
    // at 0.35 s, so the object is opaque for the last 0.2 s of its growth.
    if (CanvasGroup* g = Group()) seq.Insert(0.0f, TweenShortcuts::AlphaTo(g, 1.0f, 0.15f).SetEase(Ease::Linear));
    Tween scale = TweenShortcuts::ScaleTo(transform(), 1.0f, 0.35f);
    if (InCurve.length() > 0)
        scale.SetEase(InCurve);
    else
        scale.SetEase(Ease::OutBack);
    seq.Insert(0.0f, scale);
    seq.SetTarget(this);
    // Kept so that the next In or Out, or OnDestroy, can kill it. The caller's sequence can
    // therefore end before it completes.
    running_ = seq;
    return seq;
}

TweenSequence UIScaleAnim::Out() {
    running_.Kill();
    TweenSequence seq = TweenSequence::Create();
    Tween scale = TweenShortcuts::ScaleTo(transform(), 0.0f, 0.25f);
    if (OutCurve.length() > 0)
        scale.SetEase(OutCurve);
    else
        scale.SetEase(Ease::InBack);
    seq.Insert(0.0f, scale);
    if (CanvasGroup* g = Group()) seq.Insert(0.0f, TweenShortcuts::AlphaTo(g, 0.0f, 0.2f).SetEase(Ease::Linear));
    seq.SetTarget(this);
    running_ = seq;
    return seq;
}

// ---- SocialMediaAnimator ---------------------------------------------------------------------------

void SocialMediaAnimator::Awake() {
    tweenId_ = Random::Range(123456, 654321);
    // If a Hide has already run by the time the delay is over, the delayed one is dropped.
    RegisterInvokable("FirstHide", [this] {
        if (!firstHideDone_) Hide();
    });
}

void SocialMediaAnimator::Start() {
    // Positions must be taken before the first Hide moves the buttons to zero. A null entry stores
    // a zero vector so that indexes keep matching pivotsTransforms.
    originalPositions_.clear();
    for (auto& t : pivotsTransforms) originalPositions_.push_back(t ? t->localPosition() : Vector3(0, 0, 0));
    if (parentRect) originalX_ = parentRect->anchoredPosition().x;
    Invoke("FirstHide", startHideDelay);
}

void SocialMediaAnimator::OnDestroy() { KillTweens(); }

void SocialMediaAnimator::KillTweens() {
    TweenManager::Kill(tweenId_);
    // The pulse does not carry tweenId_, so it needs its own kill.
    pulse_.Kill();
}

// The timer carries tweenId_, so KillTweens cancels it along with the moves. Otherwise the timer
// of an earlier run could clear animating_ in the middle of the next one.
void SocialMediaAnimator::EndAnimatingAfter(float seconds) {
    Ref<SocialMediaAnimator> self(this);
    TweenManager::DelayedCall(seconds, [self] {
        if (self) self->animating_ = false;
    }).SetId(tweenId_);
}

void SocialMediaAnimator::TriggerSocialMenu() {
    // Ignores taps during a run and before the first hide.
    if (animating_ || !firstHideDone_) return;
    if (shown_)
        Hide();
    else
        Show();
}

void SocialMediaAnimator::Hide() {
    KillTweens();
    firstHideDone_ = true;
    animating_ = true;
    shown_ = false;
    if (OpenCloseBtnTransform)
        pulse_ = TweenShortcuts::ScaleTo(OpenCloseBtnTransform.get(), heartHideScale, heartPulseDuration)
                     .SetEase(heartEase)
                     .SetLoops(-1, LoopType::Yoyo);
    // The buttons fold into the open/close button from the last one.
    const int n = static_cast<int>(pivotsTransforms.size());
    // k counts the delay steps while i goes backwards. With three buttons, index 2 starts at once,
    // index 1 after one stagger and index 0 after two. A null entry still uses up its step.
    for (int i = n - 1, k = 0; i >= 0; --i, ++k) {
        if (!pivotsTransforms[static_cast<size_t>(i)]) continue;
        TweenShortcuts::LocalMoveTo(pivotsTransforms[static_cast<size_t>(i)].get(), Vector3(0, 0, 0),
                                    positionHideDuration)
            .SetEase(positionHideEase)
            .SetDelay(static_cast<float>(k) * kButtonStagger)
            .SetId(tweenId_);
    }
    if (parentRect)
        TweenShortcuts::AnchoredPositionXTo(parentRect.get(), parentHideX, parentHideDuration)
            .SetEase(parentHideEase)
            .SetId(tweenId_);
    // The last of n buttons waits n - 1 staggers; the test for an empty list avoids a negative
    // delay.
    const float lastDelay = n > 0 ? static_cast<float>(n - 1) * kButtonStagger : 0.0f;
    // The buttons and the parent move at the same time, so the run lasts as long as the slower of
    // the two.
    EndAnimatingAfter(std::max(lastDelay + positionHideDuration, parentHideDuration));
}

void SocialMediaAnimator::Show() {
    KillTweens();
    animating_ = true;
    shown_ = true;
    if (OpenCloseBtnTransform) {
        // The killed pulse can leave the button at any scale along its swing, so the tween starts
        // from a known 1.
        OpenCloseBtnTransform->SetLocalScale(Vector3(1, 1, 1));
        TweenShortcuts::ScaleTo(OpenCloseBtnTransform.get(), heartShowScale, positionShowDuration)
            .SetEase(heartEase)
            .SetId(tweenId_);
    }
    if (parentRect)
        TweenShortcuts::AnchoredPositionXTo(parentRect.get(), originalX_, parentShowDuration)
            .SetEase(parentShowEase)
            .SetId(tweenId_);
    const int n = static_cast<int>(pivotsTransforms.size());
    for (int i = 0; i < n; ++i) {
        const size_t u = static_cast<size_t>(i);
        // Entries added after Start have no stored position and are left where they are.
        if (!pivotsTransforms[u] || u >= originalPositions_.size()) continue;
        // Opposite order to Hide: index 0 leaves first, and with four buttons index 3 waits three
        // staggers.
        TweenShortcuts::LocalMoveTo(pivotsTransforms[u].get(), originalPositions_[u], positionShowDuration)
            .SetEase(positionShowEase)
            .SetDelay(static_cast<float>(i) * kButtonStagger)
            .SetId(tweenId_);
    }
    const float lastDelay = n > 0 ? static_cast<float>(n - 1) * kButtonStagger : 0.0f;
    EndAnimatingAfter(lastDelay + positionShowDuration);
}

}  // namespace UIAnimation
