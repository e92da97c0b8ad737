#pragma once
// The quality presets (data asset "Quality-SettingsBrimor").
#include <string>
#include <vector>

#include "data/QualityPreset.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

class QualitySettingsBrimor : public ScriptableObject {
public:
    std::vector<QualityPreset> lstQualitySettings;

    static QualitySettingsBrimor* Instance();
    static void SetInstance(QualitySettingsBrimor* settings);

    // The first preset with that id (ordinal comparison), or null. Valid while the asset is.
    const QualityPreset* GetQualitySetting(const std::string& qualityId) const;

    BRIMOR_FIELDS(QualitySettingsBrimor, lstQualitySettings)
};
