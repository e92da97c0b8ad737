#pragma once
// The numbers of a vehicle model: engine, gearbox, brakes, steering, tires, suspension extras, nitrous.
// Units: newton metres, revolutions per minute, km/h for speeds, degrees for angles, seconds for times.
#include <vector>

#include "engine/json/JsonUtility.h"

enum class DriveType { RearWheels = 0, FrontWheels = 1, AllWheels = 2 };

struct VehicleParams {
    // Engine.
    float MaxEngineTorque = 420.0f;
    float MinEngineRPM = 900.0f;
    float MaxEngineRPM = 7000.0f;
    // Forward gears, first to top; the final drive follows from the top speed (see VehiclePhysics).
    std::vector<float> GearRatios{3.4f, 2.25f, 1.65f, 1.3f, 1.05f, 0.86f};
    float ReverseRatio = 3.3f;
    float ShiftTime = 0.25f;
    float UpshiftRPM = 0.9f;  // fraction of MaxEngineRPM
    float DownshiftRPM = 0.45f;
    DriveType Drive = DriveType::RearWheels;
    float MaxSpeed = 220.0f;
    float MaxReverseSpeed = 40.0f;

    // Brakes: torque per wheel at full input.
    float BrakeTorque = 3000.0f;
    float HandbrakeTorque = 5000.0f;

    // Tires: friction coefficient at the peak, while sliding (locked or past the peak), the slip angle of the
    // peak, and the share of grip left at large slip angles.
    float Grip = 1.0f;
    float SlideGrip = 0.7f;
    float PeakSlipAngle = 8.0f;
    float SlideLateralFactor = 0.8f;
    float RollingResistance = 0.015f;

    // Steering: lock at rest, lock at top speed, how fast the wheels follow the input (full locks per second).
    float MaxSteerAngle = 35.0f;
    float HighSpeedSteerAngle = 10.0f;
    float SteerSpeed = 4.0f;

    float AntiRoll = 6000.0f;  // N/m between the wheels of an axle

    // Drifting: rear slip angle and speed above which the car counts as drifting.
    float DriftAngle = 10.0f;
    float DriftMinSpeed = 20.0f;

    // Nitrous: charge units (0..100) per second.
    float NitrousDrainRate = 20.0f;
    float NitrousRefillRate = 8.0f;
    float NitrousRefillDelay = 1.0f;

    BRIMOR_FIELDS(VehicleParams, MaxEngineTorque, MinEngineRPM, MaxEngineRPM, GearRatios, ReverseRatio, ShiftTime,
                  UpshiftRPM, DownshiftRPM, Drive, MaxSpeed, MaxReverseSpeed, BrakeTorque, HandbrakeTorque, Grip,
                  SlideGrip, PeakSlipAngle, SlideLateralFactor, RollingResistance, MaxSteerAngle, HighSpeedSteerAngle,
                  SteerSpeed, AntiRoll, DriftAngle, DriftMinSpeed, NitrousDrainRate, NitrousRefillRate,
                  NitrousRefillDelay)
};
