// Belongs to customization/DecalInfo.h; built here until that folder is a library.
#include "customization/DecalInfo.h"

#include "customization/ColorUtils.h"

namespace Orvan::CarCustomization {

Quaternion DecalInfo::TotalRotation() const { return Rotation * Quaternion::AngleAxis(ExtraRotation, Vector3::up); }

::Color DecalInfo::Color() const {
    ::Color c;
    return ColorUtils::HexToColor(HexColor, c) ? c : ::Color::white;
}

void DecalInfo::SetColor(const ::Color& color) { HexColor = ColorUtils::ToHex(color); }

}  // namespace Orvan::CarCustomization
