/*
 * Looks up a car's default record, slider limits or racing preset by car id in one shared asset
 * held for the whole program. Each getter obtains the asset through Instance, searches its lists
 * in order and returns a value, not a pointer into the asset. An absent asset and an unlisted car
 * end in the same fallback.
 */
#include "customization/CarDefaultCustomData.h"

#include "data/NamedDataAsset.h"

namespace Orvan::CarCustomization {

namespace {
Ref<CarDefaultCustomData> held;
}

CarDefaultCustomData* CarDefaultCustomData::Instance() {
    return LoadNamedDataAsset(held, DataAssets::CarDefaultCustomData);
}
void CarDefaultCustomData::SetInstance(CarDefaultCustomData* data) { held = data; }

// Hands over the function itself, so the lookup runs at each later call, not here.
void CarDefaultCustomData::Install() { CarCustomData::SetDefaultDataSource(&CarDefaultCustomData::GetCustomData); }

// The first match wins on duplicate ids. The pointer aims into DefaultData and is valid only while
// that vector is unchanged.
const DefaultCustomData* CarDefaultCustomData::Find(const std::string& carId) const {
    for (const DefaultCustomData& entry : DefaultData)
        if (entry.CarUnifiedId == carId) return &entry;
    return nullptr;
}

CarCustomData CarDefaultCustomData::GetCustomData(const std::string& carId) {
    CarDefaultCustomData* defaults = Instance();
    const DefaultCustomData* entry = defaults ? defaults->Find(carId) : nullptr;
    return entry ? CarCustomData::Copy(entry->Data) : CarCustomData{};
}

std::optional<CarModificationLimits> CarDefaultCustomData::GetCarModificationLimits(const std::string& carId) {
    CarDefaultCustomData* defaults = Instance();
    const DefaultCustomData* entry = defaults ? defaults->Find(carId) : nullptr;
    if (!entry) return std::nullopt;
    return entry->ModificationLimits;
}

CarCustomData CarDefaultCustomData::GetRaceCarCustomData(const std::string& carId) {
    if (CarDefaultCustomData* defaults = Instance())
        for (const CarCustomData& record : defaults->RacingCarsData)
            if (record.CarId == carId) return CarCustomData::Copy(record);
    return GetCustomData(carId);
}

}  // namespace Orvan::CarCustomization
