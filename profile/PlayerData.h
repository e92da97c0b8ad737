#pragma once
// The player profile: everything the player owns and has achieved, saved as one record.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "gameplay/CharacterCustomData.h"
#include "profile/PlayerCars.h"
#include "profile/PlayerProgress.h"

enum class Character : std::int32_t { Quorel = 0, Vessa = 1 };

struct PlayerProfile {
    std::string UserId;
    std::string DisplayName;  // the name shown in rooms, chat and score boards
    std::string Name;
    std::string Country;

    BRIMOR_FIELDS(PlayerProfile, UserId, DisplayName, Name, Country)
};

struct PlayerStats {
    std::int32_t Coins = 0;

    BRIMOR_FIELDS(PlayerStats, Coins)
};

struct OutfitsPurchaseHistoryData {
    std::vector<std::string> Tops;
    std::vector<std::string> Bottoms;
    std::vector<std::string> Shoes;

    BRIMOR_FIELDS(OutfitsPurchaseHistoryData, Tops, Bottoms, Shoes)
};

struct PlayerProperties {
    std::vector<std::string> PropertiesIds;

    BRIMOR_FIELDS(PlayerProperties, PropertiesIds)
};

class PlayerData {
public:
    bool NoMissionsAtStart = true;  // kept, never read
    PlayerProfile Profile;
    PlayerStats Stats;
    PlayerProgress Progress;
    Character SelectedCharacter = Character::Quorel;
    ::CharacterCustomData CharacterCustomData;
    OutfitsPurchaseHistoryData OutfitsPurchaseHistory{{"tarvik"}, {"tarvik"}, {"tarvik"}};
    PlayerCars Cars;
    PlayerProperties Properties;

    // Ordinal comparison of catalogue ids.
    bool OwnsCar(const std::string& carId) const;

    BRIMOR_FIELDS(PlayerData, NoMissionsAtStart, Profile, Stats, Progress, SelectedCharacter, CharacterCustomData,
                  OutfitsPurchaseHistory, Cars, Properties)
};
