#pragma once
// The price record inside designer data (a skin's price, a shop item's price).
#include <cstdint>
#include <string>

#include "engine/json/JsonUtility.h"

struct ItemPricing {
    std::string ItemId = "NULL";
    bool HasDiscount = false;
    float DiscountPercentage = 0.0f;
    std::int32_t DiscountPrice = 0;
    bool IsPremium = false;
    std::int32_t Price = -1;
    std::int32_t DefaultAmount = 0;

    BRIMOR_FIELDS(ItemPricing, ItemId, HasDiscount, DiscountPercentage, DiscountPrice, IsPremium, Price, DefaultAmount)
};
