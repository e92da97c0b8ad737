#pragma once
// The frame clock. Set by the engine at the start of each frame (and of each fixed step); read anywhere.
class Time {
public:
    static float time();       // scaled seconds since start
    static float deltaTime();  // scaled; fixedDeltaTime inside FixedUpdate
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);  // clamped to >= 0
    static float maximumDeltaTime();        // 1/3 s
    static double realtimeSinceStartup();   // wall clock, or the stepped clock in deterministic mode
    static int frameCount();
    static bool inFixedTimeStep();
};
