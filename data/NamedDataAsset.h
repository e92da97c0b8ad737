#pragma once
// Designer tables that ship as data assets under a fixed resource name. Each asset class keeps the loaded
// asset in a static handle: the first read loads it, later reads return it; when it is missing the
// asset's own error line is logged and null returned, and the next read tries again. The handle reads
// null once the engine frees its assets (shutdown), so a new engine run loads afresh.
#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/Ref.h"

// A data asset's resource name and the exact line logged when it is missing.
struct NamedDataAsset {
    const char* ResourceName;
    const char* MissingLine;
};

namespace DataAssets {
inline constexpr NamedDataAsset GameCars{"Game-Cars", "[Orvan] FETAL: GameCars object NOT Found !!!"};
inline constexpr NamedDataAsset GameResources{"GameResources", "[Orvan] FETAL: GameResources NOT Found !!!"};
inline constexpr NamedDataAsset QualitySettingsBrimor{"Quality-SettingsBrimor",
                                                      "[Orvan] FETAL ERROR: QualitySettings NOT Found !!!"};
inline constexpr NamedDataAsset Translator{"Translation", "[Orvan] FETAL: Translator object NOT Found !!!"};
inline constexpr NamedDataAsset CarDefaultCustomData{"Car-Default-Custom-Data",
                                                     "[Orvan] FETAL ERROR: CarDefaultCustomData NOT Found !!!"};
inline constexpr NamedDataAsset CarPerformanceDefaultData{
    "Car-Performance-Default-Data", "[Orvan] FETAL ERROR: CarPerformanceDefaultData NOT Found !!!"};
inline constexpr NamedDataAsset DriftingPointDefaultData{"Drifting-Points-Data",
                                                         "[Orvan] FETAL ERROR: Drifting Point Data NOT Found !!!"};
inline constexpr NamedDataAsset DailyRewardsSettings{"Daily-Rewards-Settings",
                                                     "[Orvan] FETAL: DailyRewardsSettings object NOT Found !!!"};
inline constexpr NamedDataAsset GameAchievements{"Achievements", "[Orvan] FETAL: AchievementData object NOT Found !!!"};
inline constexpr NamedDataAsset AdsSettings{"Ads-Settings", "[Orvan] FETAL: AdsSettings object NOT Found !!!"};

inline constexpr NamedDataAsset All[] = {GameCars,
                                         GameResources,
                                         QualitySettingsBrimor,
                                         Translator,
                                         CarDefaultCustomData,
                                         CarPerformanceDefaultData,
                                         DriftingPointDefaultData,
                                         DailyRewardsSettings,
                                         GameAchievements,
                                         AdsSettings};
}  // namespace DataAssets

// The read side of an asset class's Instance: `held` is the class's static handle.
template <class T>
T* LoadNamedDataAsset(Ref<T>& held, const NamedDataAsset& asset) {
    if (T* current = held.get()) return current;
    if (T* loaded = Resources::Load<T>(asset.ResourceName)) {
        held = loaded;
        return loaded;
    }
    Debug::LogError(asset.MissingLine);
    return nullptr;
}
