/*
 * Each member is one slider's limit; the initializers give the range a record has when nothing
 * else sets it, for example 300 to 400 for TyerWidth.
 */
#pragma once
// The ranges of a car's customization sliders.
#include "core/SliderLimit.h"
#include "engine/json/JsonUtility.h"

struct CarModificationLimits {
    Orvan::SliderLimit TyerWidth{false, 300.0f, 400.0f};
    Orvan::SliderLimit Suspension{false, 0.045f, 0.5f};
    Orvan::SliderLimit RimSize{true, 18.0f, 30.0f};
    Orvan::SliderLimit TyreProfile{true, 30.0f, 50.0f};
    Orvan::SliderLimit Camber{true, 0.0f, 30.0f};

    BRIMOR_FIELDS(CarModificationLimits, TyerWidth, Suspension, RimSize, TyreProfile, Camber)
};
