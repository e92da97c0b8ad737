#pragma once
#include "engine/json/JsonUtility.h"

namespace Orvan {

struct MinMax {
    float Min = 0.0f;
    float Max = 0.0f;

    // Max wins over Min when they are crossed: a value above Max gives Max even if Min > Max.
    float ClampValue(float value) const {
        if (value > Max) return Max;
        if (value < Min) return Min;
        return value;
    }
    BRIMOR_FIELDS(MinMax, Min, Max)
};

}  // namespace Orvan
