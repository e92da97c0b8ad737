#pragma once
// Named easing functions: map normalised time t in [0, 1] to progress. Every ease returns exactly 0 at
// t <= 0 and exactly 1 at t >= 1, so a tween lands on its end value without rounding noise.
// The numeric values are stable: scene data stores eases as integers.
#include <string>

enum class Ease {
    Linear = 0,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Number of eases (the last value + 1), for tables over all of them.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Back eases overshoot by this much (about 10 %).
inline constexpr float kEaseBackOvershoot = 1.70158f;

float Evaluate(Ease ease, float t);

// "OutQuad" and so on; "Linear" for values outside the enum.
const char* EaseName(Ease ease);
// Reads a name written by EaseName; false (and `out` untouched) for an unknown name.
bool TryParseEase(const std::string& name, Ease& out);
