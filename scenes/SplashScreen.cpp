/*
 * Drives the start of the game as one coroutine and builds the screen it runs on. Awake starts
 * Boot, which loads the profile, waits for a language pick if one is due, waits for the content
 * and then calls LoadMainMenu; that hands LoadScene to the loading curtain as a callback. The
 * button handlers and the coroutine meet in a flag: OnLanguageButton leads to isLanguageSelected,
 * which Boot waits on. The profile result sits in file statics, so the static getters need no
 * instance, and OnRunEnd clears it at engine shutdown.
 */
#include "scenes/SplashScreen.h"

#include "core/BackManager.h"
#include "core/BlackFade.h"
#include "core/ScreenCanvas.h"
#include "data/Translator.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/assets/Resources.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/SceneManager.h"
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
#include "garage/Popups.h"
#include "platform/services/AnalyticsSdk.h"
#include "scenes/LoadingAssetPacks.h"
#include "scenes/LoadingScreen.h"
#include "scenes/SceneRun.h"
#include "scenes/SplashScreenLayout.h"
#include "services/AnalyticsEvents.h"
#include "text/ArabicShaper.h"

using Brimors::GameSettings;
using Brimors::Language;
using Orvan::BackManager;
using Orvan::Common::BlackFade;

namespace {

// The shutdown hook keeps a reference to this flag and can outlive the component, so it needs
// static storage.
bool g_armed = false;
// Tells a finished load apart from the empty result that g_profileLoad starts with.
bool g_hasProfileLoad = false;
PlayerDataManager::LoadResult g_profileLoad;

}  // namespace

bool SplashScreen::IsFirstRun() { return PlayerPrefs::GetInt(kFirstRunKey, 1) == 1; }
void SplashScreen::SetIsFirstRun(bool firstRun) { PlayerPrefs::SetInt(kFirstRunKey, firstRun ? 1 : 0); }

bool SplashScreen::HasLoadedProfile() { return g_hasProfileLoad; }
PlayerDataManager::LoadResult SplashScreen::LastProfileLoad() { return g_profileLoad; }

void SplashScreen::Awake() {
    OnRunEnd(g_armed, [] {
        g_hasProfileLoad = false;
        g_profileLoad = {};
    });
    StartCoroutine(Boot());
}

// Keeps the loader once found; while there is none, each call searches the scene again, so a
// loader that appears later is still picked up.
LoadingAssetPacks* SplashScreen::ContentLoader() {
    if (!contentLoader) contentLoader = FindObjectOfType<LoadingAssetPacks>();
    return contentLoader.get();
}

Routine SplashScreen::Boot() {
    co_await WaitForEndOfFrame();
    // A profile that cannot be read does not stop the boot: the profile store logs it and starts anew.
    g_profileLoad = PlayerDataManager::LoadData();
    // Set after the result is stored, so a true flag goes with a filled result.
    g_hasProfileLoad = true;
    for (int i = 0; i < 5; ++i) co_await WaitForEndOfFrame();

    // Without a language group the question is skipped and First-Run stays as it was, so a later
    // launch can still ask.
    if (IsFirstRun() && LanguageSelection) {
        LanguageSelection->gameObject()->SetActive(true);
        LanguageSelection->SetInteractable(true);
        TweenManager::KillTarget(LanguageSelection.get());
        TweenShortcuts::AlphaTo(LanguageSelection.get(), 1.0f, Duration);
        if (ArabicBttn) ArabicBttn->onClick().AddListener([this] { OnLanguageButton(Language::Arabic); }, this);
        if (EnglishBttn) EnglishBttn->onClick().AddListener([this] { OnLanguageButton(Language::English); }, this);
        // The flag is set when the fade-out completes, not at the tap, so the boot goes on with
        // the group already hidden.
        co_await WaitUntil([this] { return isLanguageSelected; });
    }

    co_await WaitForSeconds(0.5f);
    co_await WaitForContent();
    // Returns before the scene has loaded: the two lines below run while the curtain is still at
    // work.
    LoadMainMenu();
    BackManager::SetLastBackCall(&SplashScreen::ShowQuitQuestion);
    Application::SetTargetFrameRate(60);
}

