#pragma once
// One projected decal of a car: its image, its projector pose and its tint.
#include <string>

#include "customization/CameraPosition.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Orvan::CarCustomization {

class DecalInfo {
public:
    int Index = 0;               // atlas rectangle and preview image
    Vector3 ScreenOffset;        // orbit camera screen offset when last edited
    Vector3 Position;            // projector local position on the car
    Quaternion Rotation;         // from aiming, before ExtraRotation (zeros until aimed)
    float ExtraRotation = 0.0f;  // degrees about the projector's local y axis
    Vector3 Scale{1.0f, 3.0f, 1.0f};
    std::string HexColor;  // ColorUtils text
    Common::CameraPosition CameraPosition;

    // Rotation turned by ExtraRotation about local y.
    Quaternion TotalRotation() const;
    // The parsed HexColor, white when it does not parse.
    ::Color Color() const;
    void SetColor(const ::Color& color);

    BRIMOR_FIELDS(DecalInfo, Index, ScreenOffset, Position, Rotation, ExtraRotation, Scale, HexColor, CameraPosition)
};

}  // namespace Orvan::CarCustomization
