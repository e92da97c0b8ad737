/*
 * Stores the light maps and their mode in one static record, holding textures through Ref and
 * handing them out as raw pointers.
 */
#include "engine/render/LightmapSettings.h"

#include "engine/object/Ref.h"

namespace {

struct Entry {
    Ref<Texture2D> color, dir, mask;
};

struct Data {
    std::vector<Entry> maps;
    LightmapsMode mode = LightmapsMode::NonDirectional;
};

Data& D() {
    static Data d;
    return d;
}

}  // namespace

std::vector<LightmapData> LightmapSettings::lightmaps() {
    std::vector<LightmapData> out;
    // The result is a fresh copy; editing it changes nothing until it is passed to SetLightmaps.
    for (auto& e : D().maps) out.push_back({e.color.get(), e.dir.get(), e.mask.get()});
    return out;
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& maps) {
    auto& d = D();
    d.maps.clear();
    for (auto& m : maps) d.maps.push_back({m.lightmapColor, m.lightmapDir, m.shadowMask});
}

LightmapsMode LightmapSettings::lightmapsMode() { return D().mode; }
void LightmapSettings::SetLightmapsMode(LightmapsMode mode) { D().mode = mode; }
// Assigning a new record drops the maps and restores NonDirectional together.
void LightmapSettings::ResetToDefaults() { D() = Data(); }
