/*
 * Runs the curtain that covers scene changes: the static calls look up the one kept instance and
 * act on it, or do without when there is none. SetLoadingTransition is the hub for opening and
 * closing; it changes isOpen_ before any tween starts, so a callback from an older tween can tell
 * that it is out of date. The error panel sits inside the curtain, and Retry runs the callback
 * stored with the error. BuildLoadingScreen assembles the object tree and copies the layout's
 * values into the component.
 */
#include "scenes/LoadingScreen.h"

#include "core/ScreenCanvas.h"
#include "data/GameSettings.h"
#include "data/LanguageSelector.h"
#include "data/Translator.h"
#include "engine/assets/Resources.h"
#include "engine/math/Random.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenShortcuts.h"
#include "engine/ui/UIBuild.h"
#include "scenes/GameAssetManager.h"
#include "scenes/LoadingScreenLayout.h"

using Orvan::VoidCallback;

// ---- static entry points ----------------------------------------------------------------------------

void LoadingScreen::RequestAppOpenAd() {
    if (AppOpenAdRequest) AppOpenAdRequest();
}

void LoadingScreen::ShowLoading(VoidCallback onComplete, bool showAd) {
    LoadingScreen* screen = Instance();
    if (!screen) {
        Debug::LogWarning("[LoadingScreen] No loading screen to show; going on without it.");
        if (showAd) RequestAppOpenAd();
        if (onComplete) onComplete();
        return;
    }
    // Opening comes first so that the cover hides the scene before `onComplete` runs: with the
    // header's 0.35 s fade it is opaque well within the routine's one second.
    screen->SetLoadingTransition(true);
    screen->StartCoroutine(screen->ShowLoadingRoutine(std::move(onComplete), showAd));
}

Routine LoadingScreen::ShowLoadingRoutine(VoidCallback onComplete, bool showAd) {
    // Real time: a caller coming from a paused game still gets its second.
    co_await WaitForSecondsRealtime(1.0f);
    if (showAd) RequestAppOpenAd();
    if (onComplete) onComplete();
}

void LoadingScreen::HideLoading() {
    if (LoadingScreen* screen = Instance()) screen->SetLoadingTransition(false);
}

std::string LoadingScreen::FormatPercentage(float p, bool arabic) {
    // The negated comparison lets NaN give the empty text too, along with 0 and negative values.
    if (!(p > 0.0f)) return "";
    // Rounds down and caps at 1: 0.899 gives 89, 1.7 gives 100, and 0.005 gives 0, which still
    // shows as "LOADING 0%".
    const int percent = static_cast<int>(std::min(p, 1.0f) * 100.0f);
    std::string text = arabic ? kArabicFormat : kEnglishFormat;
    const std::string number = std::to_string(percent);
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, number);
    return text;
}

void LoadingScreen::SetLoadingPercentage(float p) {
    LoadingScreen* screen = Instance();
    if (!screen) return;
    if (screen->imgLoadingFill) screen->imgLoadingFill->SetFillAmount(p);
    if (screen->txtLoadingPercentage)
        screen->txtLoadingPercentage->SetText(FormatPercentage(p, Brimors::GameSettings::IsArabic()));
}

void LoadingScreen::ShowLoadingError(VoidCallback onRetry) {
    if (LoadingScreen* screen = Instance()) {
        screen->ShowError(std::move(onRetry));
        return;
    }
    Debug::LogError("[LoadingScreen] No loading screen to report the content failure on; retrying.");
    if (onRetry) onRetry();
}

bool LoadingScreen::IsShowingError() {
    LoadingScreen* screen = Instance();
    return screen && screen->errorPanel && screen->errorPanel->activeSelf();
}

bool LoadingScreen::IsOpen() {
    LoadingScreen* screen = Instance();
    return screen && screen->isOpen_;
}

// ---- instance -----------------------------------------------------------------------------------------