// Checks once per frame until the content is complete. A failure does not end the loop; after a
// retry that fails again, the error is shown again.
Routine SplashScreen::WaitForContent() {
    while (!LoadingAssetPacks::LoadingComplete()) {
        LoadingAssetPacks* loader = ContentLoader();
        // A failed loader stays failed from frame to frame, so the IsShowingError test keeps the
        // error from being raised again on each pass.
        if (loader && loader->HasFailed() && !LoadingScreen::IsShowingError()) {
            Ref<LoadingAssetPacks> target(loader);
            LoadingScreen::ShowLoadingError([target] {
                if (target) target->RetryLoading();
            });
        }
        co_await NextFrame();
    }
}

void SplashScreen::OnLanguageButton(Language language) {
    // The first tap wins. The fade-out takes time, and a second tap on either button must not
    // change the language or log twice.
    if (languageChosen_) return;
    languageChosen_ = true;
    SetIsFirstRun(false);
    GameSettings::SetSelectedLanguage(language);
    if (LanguageSelection) {
        CanvasGroup* group = LanguageSelection.get();
        group->SetInteractable(false);
        // A tap can come while the fade-in is still running; stopping it keeps two tweens from
        // driving the same alpha.
        TweenManager::KillTarget(group);
        Ref<SplashScreen> self(this);
        TweenShortcuts::AlphaTo(group, 0.0f, Duration).OnComplete([self] {
            if (!self) return;
            self->isLanguageSelected = true;
            if (self->LanguageSelection) self->LanguageSelection->gameObject()->SetActive(false);
        });
    } else {
        isLanguageSelected = true;
    }
    AnalyticsSdk::LogEvent(AnalyticsEvents::BtnSelectLanguageFirstOpen, AnalyticsEvents::Param::SelectedLanguage,
                           language == Language::Arabic ? "arabic" : "english");
}

void SplashScreen::LoadMainMenu() {
    // Set before the load starts, so it is in place by the time the new scene is activated.
    BlackFade::FadeOutOnSceneLoad = true;
    Ref<SplashScreen> self(this);
    LoadingScreen::ShowLoading(
        [self] {
            if (self) self->StartCoroutine(self->LoadScene(kMainMenuScene));
        },
        false);
    // Means that the move was requested; the scene itself is loaded later by the curtain's
    // callback.
    startGame = true;
}

// The name is taken by value because the coroutine suspends before using it, and a reference could
// dangle by then.
Routine SplashScreen::LoadScene(std::string sceneName) {
    co_await NextFrame();
    AsyncOperation operation = SceneManager::LoadSceneAsync(sceneName, LoadSceneMode::Single);
    if (!operation.IsValid()) co_return;  // the scene manager has said why
    // Held back before the first wait on the load, so the scene cannot take over while the curtain
    // still shows progress.
    operation.SetAllowSceneActivation(false);
    BackManager::SetCanBack(false, nullptr);
    // Progress above 0.89 counts as loaded while activation is held: 0.5 is shown as it is and
    // waits another frame, 0.9 leaves the loop and the curtain is then set to 1.
    while (operation.progress() <= 0.89f) {
        LoadingScreen::SetLoadingPercentage(operation.progress());
        co_await NextFrame();
    }
    LoadingScreen::RequestAppOpenAd();
    LoadingScreen::SetLoadingPercentage(1.0f);
    // The coroutine ends here without waiting; the callback owns a copy of the operation and
    // releases the scene.
    BlackFade::FadeIn([operation]() mutable { operation.SetAllowSceneActivation(true); }, 0.1f, Ease::InOutSine);
}

// Static and without captures, so the back key can still call it after the boot scene and its
// component are gone.
void SplashScreen::ShowQuitQuestion() {
    Popups::ShowPopup(Translator::Get("QuitGame"), Translator::Get("QuitGameQuestion"), [] { Application::Quit(); },
                      nullptr, Translator::Get("Yes"), Translator::Get("No"), 0, {});
}

// ---- prefab -------------------------------------------------------------------------------------------

