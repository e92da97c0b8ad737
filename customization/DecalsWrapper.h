#pragma once
// A car's decals in layer order (index 0 is the bottom layer); also stored on its own per car.
#include <vector>

#include "customization/DecalInfo.h"
#include "engine/json/JsonUtility.h"

namespace Orvan::CarCustomization {

struct DecalsWrapper {
    std::vector<DecalInfo> DecalsList;

    BRIMOR_FIELDS(DecalsWrapper, DecalsList)
};

}  // namespace Orvan::CarCustomization
