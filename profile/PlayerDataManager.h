#pragma once
// The one live player profile and its store: the encrypted JSON of PlayerData under "PPR", and each
// car's decal list in plain JSON under its catalogue id + "-decals".
//
// A stored profile that cannot be read is never lost: its text is kept under "PPR-unreadable-<n>" (n
// from 1, the first free number; the same text is kept once) before a new profile replaces it. A value
// that is not text at all (another program's number or blob) is kept the same way, as the number's text
// or the blob's bytes in Base64.
//
// The state is static and outlives engine runs within one process; ResetState forgets it. Main thread
// only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "profile/PlayerData.h"

using StatsChangedCallback = std::function<void(int coins)>;

class PlayerDataManager : public Orvan::Common::Singleton<PlayerDataManager> {
public:
    using CarCustomData = Orvan::CarCustomization::CarCustomData;

    struct LoadResult {
        bool ReadFromStorage = false;
        bool NewlyCreated = false;
        bool operator==(const LoadResult&) const = default;
    };

    static constexpr const char* ProfileKey = "PPR";
    static constexpr const char* UnreadableProfileKeyPrefix = "PPR-unreadable-";
    static constexpr const char* DecalsKeySuffix = "-decals";

    static inline std::unique_ptr<PlayerData> Data;    // null until LoadData has run
    static inline StatsChangedCallback OnStatsChange;  // after every save, with the coins; may be empty
    static inline bool IsDataLoaded = false;           // a stored profile was read

    // Reads "PPR" (true, false); without one, stores a new profile (false, true). An unreadable one (or
    // one that is not text) is logged, kept aside and replaced by a new profile (false, true).
    static LoadResult LoadData();
    // Encrypts and stores the whole of Data under "PPR", then raises OnStatsChange.
    static void SaveData();

    // The owned car's own record (its decals re-read from its "-decals" key) and true; otherwise a new
    // copy of the car's default customization and false.
    bool GetCarCustomData(const std::string& carId, std::shared_ptr<CarCustomData>& customData);
    // Makes `customData` the owned car's record (if owned), writes its decals key in every case, saves.
    void SetCarSaveData(const std::string& carId, std::shared_ptr<CarCustomData> customData);

    // The stored record, or a new {id, 0, -1} that is not stored.
    static AchievementProgress GetAchievementProgress(const std::string& achievementId);
    // These change the stored record (or append one), save, and return the stored record's values.
    static AchievementProgress IncrementAchievementPoints(const std::string& achievementId, int amount);
    static AchievementProgress IncrementAchievementLastClaimed(const std::string& achievementId);
    // Copies Points and LastClaimed into the stored record and returns it; without one, appends
    // `newProgress` as given and returns nothing.
    static std::optional<AchievementProgress> SetAchievementProgress(const std::string& achievementId,
                                                                     const AchievementProgress& newProgress);

    // The profile a first launch starts with (not stored).
    static std::unique_ptr<PlayerData> CreateNewProfile();
    static std::string DecalsKey(const std::string& carId) { return carId + DecalsKeySuffix; }
    // Forgets the profile, the flag and the callback (a new run in the same process, tests).
    static void ResetState();

private:
    static void StartNewProfile();
    static std::string KeepUnreadableProfile(const std::string& storedText);
    static AchievementProgress* FindAchievement(const std::string& achievementId);
};
