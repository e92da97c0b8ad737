// Belongs to customization/ColorUtils.h; built here until that folder is a library.
#include "customization/ColorUtils.h"

#include <algorithm>
#include <cmath>

namespace Orvan::CarCustomization {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps the result in 0..255, which ToHex needs to index its digit table.
int ToByte(float channel) { return static_cast<int>(std::nearbyint(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::string ColorUtils::ToHex(const Color& color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(8);
    for (float channel : {color.r, color.g, color.b, color.a}) {
        const int b = ToByte(channel);
        // High four bits first: 200 gives digits[12] and digits[8], so "C8".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool ColorUtils::HexToColor(std::string_view hex, Color& color) {
    // Cleared before any check, so every false return leaves transparent black.
    color = Color(0.0f, 0.0f, 0.0f, 0.0f);
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // The accepted lengths are those of one or two groups of 3 or 4 digits.
    const std::size_t n = hex.size();
    // This check also keeps n within the eight slots of d.
    if (n != 3 && n != 4 && n != 6 && n != 7 && n != 8) return false;
    int d[8];
    for (std::size_t i = 0; i < n; ++i)
        if ((d[i] = HexDigit(hex[i])) < 0) return false;
    auto pair = [&](std::size_t i) { return (d[i] << 4) | d[i + 1]; };
    // Doubling a digit spreads 0..15 over the full byte range: F gives 15 * 16 + 15 = 255.
    auto twice = [&](std::size_t i) { return (d[i] << 4) | d[i]; };
    int r, g, b, a = 255;
    if (n == 8 || n == 6) {
        r = pair(0), g = pair(2), b = pair(4);
        if (n == 8) a = pair(6);
    } else {
        // "#F80" becomes 255, 136, 0. Seven digits also come here: the last four must be valid hex
        // but do not affect the colour.
        r = twice(0), g = twice(1), b = twice(2);
        if (n == 4) a = twice(3);
    }
    color = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return true;
}

}  // namespace Orvan::CarCustomization
