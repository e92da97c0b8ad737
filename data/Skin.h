#pragma once
// One paint skin of a car. Materials and sprites are held by resource path and loaded on use.
#include <string>
#include <vector>

#include "data/ItemPricing.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"

class Material;
class Sprite;

struct Skin {
    std::string SkinMaterial;      // resource path of the skin's material
    std::string SkinPreviewImage;  // resource path of the skin's swatch
    std::string CarPreviewImage;   // resource path of the car shown in that skin
    bool Customizable = false;
    ItemPricing Price;
    Color SkinTextureColor{1.0f, 1.0f, 1.0f, 1.0f};
    float Metallic = 0.0f;
    float Smoothness = 0.5f;
    std::vector<std::string> Packages;

    // The assets behind the paths, or null when the path names nothing.
    Material* LoadSkinMaterial() const;
    Sprite* LoadSkinPreviewImage() const;
    Sprite* LoadCarPreviewImage() const;

    BRIMOR_FIELDS(Skin, SkinMaterial, SkinPreviewImage, CarPreviewImage, Customizable, Price, SkinTextureColor,
                  Metallic, Smoothness, Packages)
};
