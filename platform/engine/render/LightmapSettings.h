#pragma once
// Baked light maps of the loaded scenes; a renderer's lightmapIndex picks one entry.
#include <vector>

#include "engine/render/Texture2D.h"

struct LightmapData {
    Texture2D* lightmapColor = nullptr;
    Texture2D* lightmapDir = nullptr;
    Texture2D* shadowMask = nullptr;
};

enum class LightmapsMode { NonDirectional, CombinedDirectional };

class LightmapSettings {
public:
    // Entries whose textures were destroyed read with null textures.
    static std::vector<LightmapData> lightmaps();
    // An empty list removes every baked light map.
    static void SetLightmaps(const std::vector<LightmapData>& maps);
    static LightmapsMode lightmapsMode();
    static void SetLightmapsMode(LightmapsMode mode);

    static void ResetToDefaults();
};
