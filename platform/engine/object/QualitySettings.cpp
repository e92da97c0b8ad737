/*
 * Holds one process-wide record of the quality presets, the active index and a working copy of the
 * active preset. Choosing a level copies its preset over the working copy, and the individual
 * setters change only that copy, so presets stay intact and the next level change drops the
 * tweaks. The resolution scale is stored apart from the presets and survives level changes.
 */
#include "engine/object/QualitySettings.h"

#include <algorithm>

namespace {

std::vector<QualityLevel> DefaultLevels() {
    // Values are positional and follow the field order of QualityLevel. "High", for example, has
    // shadow distance 40, 2 samples, vSync count 1, LOD bias 1, 2 pixel lights and texture limit
    // 0.
    return {
        {"Very Low", ShadowQuality::Disable, 15.0f, 0, 0, 0.3f, 0, 1},
        {"Low", ShadowQuality::Disable, 20.0f, 0, 0, 0.4f, 0, 0},
        {"Medium", ShadowQuality::HardOnly, 20.0f, 0, 1, 0.7f, 1, 0},
        {"High", ShadowQuality::All, 40.0f, 2, 1, 1.0f, 2, 0},
        {"Very High", ShadowQuality::All, 70.0f, 4, 1, 1.5f, 3, 0},
        {"Ultra", ShadowQuality::All, 150.0f, 4, 1, 2.0f, 4, 0},
    };
}

struct Data {
    std::vector<QualityLevel> levels = DefaultLevels();
    // Must match the index that fills current below, and the one in ResetToDefaults.
    int level = 3;
    QualityLevel current = DefaultLevels()[3];  // the options in force
    float scaling = 1.0f;
    Event<int, int> changed;
};

Data& D() {
    static Data d;
    return d;
}

void Apply(int index) {
    // index must already be in range, as nothing is checked here; both callers clamp it first.
    auto& d = D();
    d.current = d.levels[static_cast<size_t>(index)];
}

}  // namespace

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (auto& l : D().levels) out.push_back(l.name);
    return out;
}

const std::vector<QualityLevel>& QualitySettings::levels() { return D().levels; }

void QualitySettings::SetLevels(const std::vector<QualityLevel>& levels) {
    if (levels.empty()) return;
    auto& d = D();
    d.levels = levels;
    // Keeps the index valid for the new list: level 5 with three new levels becomes 2. No change
    // event is raised on this path.
    d.level = std::clamp(d.level, 0, static_cast<int>(levels.size()) - 1);
    Apply(d.level);
}

int QualitySettings::GetQualityLevel() { return D().level; }

void QualitySettings::SetQualityLevel(int index, bool) {
    auto& d = D();
    index = std::clamp(index, 0, static_cast<int>(d.levels.size()) - 1);
    const int previous = d.level;
    d.level = index;
    Apply(index);
    // Raised last, so listeners already read the new level and options. Choosing the active level
    // again reapplies its preset but raises nothing.
    if (previous != index) d.changed.Invoke(previous, index);
}

// Stepping past either end relies on the clamp in SetQualityLevel: with six levels, 5 + 1 comes
// back as 5.
void QualitySettings::IncreaseLevel(bool apply) { SetQualityLevel(D().level + 1, apply); }
void QualitySettings::DecreaseLevel(bool apply) { SetQualityLevel(D().level - 1, apply); }

ShadowQuality QualitySettings::shadows() { return D().current.shadows; }
void QualitySettings::SetShadows(ShadowQuality shadows) { D().current.shadows = shadows; }
float QualitySettings::shadowDistance() { return D().current.shadowDistance; }
void QualitySettings::SetShadowDistance(float distance) { D().current.shadowDistance = std::max(0.0f, distance); }
int QualitySettings::antiAliasing() { return D().current.antiAliasing; }
// For example, 6 gives 4, 1 gives 0 and 16 gives 8.
void QualitySettings::SetAntiAliasing(int samples) {
    // Only 0, 2, 4 and 8 exist; others round down to the nearest of those.
    D().current.antiAliasing = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
}
int QualitySettings::vSyncCount() { return D().current.vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { D().current.vSyncCount = std::clamp(count, 0, 4); }
float QualitySettings::lodBias() { return D().current.lodBias; }
void QualitySettings::SetLodBias(float bias) { D().current.lodBias = bias; }
int QualitySettings::pixelLightCount() { return D().current.pixelLightCount; }
void QualitySettings::SetPixelLightCount(int count) { D().current.pixelLightCount = std::max(0, count); }
int QualitySettings::masterTextureLimit() { return D().current.masterTextureLimit; }
void QualitySettings::SetMasterTextureLimit(int limit) { D().current.masterTextureLimit = std::max(0, limit); }
float QualitySettings::resolutionScalingFactor() { return D().scaling; }
void QualitySettings::SetResolutionScalingFactor(float factor) { D().scaling = std::clamp(factor, 0.1f, 1.0f); }

Event<int, int>& QualitySettings::activeQualityLevelChanged() { return D().changed; }

void QualitySettings::ResetToDefaults() {
    auto& d = D();
    d.levels = DefaultLevels();
    d.level = 3;
    d.current = d.levels[3];
    d.scaling = 1.0f;
    // Listeners are dropped without being told of the reset, so they have to subscribe again.
    d.changed.RemoveAllListeners();
}
