/*
 * Implements the scalar helpers that need a guard or several steps. The angle functions build on
 * one another: Repeat wraps, DeltaAngle makes that a signed shortest turn, and LerpAngle and
 * MoveTowardsAngle add a part of it to the start angle.
 */
#include "engine/math/Mathf.h"

#include <climits>

namespace {

// Float to int without the undefined behaviour of an out-of-range cast.
int SaturateToInt(float f) {
    if (std::isnan(f)) return 0;
    // 2^31 is exact as a float while INT_MAX is not, hence >= against the power of two.
    if (f >= 2147483648.0f) return INT_MAX;
    if (f <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(f);
}

}  // namespace

float Mathf::InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// Repeat(-30, 360) is -30 + 1 * 360 = 330; Clamp catches rounding just outside the range.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    // From 350 to 10, Repeat(-340, 360) gives 20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The result is not wrapped: LerpAngle(350, 10, 0.5) is 360.
float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // A negative maxDelta never passes this test and moves away from target.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Returns target as passed: from 350 to 10 with maxDelta 30 gives 10, not 370.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and stays within 0..1 for x >= 0, so long frames don't blow up.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Capping the distance is what limits the speed.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot; arriving means standing still (also avoids 0/0 when deltaTime is 0).
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::Round(float f) {
    if (!std::isfinite(f)) return f;
    const float lower = std::floor(f);
    const float diff = f - lower;
    if (diff < 0.5f) return lower;
    if (diff > 0.5f) return lower + 1.0f;
    // A tie picks the even neighbour: 2.5 has lower 2 and stays 2, while -2.5 has lower -3 and
    // goes up to -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int Mathf::RoundToInt(float f) { return SaturateToInt(Round(f)); }
int Mathf::FloorToInt(float f) { return SaturateToInt(std::floor(f)); }
int Mathf::CeilToInt(float f) { return SaturateToInt(std::ceil(f)); }

bool Mathf::Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}
