// Press feedback: scale, tint and turn. Each keeps two tween ids, one per direction, and kills the
// other direction's tween before starting its own.
#include "engine/math/Random.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TweenShortcuts.h"
#include "ui/UIImagePressEffect.h"
#include "ui/UIPressEffect.h"
#include "ui/UIRotationPress.h"

namespace UIAnimation {

namespace {

// Drawn at random so that two components are unlikely to share an id, since Kill works by id
// alone.
int NewTweenId() { return Random::Range(123456, 654321); }

// The press-up tween clears the pressed flag when it lands, if its component still exists.
template <class T>
Tween::Callback ClearPressed(T* self, bool T::*flag) {
    // The member pointer lets one helper serve all three classes; each passes its private pressed_
    // from inside its own method, where access is allowed.
    Ref<T> ref(self);
    return [ref, flag] {
        if (ref) ref.get()->*flag = false;
    };
}

}  // namespace

// ---- UIPressEffect ---------------------------------------------------------------------------------

void UIPressEffect::Awake() {
    button_ = GetComponent<Button>();
    downId_ = NewTweenId();
    upId_ = NewTweenId();
}

// Puts the button back to rest, since disabling it in the middle of a press could leave it
// squeezed with pressed_ set. The ids come from Awake, which has to run first.
void UIPressEffect::OnEnable() {
    TweenManager::Kill(downId_);
    TweenManager::Kill(upId_);
    pressed_ = false;
    transform()->SetLocalScale(Vector3(originalScale, originalScale, originalScale));
}

void UIPressEffect::OnPointerDown(PointerEventData&) {
    // A button that cannot be pressed does not pretend to be.
    if (button_ && !button_->IsInteractable()) return;
    pressed_ = true;
    TweenManager::Kill(upId_);
    // Its own id is killed too, so a second press before the first tween lands replaces it instead
    // of running beside it.
    TweenManager::Kill(downId_);
    // With the defaults this is 1.0 x 0.97 = 0.97; an originalScale of 2 gives 1.94.
    const float s = originalScale * pressScale;
    TweenShortcuts::ScaleTo(transform(), Vector3(s, s, s), 0.05f).SetId(downId_);
}

void UIPressEffect::OnPointerUp(PointerEventData&) {
    // Skips releases whose press was refused. Interactability is not asked again, so a button
    // disabled during the press still returns to its size.
    if (!pressed_) return;
    TweenManager::Kill(downId_);
    TweenManager::Kill(upId_);
    // pressed_ stays true during the 0.05 s return. A new press in that time kills this tween and
    // keeps the flag set.
    TweenShortcuts::ScaleTo(transform(), Vector3(originalScale, originalScale, originalScale), 0.05f)
        .SetId(upId_)
        .OnComplete(ClearPressed(this, &UIPressEffect::pressed_));
}

// ---- UIImagePressEffect ----------------------------------------------------------------------------

Image* UIImagePressEffect::Target() const { return image ? image.get() : GetComponent<Image>(); }

void UIImagePressEffect::Awake() {
    downId_ = NewTweenId();
    upId_ = NewTweenId();
}

void UIImagePressEffect::OnEnable() {
    TweenManager::Kill(downId_);
    TweenManager::Kill(upId_);
    pressed_ = false;
    // The colour is set at once, without a tween, so the image does not reappear with the tint of
    // an unfinished press.
    if (Image* img = Target()) img->SetColor(colorNormal);
}

void UIImagePressEffect::OnPointerDown(PointerEventData&) {
    Image* img = Target();
    // Without an image the press is not recorded, so the matching release does nothing either.
    if (!img) return;
    pressed_ = true;
    TweenManager::Kill(upId_);
    TweenManager::Kill(downId_);
    TweenShortcuts::ColorTo(img, colorPress, 0.05f).SetId(downId_);
}

void UIImagePressEffect::OnPointerUp(PointerEventData&) {
    Image* img = Target();
    if (!pressed_ || !img) return;
    TweenManager::Kill(downId_);
    TweenManager::Kill(upId_);
    TweenShortcuts::ColorTo(img, colorNormal, 0.05f)
        .SetId(upId_)
        .OnComplete(ClearPressed(this, &UIImagePressEffect::pressed_));
}

// ---- UIRotationPress -------------------------------------------------------------------------------

void UIRotationPress::Awake() {
    downId_ = NewTweenId();
    upId_ = NewTweenId();
}

void UIRotationPress::OnPointerDown(PointerEventData&) {
    pressed_ = true;
    TweenManager::Kill(upId_);
    TweenManager::Kill(downId_);
    // The target is an absolute local rotation, not a step added to the current one, so repeated
    // presses do not add up.
    TweenShortcuts::LocalRotateTo(transform(), rotationPress, 0.1f).SetId(downId_);
}

void UIRotationPress::OnPointerUp(PointerEventData&) {
    if (!pressed_) return;
    TweenManager::Kill(downId_);
    TweenManager::Kill(upId_);
    // isPressed therefore stays true until the turn back has landed, 0.1 s after the release.
    TweenShortcuts::LocalRotateTo(transform(), rotationNormal, 0.1f)
        .SetId(upId_)
        .OnComplete(ClearPressed(this, &UIRotationPress::pressed_));
}

}  // namespace UIAnimation
