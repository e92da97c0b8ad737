#pragma once
// The boot scene's flow: loads the player profile, asks for the language on the very first launch,
// waits for the delivered content (showing the failure and a retry on the loading curtain when it cannot
// be delivered), then opens the loading curtain and moves to the garage scene "MainMenu". It also
// installs the quit question as the back key's last action.
#include <string>

#include "data/GameSettings.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"
#include "profile/PlayerDataManager.h"

class Button;
class CanvasGroup;
class LoadingAssetPacks;
class Prefab;

class SplashScreen : public MonoBehaviour {
public:
    static constexpr const char* kPrefabName = "UI/SplashScreen";
    static constexpr const char* kLayoutAsset = "UI/SplashScreen-Layout";
    static constexpr const char* kFirstRunKey = "First-Run";
    static constexpr const char* kMainMenuScene = "MainMenu";

    // Scene data.
    Ref<CanvasGroup> LanguageSelection;  // hidden unless this is the first launch
    Ref<Button> ArabicBttn;
    Ref<Button> EnglishBttn;
    float Duration = 3.0f;                 // fade time of the language group
    float MinimumLoadTime = 5.0f;          // kept with the scene; the boot does not wait on it
    Ref<LoadingAssetPacks> contentLoader;  // the scene's content loader (found when not set)

    // "First-Run": 1 (the default) until a language was picked on the first launch.
    static bool IsFirstRun();
    static void SetIsFirstRun(bool firstRun);

    // What the boot's profile load reported in this run (nothing before it ran).
    static bool HasLoadedProfile();
    static PlayerDataManager::LoadResult LastProfileLoad();

    // Fades the curtain in and moves to "MainMenu" once it is shut.
    void LoadMainMenu();
    // Loads `sceneName` in place of this scene with activation held, showing the progress on the
    // loading curtain, and activates it behind a black fade.
    Routine LoadScene(std::string sceneName);
    // The back key's last action: asks whether to quit the game.
    static void ShowQuitQuestion();

    bool IsLanguageSelected() const { return isLanguageSelected; }
    bool HasStartedGame() const { return startGame; }

    // Registers the prefab kPrefabName (idempotent); its builder reads kLayoutAsset.
    static Prefab* RegisterPrefab();

    void Awake() override;

private:
    Routine Boot();
    Routine WaitForContent();
    void OnLanguageButton(Brimors::Language language);
    LoadingAssetPacks* ContentLoader();

    bool isLanguageSelected = false;
    bool startGame = false;
    bool languageChosen_ = false;
};
