#pragma once
// Settings shared by every vehicle (the touch controls write them).
class VehicleSettings {
public:
    // Multiplier of the device tilt when steering by tilt.
    static float gyroSensitivity();
    static void SetGyroSensitivity(float s);
    static bool useSteeringWheel();
    static void SetUseSteeringWheel(bool use);
    static bool useAccelerometer();
    static void SetUseAccelerometer(bool use);
    // Back to the defaults (sensitivity 2, both switches off).
    static void Reset();
};
