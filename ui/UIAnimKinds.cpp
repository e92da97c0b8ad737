// The element animation kinds. Each one falls back to the matching component of its own object when
// its target field is unset, and finishes at once when there is nothing to animate, so a group waiting
// for it never hangs.
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenShortcuts.h"
#include "ui/UIAnimAnchor.h"
#include "ui/UIAnimAnchorSeperated.h"
#include "ui/UIAnimAnchorY.h"
#include "ui/UIAnimCanvasFade.h"
#include "ui/UIAnimImageFade.h"
#include "ui/UIAnimImageFill.h"
#include "ui/UIAnimPosition.h"
#include "ui/UIAnimRotationLoop.h"
#include "ui/UIAnimScale.h"
#include "ui/UIAnimShakeLoop.h"
#include "ui/UIAnimTransition.h"
#include "ui/UIAnimator.h"
#include "ui/UISetRayCastTarget.h"
#include "ui/UITransitionEffect.h"

namespace UIAnimation {

using ES = UIElementAnimation::ElementState;

namespace {

// Gives null when the object has a plain Transform. The callers treat that as nothing to animate
// and finish at once.
RectTransform* OwnRect(const Component* c) { return dynamic_cast<RectTransform*>(c->transform()); }
// Anchored positions are two-dimensional, so the z of the show and hide vectors has no effect.
Vector2 XY(const Vector3& v) { return Vector2(v.x, v.y); }

}  // namespace

// ---- UIAnimAnchor ----------------------------------------------------------------------------------

RectTransform* UIAnimAnchor::Target() const { return transRect ? transRect.get() : OwnRect(this); }

// Finish is called directly on the paths without a tween; otherwise the tween goes to SetUpShow.
// Each path must do one or the other, or a group waiting for this element would not learn that it
// is done.
void UIAnimAnchor::ShowAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Shown);
    // The rect may have been switched off by an earlier hide, so it is activated before it is
    // moved.
    if (DisableRectOnHide) rt->gameObject()->SetActive(true);
    if (!UIAnimator::UseTweenAnimation) {
        rt->SetAnchoredPosition(XY(showVector));
        return Finish(ES::Shown);
    }
    Tween t = TweenShortcuts::AnchoredPositionTo(rt, XY(showVector), showDuration);
    SetUpShow(t);
}

void UIAnimAnchor::HideAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Hidden);
    if (!UIAnimator::UseTweenAnimation) {
        rt->SetAnchoredPosition(XY(HideVector));
        return Finish(ES::Hidden);
    }
    Tween t = TweenShortcuts::AnchoredPositionTo(rt, XY(HideVector), HideDuration);
    // The callback takes a Ref to the object and a copy of the flag, so it does not need this
    // component to be alive when the hide ends. Changing DisableRectOnHide during the hide has no
    // effect on that hide.
    Ref<GameObject> go(rt->gameObject());
    const bool disable = DisableRectOnHide;
    SetUpHide(t, false, [go, disable] {
        if (disable && go) go->SetActive(false);
    });
}

// The editor variants place the rect at once: no tween, no change of state, and no activation of
// the object.
void UIAnimAnchor::ShowInEditor() {
    if (RectTransform* rt = Target()) rt->SetAnchoredPosition(XY(showVector));
}
void UIAnimAnchor::HideInEditor() {
    if (RectTransform* rt = Target()) rt->SetAnchoredPosition(XY(HideVector));
}

// ---- UIAnimAnchorY ---------------------------------------------------------------------------------

RectTransform* UIAnimAnchorY::Target() const { return transRect ? transRect.get() : OwnRect(this); }

// Tweens y alone, so something else may move x while this runs.
void UIAnimAnchorY::ShowAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Shown);
    Tween t = TweenShortcuts::AnchoredPositionYTo(rt, showFloat, showDuration);
    SetUpShow(t);
}
void UIAnimAnchorY::HideAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Hidden);
    Tween t = TweenShortcuts::AnchoredPositionYTo(rt, HideFloat, HideDuration);
    SetUpHide(t);
}
// The setter takes both coordinates, so the current x is read and written back.
void UIAnimAnchorY::ShowInEditor() {
    if (RectTransform* rt = Target()) rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, showFloat));
}
void UIAnimAnchorY::HideInEditor() {
    if (RectTransform* rt = Target()) rt->SetAnchoredPosition(Vector2(rt->anchoredPosition().x, HideFloat));
}

