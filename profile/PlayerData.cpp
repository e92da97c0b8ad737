/*
 * Scans the owned cars for an exact, case-sensitive id match.
 */
#include "profile/PlayerData.h"

#include <algorithm>

bool PlayerData::OwnsCar(const std::string& carId) const {
    return std::any_of(Cars.CarsList.begin(), Cars.CarsList.end(), [&](const CarData& car) { return car.Id == carId; });
}
