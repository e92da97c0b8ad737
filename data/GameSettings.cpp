/*
 * Reads and writes each setting straight through PlayerPrefs with no copy kept here, so a getter
 * sees the last value written. Enumerations are stored as their integer values, and the default is
 * supplied at the read, not written back. Only the language setter raises an event; code that
 * changes another setting has to apply the effect itself. Volumes are stored as linear values and
 * converted to decibels by the functions at the end.
 */
#include "data/GameSettings.h"

#include <cmath>

#include "data/RunScoped.h"
#include "engine/assets/PlayerPrefs.h"

namespace Brimors {

namespace {

// An unset key reads as 0, so each switch built on this is off until something turns it on.
bool GetBool(const std::string& key) { return PlayerPrefs::GetInt(key, 0) == 1; }
void SetBool(const std::string& key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

}  // namespace

std::string ToString(GameQuality quality) {
    switch (quality) {
        case GameQuality::Low: return "Low";
        case GameQuality::Mid: return "Mid";
        case GameQuality::High: return "High";
    }
    // Reached only by a number outside the enumeration: 7 gives "7".
    return std::to_string(static_cast<int>(quality));
}

std::string ToString(CarControlType control) {
    switch (control) {
        case CarControlType::Buttons: return "Buttons";
        case CarControlType::Gyro: return "Gyro";
        case CarControlType::Steering: return "Steering";
    }
    return std::to_string(static_cast<int>(control));
}

Language GameSettings::SelectedLanguage() {
    return static_cast<Language>(PlayerPrefs::GetInt(SelectedLanguageKey, static_cast<int>(Language::English)));
}

void GameSettings::SetSelectedLanguage(Language language) {
    // Store first, then raise: listeners read the language back through SelectedLanguage and would
    // otherwise redraw in the old one.
    PlayerPrefs::SetInt(SelectedLanguageKey, static_cast<int>(language));
    OnLanguageChange().Invoke();
}

float GameSettings::MainVolume() { return PlayerPrefs::GetFloat(MainVolumeKey, 1.0f); }

void GameSettings::SetMainVolume(float volume) {
    PlayerPrefs::SetFloat(MainVolumeKey, volume);
    // The effects volume has no accessor of its own here, so its key mirrors the main volume.
    PlayerPrefs::SetFloat(SfxVolumeKey, volume);
}

float GameSettings::MusicVolume() { return PlayerPrefs::GetFloat(MusicVolumeKey, 1.0f); }
void GameSettings::SetMusicVolume(float volume) { PlayerPrefs::SetFloat(MusicVolumeKey, volume); }

GameQuality GameSettings::Quality() {
    return static_cast<GameQuality>(PlayerPrefs::GetInt(QualityKey, static_cast<int>(GameQuality::Mid)));
}
void GameSettings::SetQuality(GameQuality quality) { PlayerPrefs::SetInt(QualityKey, static_cast<int>(quality)); }

bool GameSettings::ShadowsEnabled() { return GetBool(ShadowsEnabledKey); }
void GameSettings::SetShadowsEnabled(bool enabled) { SetBool(ShadowsEnabledKey, enabled); }
bool GameSettings::ForcedLowQuality() { return GetBool(ForcedLowQualityKey); }
void GameSettings::SetForcedLowQuality(bool forced) { SetBool(ForcedLowQualityKey, forced); }

CarControlType GameSettings::CarController() {
    return static_cast<CarControlType>(
        PlayerPrefs::GetInt(CarControlTypeKey, static_cast<int>(CarControlType::Buttons)));
}
void GameSettings::SetCarController(CarControlType control) {
    PlayerPrefs::SetInt(CarControlTypeKey, static_cast<int>(control));
}

bool GameSettings::ManualGear() { return GetBool(ManualGearKey); }
void GameSettings::SetManualGear(bool manual) { SetBool(ManualGearKey, manual); }
bool GameSettings::IsDrifty() { return GetBool(IsDriftyKey); }
void GameSettings::SetIsDrifty(bool drifty) { SetBool(IsDriftyKey, drifty); }

VoidEvent& GameSettings::OnLanguageChange() {
    static VoidEvent event;
    static bool armed = false;
    // The event is static and outlives the engine's objects, so its listeners are dropped at
    // shutdown and cannot carry over into a later run. The lambda needs no capture for the same
    // reason.
    ResetAtShutdown(armed, [] { event.RemoveAllListeners(); });
    return event;
}

float GameSettings::GetMixerValueFromVolume(float value) { return LinearToDecibel(value); }

// For example, 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB. The negated comparison also
// sends NaN to the floor, which a plain "linear <= 0" test would let through.
float GameSettings::LinearToDecibel(float linear) {
    // log10 of 0 is -inf and of a negative value NaN; the mixer's floor stands for both.
    if (!(linear > 0.0f)) return -80.0f;
    return 20.0f * std::log10(linear);
}

// Undoes LinearToDecibel for positive volumes: -20 dB gives 0.1. Silence does not come back as 0,
// since -80 dB gives 0.0001.
float GameSettings::DecibelToLinear(float dB) { return std::pow(10.0f, dB / 20.0f); }

}  // namespace Brimors
