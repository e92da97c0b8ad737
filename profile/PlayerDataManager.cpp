/*
 * Keeps the player profile in memory as Data and stores it in PlayerPrefs as encrypted JSON.
 * LoadData comes first: it fills Data from the stored text, or starts a new profile when there is
 * none or it cannot be read, after putting the unreadable content under another key. The methods
 * that change cars or achievements edit Data and then call SaveData, which rewrites the whole
 * profile and reports the coins to the callback. Decals are stored a second time under a key per
 * car, and that copy wins when a car's data is fetched.
 */
#include "profile/PlayerDataManager.h"

#include <openssl/evp.h>

#include <exception>

#include "engine/assets/PlayerPrefs.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/Debug.h"
#include "profile/Encryption.h"

using Orvan::CarCustomization::CarCustomData;
using Orvan::CarCustomization::DecalsWrapper;

namespace {

// A new profile lists the cars in this order. CreateNewProfile leaves SelectedCarID at its
// default, which is the first id here, so that id must stay in the list for the player to own the
// selected car.
constexpr const char* kStartingCars[] = {"Hyundai_Sonata", "Toyota_Hilux_16", "Range_Rover_16"};

// Takes an exception_ptr so that a catch (...) block can get a message for exceptions of any type,
// including those not derived from std::exception.
std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Standard Base64 without line breaks.
std::string Base64(const std::string& bytes) {
    // EVP_EncodeBlock also writes a closing NUL, hence the extra byte. 5 bytes need 4 * 2 + 1 = 9,
    // and the returned count of 8 then cuts the NUL off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Profiles written before the defaults asset was read hold new blank records (no CarId, grey paint) for
// their cars: they get the car's default look, keeping what the player earned or placed on them.
bool FillBlankCarRecords(PlayerData& data) {
    bool filled = false;
    for (CarData& car : data.Cars.CarsList) {
        // A record with a CarId counts as filled and is left alone, so a second run over the same
        // profile changes nothing there.
        if (car.CustomData && !car.CustomData->CarId.empty()) continue;
        CarCustomData record = CarCustomData::GetDefaultData(car.Id);
        if (record.CarId.empty()) continue;  // no defaults for this car: nothing better to store
        if (car.CustomData) {
            const CarCustomData& blank = *car.CustomData;
            record.Decals = blank.Decals;
            record.savedMaxSpeedLevel = blank.savedMaxSpeedLevel;
            record.savedAccelerationLevel = blank.savedAccelerationLevel;
            record.savedBrakeLevel = blank.savedBrakeLevel;
            record.savedSuspensionLevel = blank.savedSuspensionLevel;
            *car.CustomData = std::move(record);  // in place: holders of the record see the filled one
        } else {
            car.CustomData = std::make_shared<CarCustomData>(std::move(record));
        }
        filled = true;
    }
    return filled;
}

}  // namespace

// The first value of the result is true when the stored profile was read, the second when a new
// one was started. In both cases Data holds a profile afterwards.
PlayerDataManager::LoadResult PlayerDataManager::LoadData() {
    if (!PlayerPrefs::HasKey(ProfileKey)) {
        StartNewProfile();
        return {false, true};
    }
    if (PlayerPrefs::GetType(ProfileKey) != PlayerPrefs::Type::String) {
        // Another program wrote something else under the key: kept aside as text like any unreadable one.
        const bool blob = PlayerPrefs::GetType(ProfileKey) == PlayerPrefs::Type::Blob;
        const std::string raw = PlayerPrefs::GetRawText(ProfileKey);
        Debug::LogError("[PlayerDataManager]: The stored player profile is not text but " +
                        (blob ? "a blob of " + std::to_string(raw.size()) + " bytes" : "the number " + raw) + ".");
        // The copy is stored as a string, so a blob's bytes are first encoded as Base64, while a
        // number is kept as its text.
        const std::string keptUnder = KeepUnreadableProfile(blob ? Base64(raw) : raw);
        Debug::LogWarning("[PlayerDataManager]: The unreadable player profile was kept under \"" + keptUnder + "\"" +
                          (blob ? " in Base64" : "") + "; a new profile was started.");
        StartNewProfile();
        return {false, true};
    }
    const std::string stored = PlayerPrefs::GetString(ProfileKey);
    try {
        // The profile is built completely before Data is replaced, so a failed decryption or parse
        // leaves Data untouched.
        auto data = std::make_unique<PlayerData>(JsonUtility::FromJson<PlayerData>(Orvan::Encryption::Decrypt(stored)));
        Data = std::move(data);
        IsDataLoaded = true;
        // Writes back only when a record was filled, so that the next launch finds complete
        // records.
        if (FillBlankCarRecords(*Data)) SaveData();
        return {true, false};
    } catch (...) {
        Debug::LogError("[PlayerDataManager]: An exception thrown while loading player profile, Exception: " +
                        Describe(std::current_exception()));
    }
    // The rest of the game needs a profile: start a new one, keeping the unreadable text where the new
    // profile cannot overwrite it.
    const std::string keptUnder = KeepUnreadableProfile(stored);
    Debug::LogWarning("[PlayerDataManager]: The unreadable player profile was kept under \"" + keptUnder +
                      "\"; a new profile was started.");
    StartNewProfile();
    return {false, true};
}

// Writes the whole profile and then calls the callback, if one is set. The callback also runs
// after a failed write, because it reports the coins held in memory. Exceptions from serialising,
// encrypting or storing are logged and do not reach the caller.
void PlayerDataManager::SaveData() {
    if (!Data) {
        Debug::LogError("[PlayerDataManager]: There is no player profile to save.");
        return;
    }
    try {
        PlayerPrefs::SetString(ProfileKey, Orvan::Encryption::Encrypt(JsonUtility::ToJson(*Data)));
    } catch (...) {
        // The stored profile stays as it was.
        Debug::LogError("[PlayerDataManager]: The player profile could not be saved, Exception: " +
                        Describe(std::current_exception()));
    }
    // A copy: the callback may replace itself.
    if (StatsChangedCallback callback = OnStatsChange) callback(Data->Stats.Coins);
}

// For an owned car, customData becomes the profile's own shared record, so the caller's edits
// change the profile, and the result is true. For other cars, or without a profile, it is a new
// default record that the profile does not know, and the result is false.
bool PlayerDataManager::GetCarCustomData(const std::string& carId, std::shared_ptr<CarCustomData>& customData) {
    if (Data) {
        for (CarData& car : Data->Cars.CarsList) {
            if (car.Id != carId) continue;
            if (!car.CustomData) car.CustomData = std::make_shared<CarCustomData>(CarCustomData::GetDefaultData(carId));
            const std::string key = DecalsKey(carId);
            if (!PlayerPrefs::HasKey(key)) {
                // No key means no decals: the list in the profile's record is emptied as well.
                car.CustomData->Decals = DecalsWrapper{};
            } else {
                try {
                    car.CustomData->Decals = JsonUtility::FromJson<DecalsWrapper>(PlayerPrefs::GetString(key));
                } catch (const std::exception& e) {
                    // The profile's own copy of the decals stays.
                    Debug::LogError("[PlayerDataManager]: The decals of " + carId +
                                    " could not be read, Exception: " + e.what());
                }
            }
            customData = car.CustomData;
            return true;
        }
    }
    customData = std::make_shared<CarCustomData>(CarCustomData::GetDefaultData(carId));
    return false;
}

// Makes the given record the profile's own for an owned car; it is shared from then on, not
// copied. For a car that is not in the list, only the decals are stored, under their key.
void PlayerDataManager::SetCarSaveData(const std::string& carId, std::shared_ptr<CarCustomData> customData) {
    if (!customData) {
        Debug::LogError("[PlayerDataManager]: No custom data given for " + carId + "; nothing was saved.");
        return;
    }
    if (Data) {
        for (CarData& car : Data->Cars.CarsList) {
            if (car.Id == carId) {
                car.CustomData = customData;
                break;
            }
        }
    }
    // GetCarCustomData replaces the record's decals with those under this key, so without this
    // write the next fetch would bring back the old ones.
    PlayerPrefs::SetString(DecalsKey(carId), JsonUtility::ToJson(customData->Decals));
    SaveData();
}

// The pointer leads into the progress vector and is valid only until that vector changes its size.
// It is null for an unknown id and without a profile.
AchievementProgress* PlayerDataManager::FindAchievement(const std::string& achievementId) {
    if (!Data) return nullptr;
    for (AchievementProgress& p : Data->Progress.Achievements.Progress)
        if (p.Id == achievementId) return &p;
    return nullptr;
}

AchievementProgress PlayerDataManager::GetAchievementProgress(const std::string& achievementId) {
    if (AchievementProgress* stored = FindAchievement(achievementId)) return *stored;
    // An unknown achievement reads as 0 points and LastClaimed -1, without being added to the
    // profile.
    return AchievementProgress{achievementId, 0, -1};
}

namespace {
void LogNoProfileForAchievements() {
    Debug::LogError("[PlayerDataManager]: There is no player profile; achievement progress was not stored.");
}
}  // namespace

// Adds to the stored points or creates the entry with `amount` as its first points. Without a
// profile the caller still gets that first value, but nothing is kept.
AchievementProgress PlayerDataManager::IncrementAchievementPoints(const std::string& achievementId, int amount) {
    if (!Data) {
        LogNoProfileForAchievements();
        return AchievementProgress{achievementId, amount, -1};
    }
    AchievementProgress* stored = FindAchievement(achievementId);
    if (stored)
        stored->Points += amount;
    else
        stored = &Data->Progress.Achievements.Progress.emplace_back(AchievementProgress{achievementId, amount, -1});
    // Copied before SaveData, because the callback run there may change the list and leave
    // `stored` dangling.
    AchievementProgress result = *stored;
    SaveData();
    return result;
}

// A missing entry is created with 0, the value that one step up from the initial -1 gives, so the
// first call returns 0 either way.
AchievementProgress PlayerDataManager::IncrementAchievementLastClaimed(const std::string& achievementId) {
    if (!Data) {
        LogNoProfileForAchievements();
        return AchievementProgress{achievementId, 0, 0};
    }
    AchievementProgress* stored = FindAchievement(achievementId);
    if (stored)
        ++stored->LastClaimed;
    else
        stored = &Data->Progress.Achievements.Progress.emplace_back(AchievementProgress{achievementId, 0, 0});
    AchievementProgress result = *stored;
    SaveData();
    return result;
}

// Returns the updated entry only if one existed; nothing comes back when the entry was added or
// there is no profile. An added entry keeps the Id inside newProgress, so that must equal
// achievementId for later lookups to find it.
std::optional<AchievementProgress> PlayerDataManager::SetAchievementProgress(const std::string& achievementId,
                                                                             const AchievementProgress& newProgress) {
    if (!Data) {
        LogNoProfileForAchievements();
        return std::nullopt;
    }
    std::optional<AchievementProgress> result;
    if (AchievementProgress* stored = FindAchievement(achievementId)) {
        stored->Points = newProgress.Points;
        stored->LastClaimed = newProgress.LastClaimed;
        result = *stored;
    } else {
        Data->Progress.Achievements.Progress.push_back(newProgress);
    }
    SaveData();
    return result;
}

// Builds the starting profile in memory only; StartNewProfile puts it into Data and stores it.
std::unique_ptr<PlayerData> PlayerDataManager::CreateNewProfile() {
    auto data = std::make_unique<PlayerData>();
    data->SelectedCharacter = Character::Vessa;
    data->CharacterCustomData.Shoes = 0;
    data->CharacterCustomData.Tops = 5;
    data->CharacterCustomData.Bottoms = 1;
    data->Profile = PlayerProfile{};
    data->Stats.Coins = 5000;
    data->Progress = PlayerProgress{};
    data->Cars.CarsList.clear();
    for (const char* id : kStartingCars) {
        CarData car;
        car.Id = id;
        // Each car gets a record of its own, so editing one starting car does not touch the
        // others.
        car.CustomData = std::make_shared<CarCustomData>(CarCustomData::GetDefaultData(id));
        data->Cars.CarsList.push_back(std::move(car));
    }
    data->Properties.PropertiesIds.clear();
    return data;
}

// Overwrites what is stored under ProfileKey, so LoadData calls KeepUnreadableProfile first.
// IsDataLoaded ends up false although Data is set: it tells a profile read from storage from a new
// one.
void PlayerDataManager::StartNewProfile() {
    Data = CreateNewProfile();
    SaveData();  // stored at once
    IsDataLoaded = false;
}

// Tries the numbers from 1 upwards and uses the first free key, so earlier copies are not
// overwritten. If key 1 holds a different text and key 2 is free, the text goes under 2. A key
// that already holds the same text is reused, so repeated failures on one profile do not pile up
// copies.
std::string PlayerDataManager::KeepUnreadableProfile(const std::string& storedText) {
    for (int n = 1;; ++n) {
        std::string key = UnreadableProfileKeyPrefix + std::to_string(n);
        if (!PlayerPrefs::HasKey(key)) {
            PlayerPrefs::SetString(key, storedText);
            return key;
        }
        if (PlayerPrefs::GetString(key) == storedText) return key;  // kept by an earlier launch
    }
}

// Clears only what is in memory. The stored profile stays, changes not yet saved are lost, and
// LoadData must run again before the profile can be used.
void PlayerDataManager::ResetState() {
    Data.reset();
    OnStatsChange = nullptr;
    IsDataLoaded = false;
}
