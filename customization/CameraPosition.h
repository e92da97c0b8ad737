#pragma once
// A pose of the garage orbit camera, kept with a decal to return to it.
#include "engine/json/JsonUtility.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Orvan::Common {

struct CameraPosition {
    Quaternion Rotation;  // zeros until a pose is taken
    Vector3 Position;
    float Distance = 0.0f;

    BRIMOR_FIELDS(CameraPosition, Rotation, Position, Distance)
};

}  // namespace Orvan::Common
