#pragma once
// The engine's one random generator (xorshift128), shared by everything on the main thread.
// InitState makes the sequence repeatable; until then it is seeded from the clock.
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

class Random {
public:
    // The whole generator state, to save and restore around code that must not disturb it.
    struct State {
        std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    static void InitState(int seed);
    static State GetState();
    // An all-zero state (which xorshift cannot leave) is replaced by the state of seed 0.
    static void SetState(const State& state);

    // Integer in [min, max); min itself when max <= min.
    static int Range(int min, int max);
    // Float between min and max, both included.
    static float Range(float min, float max);
    // Float in [0, 1], both included.
    static float value();

    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    // Uniformly distributed rotation.
    static Quaternion rotation();
    static Quaternion rotationUniformly() { return rotation(); }

    // Opaque colour from hue, saturation and value drawn within the given ranges (all 0..1).
    static Color ColorHSV() { return ColorHSV(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f); }
    static Color ColorHSV(float hueMin, float hueMax) {
        return ColorHSV(hueMin, hueMax, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    }
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax) {
        return ColorHSV(hueMin, hueMax, saturationMin, saturationMax, 0.0f, 1.0f, 1.0f, 1.0f);
    }
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                          float valueMax) {
        return ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, 1.0f, 1.0f);
    }
    static Color ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                          float valueMax, float alphaMin, float alphaMax);

private:
    static std::uint32_t NextUInt();
};
