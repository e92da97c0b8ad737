#pragma once
// The rim designs (content/Resources/Wheels/Rims.json). Each becomes the prefab "Rims/<Name>".
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

struct RimStyle {
    std::string Name = "Rim-01";
    int Spokes = 5;
    float SpokeWidth = 0.12f;  // across, in units of the rim's 1 m diameter
    float HubRadius = 0.12f;
    float Dish = 0.04f;  // how far the spokes sit outboard of the rim's centre plane
    BRIMOR_FIELDS(RimStyle, Name, Spokes, SpokeWidth, HubRadius, Dish)
};

class RimStyles : public ScriptableObject {
public:
    std::vector<RimStyle> Rims;
    BRIMOR_FIELDS(RimStyles, Rims)
};
