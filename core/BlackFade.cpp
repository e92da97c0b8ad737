#include "core/BlackFade.h"

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenShortcuts.h"

namespace Orvan::Common {

namespace {

const char* kFadePrefab = "[Black-Fade]";

// Built as a prefab so that the fade's Awake finds its image already in place.
GameObject* BuildFade() {
    GameObject* root = CreateUIObject(kFadePrefab);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    canvas->SetSortingOrder(9999);  // above every other UI
    root->AddComponent<GraphicRaycaster>();
    root->AddComponent<BlackFade>();
    GameObject* child = CreateUIObject("Black-Image", root->transform());
    auto* rect = static_cast<RectTransform*>(child->transform());
    rect->SetAnchorMin(Vector2(0, 0));
    rect->SetAnchorMax(Vector2(1, 1));
    rect->SetSizeDelta(Vector2(0, 0));
    rect->SetLocalPosition(Vector3(0, 0, 0));
    auto* img = child->AddComponent<Image>();
    img->SetColor(Color(0, 0, 0, 1));
    img->SetEnabled(false);
    return root;
}

}  // namespace

BlackFade* BlackFade::Instance() {
    if (_instance) return _instance.get();
    if (BlackFade* found = FindObjectOfType<BlackFade>()) {
        _instance = found;
        return found;
    }
    const Prefab* prefab = Prefab::Find(kFadePrefab);
    if (!prefab) prefab = Prefab::Register(kFadePrefab, BuildFade);
    GameObject* go = Instantiate(prefab);
    if (go && !_instance) _instance = go->GetComponent<BlackFade>();
    return _instance.get();
}

void BlackFade::Awake() {
    if (_instance && _instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    Object::DontDestroyOnLoad(gameObject());
    if (!image) image = GetComponentInChildren<Image>(true);
    if (!image) Debug::LogError("[BlackFade] : Image component is missing !!", this);
    SceneManager::sceneLoaded().AddListener([this](Scene, LoadSceneMode) { OnSceneLoaded(); }, this);
    // Start clear whatever the image looked like.
    isBlackOn = true;
    HideNow();
}

void BlackFade::OnDestroy() {
    if (_instance.get() == this) _instance = nullptr;
}

void BlackFade::OnSceneLoaded() {
    if (isBlackOn && FadeOutOnSceneLoad) {
        FadeOutOnSceneLoad = false;
        FadeOut(nullptr, Ease::InOutSine, 0.5f);
    }
}

void BlackFade::ShowNow() {
    if (!image || isBlackOn) return;
    image->SetColor(Color(0, 0, 0, 1));
    image->SetEnabled(true);
    isBlackOn = true;
    TweenManager::KillTarget(image.get());
    isTweening = false;
}

void BlackFade::HideNow() {
    if (!image || !isBlackOn) return;
    image->SetColor(Color(0, 0, 0, 0));
    image->SetEnabled(false);
    isBlackOn = false;
    TweenManager::KillTarget(image.get());
    isTweening = false;
}

void BlackFade::ShowImmediate() {
    if (auto* f = Instance()) f->ShowNow();
}
void BlackFade::HideImmediate() {
    if (auto* f = Instance()) f->HideNow();
}

void BlackFade::FadeIn(VoidCallback onComplete, float duration, Ease ease) {
    if (auto* f = Instance())
        f->FadeIn(std::move(onComplete), ease, duration);
    else if (onComplete)
        onComplete();
}
void BlackFade::FadeOut(VoidCallback onComplete, float duration, Ease ease) {
    if (auto* f = Instance())
        f->FadeOut(std::move(onComplete), ease, duration);
    else if (onComplete)
        onComplete();
}

void BlackFade::FadeIn(VoidCallback onComplete, Ease ease, float duration) {
    if (isTweening || isBlackOn || !image) {
        if (onComplete) onComplete();
        return;
    }
    // Marked at once, not at the end of the frame: a second request in the same frame must not start a
    // second fade on the same image.
    isTweening = true;
    StartCoroutine(FadeAtEndOfFrame(this, true, std::move(onComplete), ease, duration));
}

void BlackFade::FadeOut(VoidCallback onComplete, Ease ease, float duration) {
    if (isTweening || !isBlackOn || !image) {
        if (onComplete) onComplete();
        return;
    }
    isTweening = true;
    StartCoroutine(FadeAtEndOfFrame(this, false, std::move(onComplete), ease, duration));
}

Routine BlackFade::FadeAtEndOfFrame(BlackFade* self, bool toBlack, VoidCallback onComplete, Ease ease, float duration) {
    co_await WaitForEndOfFrame{};
    Image* img = self->image.get();
    if (!img) {
        self->isTweening = false;
        if (onComplete) onComplete();
        co_return;
    }
    TweenManager::KillTarget(img);
    img->SetColor(Color(0, 0, 0, toBlack ? 0.0f : 1.0f));
    img->SetEnabled(true);
    Ref<BlackFade> ref(self);
    TweenShortcuts::AlphaTo(img, toBlack ? 1.0f : 0.0f, duration).SetEase(ease).OnComplete([ref, toBlack, onComplete] {
        BlackFade* f = ref.get();
        if (!f) return;
        f->isTweening = false;
        f->isBlackOn = toBlack;
        if (!toBlack && f->image) f->image->SetEnabled(false);
        if (onComplete) onComplete();
    });
}

Routine BlackFade::WaitThenFadeOut(BlackFade* self, float wait, float fadeOutDuration) {
    co_await WaitForSeconds(wait);
    self->FadeOut(nullptr, Ease::InOutSine, fadeOutDuration);
}

void BlackFade::QuickFadeInAndOut(VoidCallback action) { QuickFadeInAndOut(std::move(action), 0.1f, 0.3f, 0.3f); }

void BlackFade::QuickFadeInAndOut(VoidCallback action, float waitTillFadeOut, float fadeInDuration,
                                  float fadeOutDuration) {
    BlackFade* f = Instance();
    if (!f) {
        if (action) action();
        return;
    }
    Ref<BlackFade> ref(f);
    f->FadeIn(
        [ref, action, waitTillFadeOut, fadeOutDuration] {
            if (action) action();
            if (BlackFade* self = ref.get())
                self->StartCoroutine(WaitThenFadeOut(self, waitTillFadeOut, fadeOutDuration));
        },
        Ease::InOutSine, fadeInDuration);
}

}  // namespace Orvan::Common
