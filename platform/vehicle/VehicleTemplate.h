#pragma once
// A car template as data (content/Resources/Vehicles/<name>.json): body, mass, wheels and the model's
// numbers. VehicleBuilder turns it into a drivable car.
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/Vector3.h"
#include "engine/object/ScriptableObject.h"
#include "vehicle/VehicleParams.h"

struct WheelTemplate {
    std::string Name = "Wheel";
    // Where the suspension ray starts, in the car's local space; the wheel hangs SuspensionDistance below.
    Vector3 Position;
    float Radius = 0.34f;
    float SuspensionDistance = 0.2f;
    bool Front = true;
    // The visible wheel (CustomWheelGenerator). With RimSize 0 there is none and Radius is used; otherwise
    // the generated tire's radius is the physics radius.
    int RimSize = 0;
    int TireWidth = 225;
    int TireProfile = 40;
    std::string Rim = "Rim-01";
    BRIMOR_FIELDS(WheelTemplate, Name, Position, Radius, SuspensionDistance, Front, RimSize, TireWidth, TireProfile,
                  Rim)
};

class VehicleTemplate : public ScriptableObject {
public:
    std::string Name = "Car";
    float Mass = 1350.0f;
    float Drag = 0.0f;
    float AngularDrag = 0.05f;
    // Collision boxes in the car's local space: the body and the cabin above it.
    Vector3 BodySize{1.8f, 0.7f, 4.3f};
    Vector3 BodyCenter{0.0f, 0.65f, 0.0f};
    Vector3 CabinSize{1.5f, 0.5f, 2.2f};
    Vector3 CabinCenter{0.0f, 1.25f, -0.2f};
    Vector3 CenterOfMass{0.0f, 0.45f, 0.05f};
    float SuspensionSpring = 35000.0f;
    float SuspensionDamper = 3500.0f;
    // Front wheels first; left and right follow from the sign of x.
    std::vector<WheelTemplate> Wheels;
    VehicleParams Params;
    BRIMOR_FIELDS(VehicleTemplate, Name, Mass, Drag, AngularDrag, BodySize, BodyCenter, CabinSize, CabinCenter,
                  CenterOfMass, SuspensionSpring, SuspensionDamper, Wheels, Params)
};
