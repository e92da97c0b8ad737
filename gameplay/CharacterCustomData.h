/*
 * Holds a character's look as plain indexes compared by value; a default-constructed one wears no
 * glasses, hat or mask.
 */
#pragma once
// The walking character's look: indexes into the character's item tables; -1 means none.
#include <cstdint>

#include "engine/json/JsonUtility.h"

struct CharacterCustomData {
    std::int32_t Outfit = 2;
    std::int32_t Tops = 1;
    std::int32_t Bottoms = 1;
    std::int32_t Shoes = 1;
    std::int32_t Hair = 0;
    std::int32_t Glasses = -1;
    std::int32_t Hat = -1;
    std::int32_t Mask = -1;
    std::int32_t FaceTexture = 0;
    std::int32_t HairColor = 0;
    std::int32_t SkinColor = 0;

    bool operator==(const CharacterCustomData&) const = default;

    // A new field has to be added to this list by hand, whereas the defaulted comparison picks it
    // up itself.
    BRIMOR_FIELDS(CharacterCustomData, Outfit, Tops, Bottoms, Shoes, Hair, Glasses, Hat, Mask, FaceTexture, HairColor,
                  SkinColor)
};
