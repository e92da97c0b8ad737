#pragma once
// Quality levels and the rendering options each one sets. Six levels by default ("Very Low" .. "Ultra"),
// level 3 ("High") active. Changing the level applies that level's preset; the individual options can
// then be changed on their own until the next level change.
#include <string>
#include <vector>

#include "engine/object/Event.h"

enum class ShadowQuality { Disable, HardOnly, All };

struct QualityLevel {
    std::string name;
    ShadowQuality shadows = ShadowQuality::All;
    float shadowDistance = 40.0f;
    int antiAliasing = 0;  // 0, 2, 4 or 8 samples
    int vSyncCount = 1;
    float lodBias = 1.0f;
    int pixelLightCount = 2;
    int masterTextureLimit = 0;  // 0 full size, 1 half, 2 quarter ...
};

class QualitySettings {
public:
    static std::vector<std::string> names();
    static const std::vector<QualityLevel>& levels();
    // Replaces the levels (at least one); the active level is clamped and applied.
    static void SetLevels(const std::vector<QualityLevel>& levels);

    static int GetQualityLevel();
    // Clamped to the existing levels. Raises activeQualityLevelChanged(previous, current) on a change.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static void IncreaseLevel(bool applyExpensiveChanges = false);
    static void DecreaseLevel(bool applyExpensiveChanges = false);

    static ShadowQuality shadows();
    static void SetShadows(ShadowQuality shadows);
    static float shadowDistance();
    static void SetShadowDistance(float distance);
    static int antiAliasing();
    static void SetAntiAliasing(int samples);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static float lodBias();
    static void SetLodBias(float bias);
    static int pixelLightCount();
    static void SetPixelLightCount(int count);
    static int masterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    // The share of the screen size the world is drawn at before it is scaled up (0.1 .. 1).
    static float resolutionScalingFactor();
    static void SetResolutionScalingFactor(float factor);

    static Event<int, int>& activeQualityLevelChanged();

    static void ResetToDefaults();
};
