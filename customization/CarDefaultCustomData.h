#pragma once
// The default customization of every car (data asset "Car-Default-Custom-Data"): one record and slider
// limits per car, and the racing presets of the AI cars.
#include <optional>
#include <string>
#include <vector>

#include "customization/CarCustomData.h"
#include "data/CarModificationLimits.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/ScriptableObject.h"

namespace Orvan::CarCustomization {

struct DefaultCustomData {
    std::string CarUnifiedId;
    CarCustomData Data;
    CarModificationLimits ModificationLimits;

    BRIMOR_FIELDS(DefaultCustomData, CarUnifiedId, Data, ModificationLimits)
};

class CarDefaultCustomData : public ScriptableObject {
public:
    std::vector<DefaultCustomData> DefaultData;
    std::vector<CarCustomData> RacingCarsData;  // matched by CarId

    // Loaded on first read and kept; null (with the asset's error line) while the asset is missing.
    static CarDefaultCustomData* Instance();
    static void SetInstance(CarDefaultCustomData* data);
    // Makes CarCustomData::GetDefaultData read this asset. Called once where the persistent services start.
    static void Install();

    // A copy of the car's default record, or a new default record when the car has no entry.
    static CarCustomData GetCustomData(const std::string& carId);
    // The car's slider limits, or nothing when it has no entry.
    static std::optional<CarModificationLimits> GetCarModificationLimits(const std::string& carId);
    // A copy of the car's racing preset, or its default record.
    static CarCustomData GetRaceCarCustomData(const std::string& carId);

    BRIMOR_FIELDS(CarDefaultCustomData, DefaultData, RacingCarsData)

private:
    const DefaultCustomData* Find(const std::string& carId) const;
};

}  // namespace Orvan::CarCustomization
