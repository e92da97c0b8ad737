#pragma once
// The car catalogue (data asset "Game-Cars"): every car model in the order the designers entered them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/CarInfo.h"
#include "data/CarModificationLimits.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

class GameCars : public ScriptableObject {
public:
    std::vector<CarInfo> CarList;

    // Loaded on first read and kept; null (with the asset's error line) while the asset is missing.
    static GameCars* Instance();
    static void SetInstance(GameCars* cars);

    // A copy of the first car with this id (ordinal comparison), or an empty record (empty Id and Path,
    // price 0, no flags) when none is listed or the catalogue is missing.
    static CarInfo GetCarInfo(const std::string& carId);
    // The slider limits of that car, or nothing when it is not listed.
    static std::optional<CarModificationLimits> GetCarModificationLimits(const std::string& carId);
    // The garage order: the catalogue stably sorted so that owned cars come first, each group keeping the
    // catalogue order.
    static std::vector<CarInfo> GetGarageOrder(const std::function<bool(const std::string& carId)>& isOwned);

    BRIMOR_FIELDS(GameCars, CarList)

private:
    const CarInfo* Find(const std::string& carId) const;
};
