/*
 * Looks cars up in the catalogue asset, which each static lookup fetches through Instance. A
 * missing catalogue is handled like an unlisted car, and the lookups return copies, so a caller
 * can change its result without touching the asset.
 */
#include "data/GameCars.h"

#include <algorithm>

#include "data/NamedDataAsset.h"

namespace {
Ref<GameCars> held;
}

GameCars* GameCars::Instance() { return LoadNamedDataAsset(held, DataAssets::GameCars); }
void GameCars::SetInstance(GameCars* cars) { held = cars; }

// The pointer leads into CarList and is good only while that list stays unchanged.
const CarInfo* GameCars::Find(const std::string& carId) const {
    for (const CarInfo& car : CarList)
        if (car.Id == carId) return &car;
    return nullptr;
}

CarInfo GameCars::GetCarInfo(const std::string& carId) {
    GameCars* cars = Instance();
    const CarInfo* car = cars ? cars->Find(carId) : nullptr;
    return car ? *car : CarInfo{};
}

std::optional<CarModificationLimits> GameCars::GetCarModificationLimits(const std::string& carId) {
    GameCars* cars = Instance();
    const CarInfo* car = cars ? cars->Find(carId) : nullptr;
    if (!car) return std::nullopt;
    return car->ModificationLimits;
}

std::vector<CarInfo> GameCars::GetGarageOrder(const std::function<bool(const std::string& carId)>& isOwned) {
    GameCars* cars = Instance();
    if (!cars) return {};
    std::vector<CarInfo> ordered = cars->CarList;
    // With A, B, C, D listed and B and D owned, the result is B, D, A, C. An empty isOwned counts
    // as owning nothing, which leaves the catalogue order.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [&](const CarInfo& car) { return isOwned && isOwned(car.Id); });
    return ordered;
}
