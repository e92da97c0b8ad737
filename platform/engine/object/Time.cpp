/*
 * Exposes the clock values in the shared engine state; the two setters clamp what they store
 * there.
 */
#include "engine/object/Time.h"

#include <algorithm>

#include "internal/EngineState.h"

using engine_detail::S;

// Inside a fixed step this reads the fixed clock, so it agrees with deltaTime().
float Time::time() { return static_cast<float>(S().inFixedStep ? S().fixedTime : S().time); }
float Time::deltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
float Time::unscaledTime() { return static_cast<float>(S().unscaledTime); }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
// The floor keeps the step above zero.
void Time::SetFixedDeltaTime(float dt) { S().fixedDeltaTime = std::max(0.0001f, dt); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = std::max(0.0f, scale); }
float Time::maximumDeltaTime() { return 1.0f / 3.0f; }
// Deterministic runs, and calls before initialisation, get the stored value instead of the steady
// clock.
double Time::realtimeSinceStartup() {
    auto& s = S();
    if (s.config.deterministic || !s.initialized) return s.realtime;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.startClock).count();
}
int Time::frameCount() { return S().frameCount; }
bool Time::inFixedTimeStep() { return S().inFixedStep; }
