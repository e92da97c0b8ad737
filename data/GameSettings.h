#pragma once
// Device settings: plain preference values outside the profile, read and written only through here.
// Booleans are stored as 1/0 and read as true only when the stored value is 1.
#include <string>

#include "engine/object/Event.h"

namespace Brimors {

enum class Language { English = 0, Arabic = 1 };
enum class GameQuality { Low = 0, Mid = 1, High = 2 };
enum class CarControlType { Buttons = 0, Gyro = 1, Steering = 2 };

// Enumeration names as they appear in preset ids and analytics ("Low", "Gyro"); a value outside the
// enumeration gives its number.
std::string ToString(GameQuality quality);
std::string ToString(CarControlType control);

class GameSettings {
public:
    static inline const std::string SelectedLanguageKey = "SelectedLanguage";
    static inline const std::string MainVolumeKey = "MainVolume";
    static inline const std::string MusicVolumeKey = "MusicVolume";
    static inline const std::string SfxVolumeKey = "SfxVolume";
    static inline const std::string QualityKey = "Quality";
    static inline const std::string ShadowsEnabledKey = "ShadowsEnabled";
    static inline const std::string ForcedLowQualityKey = "ForcedLowQuality";
    static inline const std::string CarControlTypeKey = "CarControlType";
    static inline const std::string ManualGearKey = "ManualGear";
    static inline const std::string IsDriftyKey = "IsDrifty";
    static inline const std::string QualityInitKey = "QualityInit";

    // English unless set. Writing stores the value, then raises OnLanguageChange.
    static Language SelectedLanguage();
    static void SetSelectedLanguage(Language language);
    static bool IsArabic() { return SelectedLanguage() == Language::Arabic; }

    // 0..1, 1 unless set. Writing the main volume writes "SfxVolume" with it.
    static float MainVolume();
    static void SetMainVolume(float volume);
    static float MusicVolume();
    static void SetMusicVolume(float volume);

    static GameQuality Quality();  // Mid unless set
    static void SetQuality(GameQuality quality);
    static bool ShadowsEnabled();
    static void SetShadowsEnabled(bool enabled);
    static bool ForcedLowQuality();
    static void SetForcedLowQuality(bool forced);
    static CarControlType CarController();  // Buttons unless set
    static void SetCarController(CarControlType control);
    static bool ManualGear();
    static void SetManualGear(bool manual);
    static bool IsDrifty();
    static void SetIsDrifty(bool drifty);

    // Raised after every language write. Listeners tie themselves to their object (AddListener's owner)
    // or remove themselves; all are dropped when the engine shuts down.
    static VoidEvent& OnLanguageChange();

    // Mixer decibels of a 0..1 volume: 20 log10(v), and -80 for silence (0 or below).
    static float GetMixerValueFromVolume(float value);
    static float LinearToDecibel(float linear);
    static float DecibelToLinear(float dB);
};

}  // namespace Brimors