// ---- UIAnimAnchorSeperated -------------------------------------------------------------------------

RectTransform* UIAnimAnchorSeperated::Target() const { return transRect ? transRect.get() : OwnRect(this); }

// A kept coordinate is not tweened at all, so whatever else moves it meanwhile is left alone.
Tween UIAnimAnchorSeperated::MoveTo(RectTransform* rt, float x, float y, float duration) const {
    // Infinity equals itself, so an exact comparison is a reliable test for a coordinate left at
    // Keep.
    const bool keepX = x == Keep, keepY = y == Keep;
    // With both coordinates kept there is still a tween, from the current position to itself, so
    // the caller has one to set up and the element still takes its full duration. With x = 50 and
    // y = Keep, the code goes on to the x-only tween.
    if (keepX && keepY) return TweenShortcuts::AnchoredPositionTo(rt, rt->anchoredPosition(), duration);
    if (keepX) return TweenShortcuts::AnchoredPositionYTo(rt, y, duration);
    if (keepY) return TweenShortcuts::AnchoredPositionXTo(rt, x, duration);
    return TweenShortcuts::AnchoredPositionTo(rt, Vector2(x, y), duration);
}

void UIAnimAnchorSeperated::ShowAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Shown);
    // Must come before the move, while the rect is still at its starting place. (0, 0) stands for
    // "not taken yet"; any other value is kept, so later shows do not replace it with a position
    // reached in between.
    if (originalAnchor == Vector2(0, 0)) originalAnchor = rt->anchoredPosition();
    Tween t = MoveTo(rt, AnchorXShow, AnchorYShow, showDuration);
    SetUpShow(t);
}

void UIAnimAnchorSeperated::HideAnimation() {
    RectTransform* rt = Target();
    if (!rt) return Finish(ES::Hidden);
    // The original position is an ordinary pair of numbers, so this choice normally moves both
    // coordinates, even where the hide coordinates are left at Keep.
    Tween t = useOriginalOnHide ? MoveTo(rt, originalAnchor.x, originalAnchor.y, HideDuration)
                                : MoveTo(rt, AnchorXHide, AnchorYHide, HideDuration);
    SetUpHide(t);
}

namespace {
// Starts from the current position and replaces only the given coordinates: a rect at (10, 20)
// with x = Keep and y = 5 ends at (10, 5). A null rect is ignored, so callers can pass Target()
// straight in.
void PlaceSeparated(RectTransform* rt, float x, float y) {
    if (!rt) return;
    Vector2 p = rt->anchoredPosition();
    if (x != UIAnimAnchorSeperated::Keep) p.x = x;
    if (y != UIAnimAnchorSeperated::Keep) p.y = y;
    rt->SetAnchoredPosition(p);
}
}  // namespace

void UIAnimAnchorSeperated::ShowInEditor() { PlaceSeparated(Target(), AnchorXShow, AnchorYShow); }
void UIAnimAnchorSeperated::HideInEditor() {
    if (useOriginalOnHide)
        PlaceSeparated(Target(), originalAnchor.x, originalAnchor.y);
    else
        PlaceSeparated(Target(), AnchorXHide, AnchorYHide);
}

// ---- UIAnimPosition --------------------------------------------------------------------------------

Transform* UIAnimPosition::Target() const { return transLocal ? transLocal.get() : transform(); }

// Works in local space, so the result depends on the parent; unlike the anchored kinds it needs no
// RectTransform.
void UIAnimPosition::ShowAnimation() {
    Transform* t = Target();
    if (!t) return Finish(ES::Shown);
    Tween tw = TweenShortcuts::LocalMoveTo(t, showVector, showDuration);
    SetUpShow(tw);
}
void UIAnimPosition::HideAnimation() {
    Transform* t = Target();
    if (!t) return Finish(ES::Hidden);
    Tween tw = TweenShortcuts::LocalMoveTo(t, HideVector, HideDuration);
    SetUpHide(tw);
}
void UIAnimPosition::ShowInEditor() {
    if (Transform* t = Target()) t->SetLocalPosition(showVector);
}
void UIAnimPosition::HideInEditor() {
    if (Transform* t = Target()) t->SetLocalPosition(HideVector);
}

