#pragma once
#include "engine/json/JsonUtility.h"

namespace Orvan {

// The range and stepping a slider is given.
struct SliderLimit {
    bool WholeNumbers = false;
    float Min = 0.0f;
    float Max = 1.0f;

    SliderLimit() = default;
    SliderLimit(bool wholeNumbers, float min, float max) : WholeNumbers(wholeNumbers), Min(min), Max(max) {}
    BRIMOR_FIELDS(SliderLimit, WholeNumbers, Min, Max)
};

}  // namespace Orvan