namespace {

using UIBuild::Centred;
using UIBuild::Label;
using UIBuild::Stretched;

// A row of the translation table in one language, ready to show; `fallback` when the row is missing.
// The language group speaks both languages whatever the setting, so it reads the columns directly.
std::string Column(const std::string& key, Language language, const std::string& fallback) {
    if (Translator* table = Translator::Instance())
        for (const LocalizedText& row : table->WordList) {
            if (row.Key != key) continue;
            const size_t column = static_cast<size_t>(language);
            // The enum value is the column index. A row that is too short or has an empty cell
            // gives the fallback, and so does a key with no row; later rows with the same key are
            // not tried.
            if (column >= row.Value.size() || row.Value[column].empty()) break;
            return language == Language::Arabic ? ShapeArabic(row.Value[column], true, false) : row.Value[column];
        }
    return fallback;
}

// The text is a child stretched over the button's rectangle, so the label follows
// languageButtonSize.
Button* LanguageButton(const std::string& name, Transform* parent, const Vector2& pos, const SplashScreenLayout& l,
                       const Color& color, const std::string& label) {
    GameObject* go = Centred(name, parent, pos, l.languageButtonSize);
    auto* image = go->AddComponent<Image>();
    image->SetColor(color);
    auto* button = go->AddComponent<Button>();
    button->SetTargetGraphic(image);
    Text* text = Label(Stretched("Text", go->transform()), l.languageButtonFontSize, l.languageButtonTextColor,
                       TextAnchor::MiddleCenter);
    text->SetText(label);
    return button;
}

GameObject* BuildSplashScreen() {
    const SplashScreenLayout* loaded = Resources::Load<SplashScreenLayout>(SplashScreen::kLayoutAsset);
    if (!loaded)
        Debug::LogWarning(std::string("[SplashScreen] ") + SplashScreen::kLayoutAsset +
                          " NOT Found, using the built-in layout.");
    static const SplashScreenLayout fallback;
    const SplashScreenLayout& l = loaded ? *loaded : fallback;

    GameObject* root =
        Orvan::CreateScreenCanvas("SplashScreen", l.sortingOrder, l.referenceResolution, l.matchWidthOrHeight);

    auto* background = Stretched("Background", root->transform())->AddComponent<Image>();
    background->SetColor(l.backgroundColor);
    background->SetRaycastTarget(false);
    Text* logo = Label(Centred("Logo", root->transform(), Vector2(0, l.logoY), l.logoSize), l.logoFontSize, l.logoColor,
                       TextAnchor::MiddleCenter);
    logo->SetFontStyle(FontStyle::Bold);
    logo->SetText(Application::productName());

    GameObject* group =
        Centred("LanguageSelection", root->transform(), Vector2(0, l.languagePanelY), l.languagePanelSize);
    group->AddComponent<Image>()->SetColor(l.languagePanelColor);
    auto* canvasGroup = group->AddComponent<CanvasGroup>();
    // Starts transparent, and inactive further down; Boot activates the group first and then fades
    // it up from 0.
    canvasGroup->SetAlpha(0.0f);
    Text* title = Label(Centred("Title", group->transform(), Vector2(0, l.languageTitleY), l.languageTitleSize),
                        l.languageTitleFontSize, l.languageTitleColor, TextAnchor::MiddleCenter);
    // English on the first line, Arabic on the second. With no Arabic text the second line is
    // blank.
    title->SetText(Column("SelectLanguage", Language::English, "Choose your language") + "\n" +
                   Column("SelectLanguage", Language::Arabic, ""));
    // Distance of each button's centre from the middle. With the defaults (380 + 80) / 2 = 230:
    // the inner edges lie at 230 - 190 = 40 on both sides, which leaves the 80 of spacing between
    // them.
    const float half = (l.languageButtonSize.x + l.languageButtonSpacing) / 2.0f;
    // Arabic first from the right, as the market reads.
    Button* arabic = LanguageButton("ArabicBttn", group->transform(), Vector2(half, l.languageButtonsY), l,
                                    l.arabicButtonColor, Column("Arabic", Language::Arabic, "Arabic"));
    Button* english = LanguageButton("EnglishBttn", group->transform(), Vector2(-half, l.languageButtonsY), l,
                                     l.englishButtonColor, Column("English", Language::English, "English"));
    group->SetActive(false);

    // The fields are filled in after the component is added. Boot does not read them before its
    // first end-of-frame wait.
    auto* splash = root->AddComponent<SplashScreen>();
    splash->LanguageSelection = canvasGroup;
    splash->ArabicBttn = arabic;
    splash->EnglishBttn = english;
    splash->Duration = l.languageFadeDuration;
    return root;
}

}  // namespace

// Looks the name up first, so a repeated call returns the registered prefab instead of registering
// the builder twice.
Prefab* SplashScreen::RegisterPrefab() {
    if (Prefab* p = Prefab::Find(kPrefabName)) return p;
    return Prefab::Register(kPrefabName, BuildSplashScreen);
}