// ---- UIAnimScale -----------------------------------------------------------------------------------

UIAnimScale::UIAnimScale() {
    // A freshly added component grows to full size on show and shrinks to nothing on hide until
    // other vectors are set.
    showVector = Vector3(1, 1, 1);
    HideVector = Vector3(0, 0, 0);
}

void UIAnimScale::ShowAnimation() {
    // The delayed callbacks below may run after this component is destroyed, so they hold a Ref
    // and test it before touching any member.
    Ref<UIAnimScale> self(this);
    if (uiParticle) {
        Tween particles = TweenManager::DelayedCall(particlesDelay, [self] {
            if (self) self->PlayParticleEffect();
        });
        // The delayed call carries the same id as the element's tweens, so killing that id also
        // cancels particles that have not started yet.
        particles.SetId(tweenID);
    }
    Tween t = TweenShortcuts::ScaleTo(transform(), showVector, showDuration);
    // AfterShow is raised from the callback handed to SetUpShow, not from this method, so
    // listeners are not called as soon as the show is requested.
    SetUpShow(t, true, [self] {
        if (self) self->AfterShow.Invoke();
    });
}

void UIAnimScale::HideAnimation() {
    Ref<UIAnimScale> self(this);
    Tween t = TweenShortcuts::ScaleTo(transform(), HideVector, HideDuration);
    SetUpHide(t, true, [self] {
        if (self) self->AfterHide.Invoke();
    });
}

void UIAnimScale::ShowInEditor() { transform()->SetLocalScale(showVector); }
void UIAnimScale::HideInEditor() { transform()->SetLocalScale(HideVector); }

// ---- UIAnimRotationLoop ----------------------------------------------------------------------------

Transform* UIAnimRotationLoop::Target() const { return transLocal ? transLocal.get() : transform(); }

void UIAnimRotationLoop::ShowAnimation() {
    Transform* t = Target();
    if (!t) return Finish(ES::Hidden);
    // The rotation is taken once and kept until ResetElement. Later shows may begin at an angle
    // left by an earlier spin, which must not replace the remembered one.
    if (!remembered_) {
        rememberedRotation_ = t->localRotation();
        remembered_ = true;
    }
    // A relative turn adds showVector to the starting angle: in Beyond360 mode, from z = 30 with
    // showVector z = 360 the target is 390, one full turn.
    Tween tw = TweenShortcuts::LocalRotateTo(t, showVector, showDuration, rotationMode);
    // "By" showVector: the additive modes are relative already.
    if (rotationMode == RotationMode::Shortest || rotationMode == RotationMode::Beyond360) tw.SetRelative(true);
    if (animCurve.length() > 0)
        tw.SetEase(animCurve);
    else
        tw.SetEase(showEase);
    // Done spinning counts as hidden, so the next play spins again.
    tw.SetDelay(showDelay).SetLoops(loopCount, loopType).SetId(tweenID).OnComplete(FinishLater(ES::Hidden));
}

// The spin is killed first, since a live tween would write over the rotation set here. The
// transform goes to identity, not to the remembered rotation; ResetElement restores that one.
void UIAnimRotationLoop::HideAnimation() {
    TweenManager::Kill(tweenID);
    if (Transform* t = Target()) t->SetLocalRotation(Quaternion::identity);
}

void UIAnimRotationLoop::ResetElement() {
    UIElementAnimation::ResetElement();
    if (tweenID != 0) TweenManager::Kill(tweenID);
    // Without a show since the last reset there is nothing to restore and the rotation is left
    // alone. Clearing the flag makes the next show take the rotation afresh.
    if (remembered_) {
        if (Transform* t = Target()) t->SetLocalRotation(rememberedRotation_);
        remembered_ = false;
    }
}

// ---- UIAnimShakeLoop -------------------------------------------------------------------------------

Transform* UIAnimShakeLoop::Target() const { return transLocal ? transLocal.get() : transform(); }

