#include "data/QualityController.h"

#include "data/QualitySettingsBrimor.h"
#include "data/RunScoped.h"
#include "engine/assets/PlayerPrefs.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Screen.h"

using Brimors::GameQuality;
using Brimors::GameSettings;

namespace {

constexpr int GarageBuildIndex = 1;
constexpr int BootBuildIndex = 0;

int originalWidth = -1;
int originalHeight = -1;
bool originalArmed = false;

}  // namespace

int QualityController::OriginalResWidth() { return originalWidth; }
int QualityController::OriginalResHigh() { return originalHeight; }

void QualityController::CaptureOriginalResolution() {
    ResetAtShutdown(originalArmed, [] { originalWidth = originalHeight = -1; });
    if (originalWidth == -1) originalWidth = Screen::width();
    if (originalHeight == -1) originalHeight = Screen::height();
}

void QualityController::Awake() {
    Instancer::Awake();
    if (_instance.get() != this) return;  // a second controller in the scene goes away
    // The scene-loaded notice of this controller's own scene comes before Start: capture and make the
    // first-start choice now so that the first application already has the native size and the chosen
    // quality (a choice made later would leave the garage at the old quality on the first launch).
    CaptureOriginalResolution();
    ChooseFirstStartQuality();
    sceneLoadedListener = SceneManager::sceneLoaded().AddListener(
        [this](Scene scene, LoadSceneMode) {
            if (scene.buildIndex() != BootBuildIndex) SetQualitySettings(GameSettings::Quality());
        },
        this);
}

void QualityController::OnDestroy() {
    SceneManager::sceneLoaded().RemoveListener(sceneLoadedListener);
    Instancer::OnDestroy();
}

void QualityController::Start() { CaptureOriginalResolution(); }

void QualityController::ChooseFirstStartQuality() {
    if (PlayerPrefs::HasKey(GameSettings::QualityInitKey)) return;
    const int memory = Application::systemMemorySize();
    if (memory <= 2048)
        GameSettings::SetQuality(GameQuality::Low);
    else if (memory >= 3072)
        GameSettings::SetQuality(GameQuality::High);
    PlayerPrefs::SetInt(GameSettings::QualityInitKey, 1);
}

void QualityController::SetQualitySettings(GameQuality gameQuality) {
    const std::string name = Brimors::ToString(gameQuality);
    QualitySettingsBrimor* settings = QualitySettingsBrimor::Instance();
    if (!settings) return;  // the asset's own error line is logged
    const QualityPreset* preset = settings->GetQualitySetting(name);
    if (!preset) {
        Debug::LogError("Quality preset is null , check the ID ==> " + name +
                        " and check if quality setting contains that id");
        return;
    }
    qualityPreset = *preset;
    CaptureOriginalResolution();

    QualitySettings::SetQualityLevel(preset->qualityLevel, true);
    QualitySettings::SetShadows(GameSettings::ShadowsEnabled() ? ShadowQuality::HardOnly : ShadowQuality::Disable);

    // The active scene decides: additive sets (the garage's baked set, a map) load into a scene
    // whose own index is what counts.
    if (SceneManager::GetActiveScene().buildIndex() == GarageBuildIndex) {
        Screen::SetResolution(originalWidth, originalHeight, true);
    } else {
        Screen::SetResolution(static_cast<int>(preset->resolutionFactor * static_cast<float>(originalWidth)),
                              static_cast<int>(preset->resolutionFactor * static_cast<float>(originalHeight)), true);
    }
}