void LoadingScreen::Awake() {
    if (_instance && _instance.get() != this) {
        // The run's curtain already exists; this one never shows.
        duplicate_ = true;
        gameObject()->SetActive(false);
        Object::Destroy(gameObject());
        return;
    }
    Instancer::Awake();
    Object::DontDestroyOnLoad(gameObject());
    Ref<LoadingScreen> self(this);
    if (btnRetry)
        btnRetry->onClick().AddListener(
            [self] {
                if (self) self->Retry();
            },
            this);
    if (errorPanel) errorPanel->SetActive(false);
    if (rectLoadingCounter)
        rectLoadingCounter->SetAnchoredPosition(Vector2(rectLoadingCounter->anchoredPosition().x, YHide));
    if (transitionCurtain) {
        transitionCurtain->SetAlpha(0.0f);
        transitionCurtain->SetBlocksRaycasts(false);
        transitionCurtain->gameObject()->SetActive(false);
    }
    if (imgLoadingFill) imgLoadingFill->SetFillAmount(0.0f);
    if (txtLoadingPercentage) txtLoadingPercentage->SetText("");
}

void LoadingScreen::Update() {
    if (!isOpen_) return;
    // Unscaled time keeps the circles turning while the game is paused. With circleSpeed 240 and a
    // frame of 0.01 s, step is -2.4 degrees: the main circle turns by 1.2, and LoadingCircle, its
    // child in the built prefab, by a net -1.2 on the screen.
    const float step = -circleSpeed * Time::unscaledDeltaTime();
    if (LoadingCircle) LoadingCircle->Rotate(Vector3(0, 0, step));
    if (mainLoadingCircle) mainLoadingCircle->Rotate(Vector3(0, 0, -step * 0.5f));
}

void LoadingScreen::ShowTip() {
    if (!txtTip || maxTipCount < 1) return;
    // Tip keys are numbered from 1. For maxTipCount 3 the call is Range(1, 4), and a key looks
    // like "LoadingTip2".
    const int n = Random::Range(1, maxTipCount + 1);
    txtTip->SetText(Translator::Get("LoadingTip" + std::to_string(n)));
}

void LoadingScreen::UseDeliveredBackground() {
    // Tried at each real opening until it works, because the content may arrive after the first
    // one. Once a sprite is set, this test ends the method. White keeps the layout's background
    // colour from tinting the picture.
    if (!imgBackground || imgBackground->sprite() || backgroundSpritePath.empty()) return;
    if (GameAssetManager* assets = GameAssetManager::Find())
        if (Sprite* sprite = assets->GetSpriteAsset(backgroundSpritePath)) {
            imgBackground->SetSprite(sprite);
            imgBackground->SetColor(Color(1, 1, 1, 1));
        }
}

void LoadingScreen::SetLoadingTransition(bool open) {
    if (duplicate_) return;
    if (open) {
        const bool wasOpen = isOpen_;
        isOpen_ = true;
        // "Expand"
        if (transitionCurtain) {
            GameObject* cover = transitionCurtain->gameObject();
            // The cover must be active before the fade, since the last close switched it off.
            // Touches are blocked from this moment, not from the end of the fade.
            cover->SetActive(true);
            transitionCurtain->SetBlocksRaycasts(true);
            // Ends a fade still running on the cover, so that a closing and an opening tween do
            // not both drive the alpha.
            TweenManager::KillTarget(transitionCurtain.get());
            TweenShortcuts::AlphaTo(transitionCurtain.get(), 1.0f, curtainFadeDuration).SetIndependentUpdate();
        }
        // Opening an open curtain keeps the tip the player is reading.
        if (!wasOpen) {
            ShowTip();
            UseDeliveredBackground();
        }
        if (rectLoadingCounter) {
            TweenManager::KillTarget(rectLoadingCounter.get());
            TweenShortcuts::AnchoredPositionYTo(rectLoadingCounter.get(), YShow, showDuration)
                .SetDelay(showDelay)
                .SetIndependentUpdate();
        }
        return;
    }
    isOpen_ = false;
    // Closing also drops a pending error, so an old retry callback cannot be run during a later
    // opening.
    if (errorPanel) errorPanel->SetActive(false);
    onRetry_ = nullptr;
    Ref<LoadingScreen> self(this);
    if (rectLoadingCounter) {
        TweenManager::KillTarget(rectLoadingCounter.get());
        TweenShortcuts::AnchoredPositionYTo(rectLoadingCounter.get(), YHide, hideDuration)
            .SetIndependentUpdate()
            .OnComplete([self] {
                // The percentage goes to 0 after the counter has slid out, so the player does not
                // see it empty. If the curtain was opened again meanwhile, the check protects the
                // new load's value.
                if (self && !self->isOpen_) SetLoadingPercentage(0.0f);
            });
    } else {
        SetLoadingPercentage(0.0f);
    }
    // "Close"
    if (transitionCurtain) {
        // Touches reach the scene as soon as closing starts, while the cover is still fading. The
        // object is switched off when the fade ends, unless the curtain has been opened again.
        transitionCurtain->SetBlocksRaycasts(false);
        TweenManager::KillTarget(transitionCurtain.get());
        TweenShortcuts::AlphaTo(transitionCurtain.get(), 0.0f, curtainFadeDuration)
            .SetIndependentUpdate()
            .OnComplete([self] {
                if (self && !self->isOpen_ && self->transitionCurtain)
                    self->transitionCurtain->gameObject()->SetActive(false);
            });
    }
}

