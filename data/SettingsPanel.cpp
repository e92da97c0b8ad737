/*
 * Loads the stored settings into the panel's controls and sends each later change three ways: into
 * GameSettings, to the system that has to act on it, and for the discrete choices to analytics.
 * Start defers the binding to a coroutine, and the handlers it binds do the rest. A handler stores
 * its value before it notifies anyone, because the mixer, quality and input-style steps that
 * follow may read GameSettings rather than take an argument. Leaving the map goes through the
 * loading hook, if set, into a second coroutine that holds the new scene back until it is nearly
 * loaded.
 */
#include "data/SettingsPanel.h"

#include "core/BackManager.h"
#include "data/GameSettings.h"
#include "data/QualityController.h"
#include "data/RunScoped.h"
#include "data/Translator.h"
#include "engine/object/Application.h"
#include "engine/object/AsyncOperation.h"
#include "engine/object/Debug.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "platform/services/AnalyticsSdk.h"

using Brimors::CarControlType;
using Brimors::GameQuality;
using Brimors::GameSettings;

// Created on the first call, so the client can fill it before any panel exists.
SettingsPanel::Links& SettingsPanel::links() {
    static Links instance;
    return instance;
}

Event<bool>& SettingsPanel::OnShadowChange() {
    static Event<bool> event;
    static bool armed = false;
    // Runs on each access because the flag is cleared at shutdown: the next run's first access
    // then registers a new hook.
    ResetAtShutdown(armed, [] { event.RemoveAllListeners(); });
    return event;
}

void SettingsPanel::LogEvent(const std::string& event) {
    if (links().LogEvent) links().LogEvent(event);
}

void SettingsPanel::Start() { StartCoroutine(StartPanel()); }

Routine SettingsPanel::StartPanel() {
    // Hooks and references filled in by other code before the frame ends are still picked up
    // below.
    co_await WaitForEndOfFrame();

    if (Language.Bind)
        Language.Bind(static_cast<int>(GameSettings::SelectedLanguage()), [this](int i) { OnLanguageChanged(i); });

    if (Slider* s = MainSoundSlider.get()) {
        // The value is set before the listener is added, so loading the stored volume does not
        // come back through OnMainVolumeChanged.
        s->SetValue(GameSettings::MainVolume());
        s->onValueChanged().AddListener([this](float v) { OnMainVolumeChanged(v); }, this);
    }
    if (Slider* s = MusicSlider.get()) {
        s->SetValue(GameSettings::MusicVolume());
        s->onValueChanged().AddListener([this](float v) { OnMusicVolumeChanged(v); }, this);
    }

    QualitySetting(Quality.get());

    if (Shadows.Bind) Shadows.Bind(GameSettings::ShadowsEnabled() ? 0 : 1, [this](int i) { OnShadowsChanged(i); });

    BindCarControl();

    if (Button* b = ExitButton.get()) b->onClick().AddListener([this] { ExitToGarage(); }, this);
    if (Button* b = ExitSettingsButton.get()) b->onClick().AddListener([this] { Resume(); }, this);
    if (Button* b = RestoreDefaultData.get()) b->onClick().AddListener([this] { ResetToDefault(); }, this);
}

// Kept apart from StartPanel because ResetToDefault calls it again to move the selection to the
// new style.
void SettingsPanel::BindCarControl() {
    if (CarControl.Bind)
        CarControl.Bind(static_cast<int>(GameSettings::CarController()), [this](int i) { OnCarControlChanged(i); });
}

void SettingsPanel::OnLanguageChanged(int index) {
    const auto language = static_cast<Brimors::Language>(index);
    // Must come before QualitySetting: Translator picks its column from the stored language, so
    // the option texts would otherwise be rebuilt in the old one.
    GameSettings::SetSelectedLanguage(language);
    QualitySetting(Quality.get());  // the option texts are set by code, not by a language selector
    // Spelled as the first-run choice spells the same parameter.
    AnalyticsSdk::LogEvent("select_language_setting", "selected_language",
                           language == Brimors::Language::Arabic ? "arabic" : "english");
}

void SettingsPanel::OnMainVolumeChanged(float value) {
    GameSettings::SetMainVolume(value);
    // The setting keeps the slider's own value; only the mixer receives the converted one.
    if (AudioMixer* m = mixer.get()) m->SetFloat("effectsVol", GameSettings::GetMixerValueFromVolume(value));
}

void SettingsPanel::OnMusicVolumeChanged(float value) {
    GameSettings::SetMusicVolume(value);
    if (AudioMixer* m = mixer.get()) m->SetFloat("musicVol", GameSettings::GetMixerValueFromVolume(value));
}

void SettingsPanel::QualitySetting(Dropdown* dropdown) {
    if (!dropdown) return;
    // This method runs again after a language change and a reset. Dropping the earlier listener
    // keeps one press from being handled twice, also when a different dropdown is passed in.
    if (Dropdown* previous = boundQualityDropdown.get()) previous->onValueChanged().RemoveListener(qualityListener);
    dropdown->ClearOptions();
    dropdown->AddOptions(
        std::vector<std::string>{Translator::Get("Low"), Translator::Get("Mid"), Translator::Get("High")});
    // Selected without notifying, so refilling the list is not taken for a player's choice by
    // other listeners on the dropdown.
    dropdown->SetValueWithoutNotify(static_cast<int>(GameSettings::Quality()));
    dropdown->RefreshShownValue();
    ShowShadowsRow(GameSettings::Quality() == GameQuality::High);
    boundQualityDropdown = dropdown;
    qualityListener = dropdown->onValueChanged().AddListener([this](int i) { OnQualityChanged(i); }, this);
}

