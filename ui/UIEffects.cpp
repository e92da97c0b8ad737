// The UI effect components: particle burst, transition factor, shine sweep.
#include "engine/math/Mathf.h"
#include "engine/object/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TweenShortcuts.h"
#include "ui/UIParticle.h"
#include "ui/UIShiny.h"
#include "ui/UITransitionEffect.h"

void UIParticle::Play() {
    playing_ = true;
    time_ = 0.0f;
    // Counts restarts as well: Play during a burst starts it again from zero.
    ++playCount_;
}

void UIParticle::Stop() {
    playing_ = false;
    time_ = 0.0f;
}

void UIParticle::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    // With duration 1 and frames of 0.4 s, time_ reads 0.4, 0.8, then 1.2, which stops the burst
    // and sets it back to 0.
    if (!loop && time_ >= duration) Stop();
}

void UITransitionEffect::SetEffectFactor(float value) { effectFactor_ = Mathf::Clamp01(value); }

Graphic* UITransitionEffect::graphic() const { return targetGraphic ? targetGraphic.get() : GetComponent<Graphic>(); }

void UIShiny::SetEffectFactor(float value) { effectFactor_ = Mathf::Clamp01(value); }

void UIShiny::Play() {
    if (playing_) return;
    playing_ = true;
    Sweep();
}

void UIShiny::Sweep() {
    sweep_.Kill();
    effectFactor_ = 0.0f;
    // The sweep and the pause after it make one cycle; the tween dies with this component.
    TweenSequence seq = TweenSequence::Create();
    seq.Append(TweenShortcuts::To([this] { return effectFactor_; }, [this](float v) { SetEffectFactor(v); }, 1.0f,
                                  duration, this)
                   .SetEase(Ease::Linear));
    // With duration 1 and interval 0.5, one cycle takes 1.5 s.
    if (interval > 0.0f) seq.AppendInterval(interval);
    seq.SetLoops(loop ? -1 : 1, LoopType::Restart).SetTarget(this);
    // Reached only with loop off, as -1 repeats without end; the pause counts too, so playing_
    // clears after it.
    seq.OnComplete([this] { playing_ = false; });
    sweep_ = seq;
}

void UIShiny::Stop() {
    sweep_.Kill();
    // Cleared by hand, otherwise the next Play would return early and no sweep would start.
    playing_ = false;
    effectFactor_ = 0.0f;
}

void UIShiny::OnDisable() { Stop(); }
void UIShiny::OnDestroy() { sweep_.Kill(); }
