#pragma once
// Colours as HTML-style hex text.
#include <string>
#include <string_view>

#include "engine/math/Color.h"

class ColorUtility {
public:
    // Eight upper-case hex digits RRGGBBAA, no '#'.
    static std::string ToHtmlStringRGBA(const Color& color);
    // Six upper-case hex digits RRGGBB, no '#'.
    static std::string ToHtmlStringRGB(const Color& color);
    // Accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA", and "RRGGBB" / "RRGGBBAA" without '#'
    // (a missing alpha is opaque; a short digit F means FF). On anything else returns false and
    // leaves color untouched.
    static bool TryParseHtmlString(std::string_view text, Color& color);
};