void LoadingScreen::ShowError(VoidCallback onRetry) {
    // While the panel is up, the first callback is kept and the new one is dropped.
    if (duplicate_ || (errorPanel && errorPanel->activeSelf())) return;
    SetLoadingTransition(true);
    SetLoadingPercentage(0.0f);
    onRetry_ = std::move(onRetry);
    if (errorPanel) {
        errorPanel->SetActive(true);
        // The texts follow the language by themselves; make sure they are current now.
        for (LanguageSelector* label : errorPanel->GetComponentsInChildren<LanguageSelector>(true)) label->UpdateText();
    }
}

void LoadingScreen::Retry() {
    if (!errorPanel || !errorPanel->activeSelf()) return;
    errorPanel->SetActive(false);
    // Taken out and cleared before the call, because the retry may fail at once and report a new
    // error from inside it. ShowError then finds the panel hidden and stores its callback, which
    // clearing afterwards would wipe out.
    VoidCallback retry = std::move(onRetry_);
    onRetry_ = nullptr;
    if (retry) retry();
}

// ---- prefab -------------------------------------------------------------------------------------------

namespace {

using UIBuild::Centred;
using UIBuild::Label;
using UIBuild::Placed;
using UIBuild::RT;
using UIBuild::Stretched;

// A label that shows a translation key and follows the language.
Text* Translated(GameObject* go, const std::string& key, int fontSize, const Color& color) {
    Text* t = Label(go, fontSize, color, TextAnchor::MiddleCenter);
    // The selector holds the key and supplies the words, so no text is set here. The Text is
    // returned for further styling, as the title does with its bold style.
    auto* selector = go->AddComponent<LanguageSelector>();
    selector->Key = key;
    return t;
}

GameObject* BuildLoadingScreen() {
    const LoadingScreenLayout* loaded = Resources::Load<LoadingScreenLayout>(LoadingScreen::kLayoutAsset);
    if (!loaded)
        Debug::LogWarning(std::string("[LoadingScreen]: ") + LoadingScreen::kLayoutAsset +
                          " NOT Found, using the built-in layout.");
    static const LoadingScreenLayout fallback;
    const LoadingScreenLayout& l = loaded ? *loaded : fallback;

    GameObject* root =
        Orvan::CreateScreenCanvas("LoadingScreen", l.sortingOrder, l.referenceResolution, l.matchWidthOrHeight);
    // The component sits on the root, while closing deactivates just the curtain child. Its
    // coroutines and Update therefore do not depend on the cover being active.
    auto* screen = root->AddComponent<LoadingScreen>();

    GameObject* curtain = Stretched("Curtain", root->transform());
    auto* group = curtain->AddComponent<CanvasGroup>();
    auto* background = curtain->AddComponent<Image>();  // takes every touch while open
    background->SetColor(l.backgroundColor);

    GameObject* main = Centred("MainLoadingCircle", curtain->transform(), Vector2(0, l.circleY), l.circleSize);
    auto* mainImage = main->AddComponent<Image>();
    mainImage->SetColor(l.mainCircleColor);
    mainImage->SetRaycastTarget(false);
    GameObject* circle = Centred("LoadingCircle", main->transform(), Vector2(0, 0), l.circleSize * 0.75f);
    auto* circleImage = circle->AddComponent<Image>();
    circleImage->SetColor(l.circleColor);
    circleImage->SetType(Image::Type::Filled);
    circleImage->SetFillAmount(0.25f);
    circleImage->SetRaycastTarget(false);

    GameObject* tip = Centred("Tip", curtain->transform(), Vector2(0, l.tipY), l.tipSize);
    Text* tipText = Label(tip, l.tipFontSize, l.tipColor, TextAnchor::MiddleCenter);

    GameObject* counter = Placed("Counter", curtain->transform(), Vector2(0.5f, 0.0f), Vector2(0.5f, 0.5f),
                                 Vector2(0, l.YHide), l.counterSize);
    auto* back = counter->AddComponent<Image>();
    back->SetColor(l.fillBackColor);
    back->SetRaycastTarget(false);
    GameObject* fill = Stretched("Fill", counter->transform());
    auto* fillImage = fill->AddComponent<Image>();
    fillImage->SetColor(l.fillColor);
    // Filled from the left, so a percentage of 0.4 covers the left 40% of the bar.
    fillImage->SetType(Image::Type::Filled);
    fillImage->SetFillMethod(Image::FillMethod::Horizontal);
    fillImage->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    fillImage->SetRaycastTarget(false);
    Text* percentage = Label(Stretched("Percentage", counter->transform()), l.percentageFontSize, l.percentageColor,
                             TextAnchor::MiddleCenter);

    GameObject* error = Centred("ErrorPanel", curtain->transform(), Vector2(0, 0), l.errorPanelSize);
    error->AddComponent<Image>()->SetColor(l.errorPanelColor);
    // The panel's parts are placed by fractions of its height, measured from the centre. For a
    // height of 500 the title sits at 170, the message at 20 with a height of 200, and the button
    // at -160.
    const float h = l.errorPanelSize.y;
    Translated(Centred("Title", error->transform(), Vector2(0, h * 0.34f), Vector2(l.errorPanelSize.x - 80, 90)),
               "ContentLoadFailed", l.errorTitleFontSize, l.errorTitleColor)
        ->SetFontStyle(FontStyle::Bold);
    Translated(
        Centred("Message", error->transform(), Vector2(0, h * 0.04f), Vector2(l.errorPanelSize.x - 100, h * 0.4f)),
        "Content-Load-Failed-Msg", l.errorMessageFontSize, l.errorMessageColor);
    GameObject* retry = Centred("RetryBttn", error->transform(), Vector2(0, -h * 0.32f), l.retryButtonSize);
    auto* retryImage = retry->AddComponent<Image>();
    retryImage->SetColor(l.retryButtonColor);
    auto* retryButton = retry->AddComponent<Button>();
    retryButton->SetTargetGraphic(retryImage);
    Translated(Stretched("Text", retry->transform()), "Retry", l.retryFontSize, Color(1, 1, 1, 1));

    // Hands the built parts and the layout's timings to the component, whose methods do not read
    // the layout again. The curtain's own image becomes imgBackground, the one
    // UseDeliveredBackground gives the picture to.
    screen->transitionCurtain = group;
    screen->imgBackground = background;
    screen->mainLoadingCircle = RT(main);
    screen->LoadingCircle = RT(circle);
    screen->txtTip = tipText;
    screen->maxTipCount = l.maxTipCount;
    screen->txtLoadingPercentage = percentage;
    screen->imgLoadingFill = fillImage;
    screen->rectLoadingCounter = RT(counter);
    screen->YShow = l.YShow;
    screen->YHide = l.YHide;
    screen->showDuration = l.showDuration;
    screen->showDelay = l.showDelay;
    screen->hideDuration = l.hideDuration;
    screen->curtainFadeDuration = l.curtainFadeDuration;
    screen->circleSpeed = l.circleSpeed;
    screen->errorPanel = error;
    screen->btnRetry = retryButton;
    return root;
}

}  // namespace

Prefab* LoadingScreen::RegisterPrefab() {
    // Looking the name up first means a repeat call gets the existing prefab and the builder is
    // not registered again.
    if (Prefab* p = Prefab::Find(kPrefabName)) return p;
    return Prefab::Register(kPrefabName, BuildLoadingScreen);
}
