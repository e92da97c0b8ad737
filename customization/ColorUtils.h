#pragma once
// Colours in saved records and network data: hex text RRGGBBAA.
#include <string>
#include <string_view>

#include "engine/math/Color.h"

namespace Orvan::CarCustomization {

class ColorUtils {
public:
    // Eight upper-case hex digits RRGGBBAA without '#'; each channel clamped to 0..1 and rounded.
    static std::string ToHex(const Color& color);
    // Accepts an optional '#' and then 3, 4, 6, 7 or 8 hex digits: 8 are RRGGBBAA, 6 RRGGBB (opaque);
    // the others are the short form of their first three digits, each doubled, opaque, except that
    // exactly 4 digits take the fourth, doubled, as alpha. Anything else gives false and transparent
    // black.
    static bool HexToColor(std::string_view hex, Color& color);
};

}  // namespace Orvan::CarCustomization
