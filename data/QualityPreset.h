#pragma once
// One graphics quality preset of the quality data asset.
#include <cstdint>
#include <string>

#include "engine/json/JsonUtility.h"

struct QualityPreset {
    std::string qualityId;          // "Low", "Mid" or "High"
    std::int32_t qualityLevel = 0;  // index of the engine's quality level
    bool hasParticles = true;
    bool hasSkidMarks = true;
    float resolutionFactor = 1.0f;  // share of the native screen size used outside the garage

    BRIMOR_FIELDS(QualityPreset, qualityId, qualityLevel, hasParticles, hasSkidMarks, resolutionFactor)
};
