/*
 * Serves the quality presets from one asset in a static handle, which Instance loads on demand.
 */
#include "data/QualitySettingsBrimor.h"

#include "data/NamedDataAsset.h"

namespace {
Ref<QualitySettingsBrimor> held;
}

QualitySettingsBrimor* QualitySettingsBrimor::Instance() {
    return LoadNamedDataAsset(held, DataAssets::QualitySettingsBrimor);
}
void QualitySettingsBrimor::SetInstance(QualitySettingsBrimor* settings) { held = settings; }

// The result points into lstQualitySettings, so changing that list can leave the pointer dangling;
// copy the preset to keep it.
const QualityPreset* QualitySettingsBrimor::GetQualitySetting(const std::string& qualityId) const {
    for (const QualityPreset& preset : lstQualitySettings)
        if (preset.qualityId == qualityId) return &preset;
    return nullptr;
}
