#pragma once
// The player's progress inside the profile: achievements and a cinematics flag.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"

struct AchievementProgress {
    std::string Id;
    std::int32_t Points = 0;
    std::int32_t LastClaimed = -1;  // index of the last claimed level, -1 when none

    bool operator==(const AchievementProgress&) const = default;

    BRIMOR_FIELDS(AchievementProgress, Id, Points, LastClaimed)
};

struct AchievementsProgressData {
    std::vector<AchievementProgress> Progress;

    BRIMOR_FIELDS(AchievementsProgressData, Progress)
};

struct PlayerProgress {
    bool FinishedFirstCinematics = false;  // kept, never read
    AchievementsProgressData Achievements;

    BRIMOR_FIELDS(PlayerProgress, FinishedFirstCinematics, Achievements)
};
