#pragma once
// The catalogue record of one car model.
#include <cstdint>
#include <string>
#include <vector>

#include "data/CarModificationLimits.h"
#include "data/Skin.h"
#include "engine/json/JsonUtility.h"

class Sprite;

struct CarInfo {
    std::string Id;    // the car's key everywhere: profile, preference keys, analytics
    std::string Path;  // resource path of the car's template
    bool HasDiscount = false;
    float DiscountPercentage = 0.0f;
    float DiscountPrice = 0.0f;
    std::vector<Skin> Skins;
    std::string PreviewImage;  // resource path of the garage thumbnail
    bool IsPremium = false;
    std::int32_t Price = 0;
    CarModificationLimits ModificationLimits;

    // Rewarded ads that buy the car instead of coins.
    std::int32_t AdsPrice() const { return Price / 1250; }
    Sprite* LoadPreviewImage() const;

    BRIMOR_FIELDS(CarInfo, Id, Path, HasDiscount, DiscountPercentage, DiscountPrice, Skins, PreviewImage, IsPremium,
                  Price, ModificationLimits)
};
