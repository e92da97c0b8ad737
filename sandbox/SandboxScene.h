#pragma once
// The driving sandbox: a walled 400 m square of flat ground with a ramp, a slalom of cones (loose
// props), a block to path around, a navigation mesh, a walking character, and cars from the template
// "Vehicles/Sandbox-Car" driving laps of a 120 m circle, under a sun with shadows, seen from the chase
// camera on the first car, with a HUD of its speed. Every solid piece is drawn at its collider's size.
// Scene name "sandbox".
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

class GameObject;
class VehiclePhysics;

// Registers the scene "sandbox" with the scene manager.
void RegisterSandboxScene();

class SandboxScene {
public:
    static constexpr const char* kSceneName = "sandbox";
    static constexpr float kLoopRadius = 120.0f;
    // The loop is painted as a road this far either side of its line.
    static constexpr float kRoadHalfWidth = 7.0f;

    // Cars the scene spawns when it loads (the environment variable BRIMOR_SANDBOX_CARS, else 1).
    static void SetCarCount(int count);
    static int carCount();

    // Builds the scene's objects in the scene being built (or the active one); what the builder runs.
    static void Build();
    // Cars driving the loop, spread evenly along it.
    static std::vector<VehiclePhysics*> SpawnCars(int count);
    // The loop: a point at the given angle (degrees) and the way a car drives there.
    static Vector3 LoopPoint(float degrees);
    static Vector3 LoopHeading(float degrees);
    // The paint of the car spawned index-th: bright, and a different hue for every car.
    static Color CarPaint(int index);
};
