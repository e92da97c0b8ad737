#pragma once
// Builds drivable cars from templates: a root on the "Vehicle" layer tagged "Car" with a Rigidbody, the
// body and cabin boxes, one VehicleWheel per template wheel under "Wheels", and a VehiclePhysics.
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class GameObject;
class Transform;
class VehicleTemplate;

class VehicleBuilder {
public:
    // The template "Vehicles/<name>" from the built-in resources, or null (with an error line).
    static VehicleTemplate* LoadTemplate(const std::string& name);
    // A car from the template, named after it unless a name is given.
    static GameObject* Build(const VehicleTemplate& t, const std::string& name = "", Transform* parent = nullptr);
    // LoadTemplate + Build, placed at the pose; null when the template is missing.
    static GameObject* Spawn(const std::string& templateName, const Vector3& position,
                             const Quaternion& rotation = Quaternion::identity);
};
