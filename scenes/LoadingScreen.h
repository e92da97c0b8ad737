#pragma once
// The loading curtain shown during every scene change: a full-screen cover with a spinner, a tip and a
// counter that slides in with the load's percentage. The first one made lives for the whole run; any
// later one (a scene that carries its own) removes its object.
//
// The curtain's open and close transitions ("Expand" and "Close") fade the cover in and out; both are
// idempotent, so opening an open curtain only restarts its counter slide.
//
// When content cannot be delivered the curtain shows an error panel in the current language with a retry
// button (ShowLoadingError).
#include <string>

#include "core/Singleton.h"
#include "core/VoidCallback.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

class Button;
class CanvasGroup;
class GameObject;
class Image;
class Prefab;
class RectTransform;
class Text;

class LoadingScreen : public Orvan::Common::Instancer<LoadingScreen> {
public:
    static constexpr const char* kPrefabName = "UI/LoadingScreen";
    static constexpr const char* kLayoutAsset = "UI/LoadingScreen-Layout";
    static constexpr const char* kEnglishFormat = "LOADING {0}%";
    // Already in display form (joined letters, visual order): the text renderer shapes nothing.
    static constexpr const char* kArabicFormat =
        " {0}% \uFEDE\uFEF4\uFEE4\uFEA4\uFE98\uFEDF\uFE8D \uFEF1\uFEAD\uFE8E\uFE9F";

    // Scene data.
    Ref<CanvasGroup> transitionCurtain;  // the cover the transitions fade
    Ref<RectTransform> LoadingCircle;
    Ref<RectTransform> mainLoadingCircle;
    Ref<Text> txtTip;
    int maxTipCount = 1;
    Ref<Text> txtLoadingPercentage;
    Ref<Image> imgLoadingFill;
    Ref<RectTransform> rectLoadingCounter;
    float YShow = 110.0f;
    float YHide = -160.0f;
    float showDuration = 0.4f;
    float showDelay = 0.2f;
    float hideDuration = 0.3f;
    float curtainFadeDuration = 0.35f;
    float circleSpeed = 240.0f;
    // The cover's picture once the delivered content holds it (GameAssetManager), a plain colour before.
    Ref<Image> imgBackground;
    std::string backgroundSpritePath = "Sprites/Loading-Background.png";
    // The content-failure panel (its texts carry their translation keys).
    Ref<GameObject> errorPanel;
    Ref<Button> btnRetry;

    // Asks the ads service for an app-open advertisement when one is ready; the ads layer installs it.
    static inline Orvan::VoidCallback AppOpenAdRequest;
    static void RequestAppOpenAd();

    // Opens the curtain, waits 1 s, asks for an app-open ad when `showAd`, then calls `onComplete`.
    // Without a loading screen `onComplete` runs at once.
    static void ShowLoading(Orvan::VoidCallback onComplete, bool showAd);
    static void HideLoading();
    // 0..1: the fill, and the counter text in the current language (empty for 0).
    static void SetLoadingPercentage(float p);
    // The counter's text for p: "LOADING 89%" for 0.899 in English, the Arabic form in Arabic.
    static std::string FormatPercentage(float p, bool arabic);

    // Opens the curtain with the error panel; the retry button hides the panel and calls `onRetry`
    // once. Nothing happens while the panel is already up.
    static void ShowLoadingError(Orvan::VoidCallback onRetry);
    static bool IsShowingError();
    // The curtain is open or opening.
    static bool IsOpen();

    void SetLoadingTransition(bool isOpen);
    bool isOpen() const { return isOpen_; }

    // Registers the prefab kPrefabName (idempotent); its builder reads kLayoutAsset.
    static Prefab* RegisterPrefab();

    void Awake() override;
    void Update() override;

private:
    Routine ShowLoadingRoutine(Orvan::VoidCallback onComplete, bool showAd);
    void ShowError(Orvan::VoidCallback onRetry);
    void Retry();
    void ShowTip();
    void UseDeliveredBackground();

    bool isOpen_ = false;
    bool duplicate_ = false;
    Orvan::VoidCallback onRetry_;
};
