#pragma once
// The settings panel of the garage and of the gameplay pause screen: language, volumes, quality,
// shadows and control style, plus leaving the map, resuming and resetting.
//
// The panel sits below the layers it reaches for a few actions (the analytics wrapper, the loading
// curtain, the profile, ads, the room connection, the car controls, the panel's animator and banner):
// those go through `Links` (program-wide, filled once by the client) and the per-panel hooks below;
// anything left unset is skipped. The settings events with a parameter go to the analytics SDK directly,
// so they are not dropped while the wrapper waits for the SDK to be ready.
#include <functional>
#include <string>

#include "core/VoidCallback.h"
#include "engine/audio/AudioMixer.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"  // Dropdown.h needs these three complete
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class SettingsPanel : public MonoBehaviour {
public:
    struct Links {
        // AnalyticsMan::LogEvent(name).
        std::function<void(const std::string& event)> LogEvent;
        // LoadingScreen::ShowLoading(onComplete, showAd) and SetLoadingPercentage(p).
        std::function<void(Orvan::VoidCallback onComplete, bool showAd)> ShowLoading;
        std::function<void(float percentage)> SetLoadingPercentage;
        // PlayerDataManager::SaveData().
        std::function<void()> SaveData;
        // AdsHelper::ShowInterstitial(id, showEveryNTimes, placement).
        std::function<bool(const std::string& id, int showEveryNTimes, const std::string& placement)> ShowInterstitial;
        // When in a networked room: mark the coming disconnection as the player's own and disconnect.
        std::function<void()> LeaveRoom;
        // CarControlsUI::UpdateInputStyle(), when the car controls exist in the scene.
        std::function<void()> UpdateInputStyle;
    };
    static Links& links();

    // A row of exclusive options (the garage's toggle group): Bind selects `selected` and routes later
    // choices (including a press on the selected one) to `onValueChanged`.
    struct OptionRow {
        std::function<void(int selected, std::function<void(int index)> onValueChanged)> Bind;
    };

    Ref<AudioMixer> mixer;
    OptionRow Language;  // options in Brimors::Language order
    Ref<Slider> MainSoundSlider;
    Ref<Slider> MusicSlider;
    Ref<Dropdown> Quality;
    OptionRow Shadows;           // option 0 on, option 1 off
    Ref<GameObject> ShadowsRow;  // shown only at High quality
    OptionRow CarControl;        // options in Brimors::CarControlType order
    Ref<Button> ExitButton;
    Ref<Button> ExitSettingsButton;
    Ref<Button> RestoreDefaultData;
    // The panel's own UI animator (its HideAnimation) and its banner.
    std::function<void()> HidePanel;
    Ref<GameObject> BannerAdHolder;
    std::function<void()> ShowBannerAd;

    // Raised with the new value when the player toggles shadows.
    static Event<bool>& OnShadowChange();

    void ResetToDefault();
    // Fills the dropdown with the translated quality names, selects the stored quality and binds it.
    void QualitySetting(Dropdown* dropdown);
    // Asynchronous change to `sceneName` behind the loading curtain, back key refused.
    void LoadScene(const std::string& sceneName);

    void Start() override;

private:
    Routine StartPanel();
    Routine LoadSceneRoutine(std::string sceneName);

    void OnLanguageChanged(int index);
    void OnMainVolumeChanged(float value);
    void OnMusicVolumeChanged(float value);
    void OnQualityChanged(int index);
    void OnShadowsChanged(int index);
    void OnCarControlChanged(int index);
    void BindCarControl();
    void ExitToGarage();
    void Resume();
    void ApplyQuality();
    void ShowShadowsRow(bool shown);
    static void LogEvent(const std::string& event);

    Ref<Dropdown> boundQualityDropdown;
    int qualityListener = 0;
};
