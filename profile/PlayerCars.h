#pragma once
// The cars the player owns, in purchase order, and the one selected.
#include <memory>
#include <string>
#include <vector>

#include "customization/CarCustomData.h"
#include "engine/json/JsonUtility.h"

struct CarData {
    std::string Id;  // catalogue id
    // Shared with the car that shows it, so edits in the garage reach the profile at once. Never null.
    std::shared_ptr<Orvan::CarCustomization::CarCustomData> CustomData =
        std::make_shared<Orvan::CarCustomization::CarCustomData>();

    BRIMOR_FIELDS(CarData, Id, CustomData)
};

struct PlayerCars {
    std::vector<CarData> CarsList;
    std::string SelectedCarID = "Hyundai_Sonata";

    BRIMOR_FIELDS(PlayerCars, CarsList, SelectedCarID)
};
