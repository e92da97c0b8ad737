#pragma once
// Shared resource paths and counts of the customization parts (data asset "GameResources").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

class GameResources : public ScriptableObject {
public:
    std::int32_t BrakeTexturesCount = 16;  // brake indexes run 0..count-1
    std::int32_t TireTexturesCount = 4;    // tire indexes run 0..count-1
    std::string RimResourcesPath = "Rims\\";
    std::vector<std::string> RimPaths;       // the rim index is an index into this
    std::vector<std::string> InteriorPaths;  // the interior index is an index into this

    static GameResources* Instance();
    static void SetInstance(GameResources* resources);

    BRIMOR_FIELDS(GameResources, BrakeTexturesCount, TireTexturesCount, RimResourcesPath, RimPaths, InteriorPaths)
};
