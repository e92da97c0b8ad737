#pragma once
// The 32 object layers: names, masks and the name table. A layer is GameObject::layer(); a mask has bit
// (1 << layer) set for every layer it includes.
#include <initializer_list>
#include <string>
#include <string_view>

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}
    constexpr operator int() const { return value; }

    // -1 for a name no layer carries.
    static int NameToLayer(std::string_view layerName);
    // Empty for an unnamed layer or one out of 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    // Names a layer (the project's layer table). Layers 0..5 come named; see LayerMask.cpp for the rest.
    static void SetLayerName(int layer, const std::string& name);
    // Back to the built-in table.
    static void ResetLayerNames();
};
