/*
 * Maps between layer numbers and names through one table of 32 strings shared by the whole
 * process. The table is filled with the built-in names on first use, can be renamed slot by slot,
 * and can be put back as a whole. Masks are built by looking each name up and setting its bit.
 */
#include "physics/LayerMask.h"

#include <array>

namespace {

// The project's layer table. The game names its layers here so that scenes, prefabs and masks agree.
std::array<std::string, 32> BuiltInNames() {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Vehicle";
    n[9] = "Character";
    n[10] = "PropsDefault";
    n[11] = "IgnoreVehicle";
    n[12] = "Ground";
    return n;
}

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = BuiltInNames();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view layerName) {
    // Unnamed slots hold empty strings, so without this test an empty name would match slot 3.
    if (layerName.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (names[i] == layerName) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[layer];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    int mask = 0;
    for (std::string_view n : layerNames) {
        const int layer = NameToLayer(n);
        // "Water" and "UI" are layers 4 and 5, giving 16 | 32 = 48; the -1 of an unknown name must
        // not reach the shift.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

void LayerMask::SetLayerName(int layer, const std::string& name) {
    if (layer < 0 || layer >= 32) return;
    Names()[layer] = name;
}

void LayerMask::ResetLayerNames() { Names() = BuiltInNames(); }