void UIAnimShakeLoop::ShowAnimation() {
    Transform* t = Target();
    if (!t) return Finish(ES::Hidden);
    // The length comes from shakeDuration, not showDuration. The last two arguments turn snapping
    // off and fading out on.
    Tween tw = TweenShortcuts::ShakePosition(t, shakeDuration, shakeStringth, vibrato, randomness, false, true);
    if (animCurve.length() > 0)
        tw.SetEase(animCurve);
    else
        tw.SetEase(showEase);
    tw.SetDelay(showDelay).SetLoops(loopCount, loopType).SetId(tweenID).OnComplete(FinishLater(ES::Hidden));
}

void UIAnimShakeLoop::HideAnimation() {
    TweenManager::Kill(tweenID);
    // The tween has just been killed, so the end is reported here directly and a group waiting for
    // this element can move on.
    Finish(ES::Hidden);
    if (Transform* t = Target()) t->SetLocalRotation(Quaternion::identity);
}

// ---- UIAnimImageFade -------------------------------------------------------------------------------

Image* UIAnimImageFade::Target() const { return image ? image.get() : GetComponent<Image>(); }

void UIAnimImageFade::ShowAnimation() {
    Image* img = Target();
    if (!img) return Finish(ES::Shown);
    Tween t = TweenShortcuts::AlphaTo(img, showFloat, showDuration);
    SetUpShow(t);
}
void UIAnimImageFade::HideAnimation() {
    Image* img = Target();
    if (!img) return Finish(ES::Hidden);
    Tween t = TweenShortcuts::AlphaTo(img, HideFloat, HideDuration);
    SetUpHide(t);
}

namespace {
// Reads the colour, changes only alpha and writes it back, so the tint survives. A null graphic is
// ignored, which lets the editor methods pass Target() unchecked.
void SetAlpha(Graphic* g, float a) {
    if (!g) return;
    Color c = g->color();
    c.a = a;
    g->SetColor(c);
}
}  // namespace

void UIAnimImageFade::ShowInEditor() { SetAlpha(Target(), showFloat); }
void UIAnimImageFade::HideInEditor() { SetAlpha(Target(), HideFloat); }

// ---- UIAnimImageFill -------------------------------------------------------------------------------

Image* UIAnimImageFill::Target() const { return image ? image.get() : GetComponent<Image>(); }