void SettingsPanel::OnQualityChanged(int index) {
    const auto quality = static_cast<GameQuality>(index);
    GameSettings::SetQuality(quality);
    // ApplyQuality reads the quality back from GameSettings, so it has to follow SetQuality.
    ApplyQuality();
    ShowShadowsRow(quality == GameQuality::High);
    AnalyticsSdk::LogEvent("resolution_settings", "selected_resolution", Brimors::ToString(quality));
}

void SettingsPanel::ApplyQuality() {
    if (QualityController* controller = QualityController::Instance())
        controller->SetQualitySettings(GameSettings::Quality());
}

void SettingsPanel::ShowShadowsRow(bool shown) {
    if (GameObject* row = ShadowsRow.get()) row->SetActive(shown);
}

void SettingsPanel::OnShadowsChanged(int index) {
    // The row lists "on" first: index 0 gives true and index 1 gives false, the reverse of the
    // usual bool conversion.
    const bool enabled = index == 0;
    GameSettings::SetShadowsEnabled(enabled);
    if (OnShadowChange().Count() > 0) OnShadowChange().Invoke(enabled);
    const std::string shown = enabled ? "True" : "False";
    Debug::Log("Shadow is now " + shown);
    AnalyticsSdk::LogEvent("shadows", "selected_shadows_option", shown);
}

void SettingsPanel::OnCarControlChanged(int index) {
    const auto control = static_cast<CarControlType>(index);
    GameSettings::SetCarController(control);
    // The hook takes no argument, so the new style has to be stored before it is called.
    if (links().UpdateInputStyle) links().UpdateInputStyle();
    AnalyticsSdk::LogEvent("car_controls", "car_controls_option", Brimors::ToString(control));
}

void SettingsPanel::ExitToGarage() {
    // The time scale is global and would otherwise carry a pause over into the next scene.
    Time::SetTimeScale(1.0f);
    if (links().ShowInterstitial) links().ShowInterstitial("interstitial", 0, "in_game_exit_bttn");
    if (links().LeaveRoom) links().LeaveRoom();
    LogEvent("bttn_home_settings");
    if (GameObject* banner = BannerAdHolder.get()) Object::Destroy(banner);
    // The loading hook may run the callback later, when the panel could be gone; the Ref then
    // reads null and no scene change starts.
    Ref<SettingsPanel> self(this);
    auto load = [self] {
        if (SettingsPanel* panel = self.get()) panel->LoadScene("MainMenu");
    };
    if (links().ShowLoading)
        links().ShowLoading(load, true);
    else
        load();
}

void SettingsPanel::Resume() {
    if (HidePanel) HidePanel();
    Time::SetTimeScale(1.0f);
    LogEvent("bttn_resume_settings");
    if (ShowBannerAd) ShowBannerAd();
}

void SettingsPanel::ResetToDefault() {
    if (Slider* s = MainSoundSlider.get()) s->SetValue(s->minValue() / 2.0f);
    if (Slider* s = MusicSlider.get()) s->SetValue(s->minValue() / 2.0f);

    const int memory = Application::systemMemorySize();
    // Memory above 4095 gives High, above 2048 gives Mid, and the rest Low: 4096 is High, 3000 is
    // Mid and exactly 2048 is Low.
    const GameQuality quality = memory > 4095 ? GameQuality::High : memory > 2048 ? GameQuality::Mid : GameQuality::Low;
    GameSettings::SetQuality(quality);
    ApplyQuality();
    QualitySetting(Quality.get());
    // QualitySetting returns early without a dropdown, so the row is set here as well; the test
    // matches the High case above.
    ShowShadowsRow(memory > 4095);

    GameSettings::SetCarController(CarControlType::Buttons);
    if (links().UpdateInputStyle) links().UpdateInputStyle();
    BindCarControl();

    // Comes after the new settings are stored, so that a save made here can include them.
    if (links().SaveData) links().SaveData();
    LogEvent("bttn_reset_setting");
}

void SettingsPanel::LoadScene(const std::string& sceneName) { StartCoroutine(LoadSceneRoutine(sceneName)); }

// The name is taken by value because the coroutine resumes after the caller's string may be gone.
Routine SettingsPanel::LoadSceneRoutine(std::string sceneName) {
    co_await NextFrame();
    AsyncOperation load = SceneManager::LoadSceneAsync(sceneName);
    if (!load.IsValid()) co_return;  // unknown scene: logged by the scene manager, the panel stays usable
    load.SetAllowSceneActivation(false);
    // Placed after the validity check, so a failed load leaves the back key working.
    Orvan::BackManager::SetCanBack(false, nullptr);
    // Not a temporary inside the co_await: g++ 12 destroys such temporaries twice, which would drop
    // the operation's shared state from under the scene manager.
    WaitUntil loaded([state = load.State()] { return state->progress > 0.89f; });
    co_await std::move(loaded);
    if (links().SetLoadingPercentage) links().SetLoadingPercentage(1.0f);
    load.SetAllowSceneActivation(true);
}