namespace {
// The getter supplies the current fill, so a hide that cuts into a half-done show can go on from
// there, for instance from 0.4, instead of jumping to the full value. Both lambdas use the raw
// pointer, so callers must pass a non-null image.
Tween FillTo(Image* img, float end, float duration) {
    return TweenShortcuts::To([img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, end,
                              duration, img);
}
}  // namespace

void UIAnimImageFill::ShowAnimation() {
    Image* img = Target();
    if (!img) return Finish(ES::Shown);
    Tween t = FillTo(img, showFloat, showDuration);
    SetUpShow(t);
}
void UIAnimImageFill::HideAnimation() {
    Image* img = Target();
    if (!img) return Finish(ES::Hidden);
    Tween t = FillTo(img, HideFloat, HideDuration);
    SetUpHide(t);
}
void UIAnimImageFill::ShowInEditor() {
    if (Image* img = Target()) img->SetFillAmount(showFloat);
}
void UIAnimImageFill::HideInEditor() {
    if (Image* img = Target()) img->SetFillAmount(HideFloat);
}

// ---- UIAnimCanvasFade ------------------------------------------------------------------------------

CanvasGroup* UIAnimCanvasFade::Target() const { return canvGroup ? canvGroup.get() : GetComponent<CanvasGroup>(); }

// A canvas group's alpha applies to everything below it, so one tween fades a whole panel.
void UIAnimCanvasFade::ShowAnimation() {
    CanvasGroup* g = Target();
    if (!g) return Finish(ES::Shown);
    Tween t = TweenShortcuts::AlphaTo(g, showFloat, showDuration);
    SetUpShow(t);
}
void UIAnimCanvasFade::HideAnimation() {
    CanvasGroup* g = Target();
    if (!g) return Finish(ES::Hidden);
    Tween t = TweenShortcuts::AlphaTo(g, HideFloat, HideDuration);
    SetUpHide(t);
}
void UIAnimCanvasFade::ShowInEditor() {
    if (CanvasGroup* g = Target()) g->SetAlpha(showFloat);
}
void UIAnimCanvasFade::HideInEditor() {
    if (CanvasGroup* g = Target()) g->SetAlpha(HideFloat);
}

// ---- UIAnimTransition ------------------------------------------------------------------------------

UITransitionEffect* UIAnimTransition::Effect() const {
    return transitionEffect ? transitionEffect.get() : GetComponent<UITransitionEffect>();
}
RawImage* UIAnimTransition::Raw() const { return rawImage ? rawImage.get() : GetComponent<RawImage>(); }

// Like FillTo, but drives the effect's factor; fx must not be null, which both callers check
// first.
Tween UIAnimTransition::FactorTo(UITransitionEffect* fx, float end, float duration) const {
    return TweenShortcuts::To([fx] { return fx->effectFactor(); }, [fx](float v) { fx->SetEffectFactor(v); }, end,
                              duration, fx);
}

void UIAnimTransition::ShowAnimation() {
    RawImage* img = Raw();
    // The image is switched on before the effect is looked up, so it appears and takes raycasts
    // even when there is no effect to play.
    if (img) {
        img->SetEnabled(true);
        img->SetRaycastTarget(true);
    }
    UITransitionEffect* fx = Effect();
    if (!fx) return Finish(ES::Shown);
    Tween t = FactorTo(fx, showFloat, showDuration);
    SetUpShow(t);
    // The fade runs beside the factor tween with the same target, timing and id, so killing the id
    // stops both. Only the factor tween goes through SetUpShow; the fade does not report
    // completion.
    if (canFade && img) {
        Tween fade = TweenShortcuts::AlphaTo(img, showFloat, showDuration);
        fade.SetEase(showEase).SetDelay(showDelay).SetLoops(loopCount, loopType).SetId(tweenID);
    }
}

void UIAnimTransition::HideAnimation() {
    RawImage* img = Raw();
    UITransitionEffect* fx = Effect();
    Ref<RawImage> imgRef(img);
    // Undoes what the show switched on, so a hidden transition neither draws nor blocks input. It
    // holds a Ref because it may run at the end of a tween, when the image could be gone.
    auto release = [imgRef] {
        if (!imgRef) return;
        imgRef->SetRaycastTarget(false);
        imgRef->SetEnabled(false);
    };
    if (!fx) {
        release();
        return Finish(ES::Hidden);
    }
    // The factor goes back with the show timing; only the fade uses the hide values.
    Tween t = FactorTo(fx, HideFloat, showDuration);
    // The factor tween decides when the hide ends. With no delays, showDuration 0.5 and
    // HideDuration 0.2, the fade is over at 0.2 seconds but the element becomes hidden at 0.5.
    t.SetEase(showEase).SetDelay(showDelay).SetId(tweenID);
    auto finish = FinishLater(ES::Hidden);
    // Both steps share one completion callback, and the state is set to hidden before the image is
    // switched off.
    t.OnComplete([finish, release] {
        finish();
        release();
    });
    if (canFade && img) {
        Tween fade = TweenShortcuts::AlphaTo(img, HideFloat, HideDuration);
        fade.SetEase(HideEase).SetDelay(hideDelay).SetId(tweenID);
    }
}

// ---- UISetRayCastTarget ----------------------------------------------------------------------------

Graphic* UISetRayCastTarget::Target() const { return rendObject ? rendObject.get() : GetComponent<Graphic>(); }

// A raycast flag has nothing to interpolate, so it changes at once and the element finishes within
// this call, without using delay or duration. A missing graphic finishes just the same.
void UISetRayCastTarget::ShowAnimation() {
    if (Graphic* g = Target()) g->SetRaycastTarget(true);
    Finish(ES::Shown);
}
void UISetRayCastTarget::HideAnimation() {
    if (Graphic* g = Target()) g->SetRaycastTarget(false);
    Finish(ES::Hidden);
}
// Sets the flag only; unlike ShowAnimation it does not report a finished state.
void UISetRayCastTarget::ShowInEditor() {
    if (Graphic* g = Target()) g->SetRaycastTarget(true);
}
void UISetRayCastTarget::HideInEditor() {
    if (Graphic* g = Target()) g->SetRaycastTarget(false);
}

}  // namespace UIAnimation
