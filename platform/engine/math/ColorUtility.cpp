/*
 * Converts colours to hex text and back. Writing goes through Color32, so channels become clamped,
 * rounded bytes before each turns into two digits. Parsing picks the layout from the digit count
 * and the '#', and assigns the result only after every digit has been checked.
 */
#include "engine/math/ColorUtility.h"

#include <cstdint>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendByte(std::string& out, std::uint8_t value) {
    // High half first: 171 gives 'A' (10), then 'B' (11).
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0xF];
}

}  // namespace

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) {
    const Color32 c = color;
    std::string out;
    out.reserve(8);
    AppendByte(out, c.r);
    AppendByte(out, c.g);
    AppendByte(out, c.b);
    AppendByte(out, c.a);
    return out;
}

std::string ColorUtility::ToHtmlStringRGB(const Color& color) {
    const Color32 c = color;
    std::string out;
    out.reserve(6);
    AppendByte(out, c.r);
    AppendByte(out, c.g);
    AppendByte(out, c.b);
    return out;
}

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    const bool hashed = !text.empty() && text.front() == '#';
    const std::string_view digits = hashed ? text.substr(1) : text;
    const std::size_t n = digits.size();
    // The short forms need the '#': "#fff" is white, "fff" is rejected.
    const bool shortForm = hashed && (n == 3 || n == 4);
    if (!shortForm && n != 6 && n != 8) return false;

    // n is 3, 4, 6 or 8 from here on, so eight slots are enough.
    int values[8];
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = HexValue(digits[i]);
        if (values[i] < 0) return false;
    }
    std::uint8_t channels[4] = {0, 0, 0, 255};
    if (shortForm) {
        // Times 17 repeats the digit: A is 10, and 170 is AA.
        for (std::size_t i = 0; i < n; ++i) channels[i] = static_cast<std::uint8_t>(values[i] * 17);
    } else {
        for (std::size_t i = 0; i < n / 2; ++i)
            channels[i] = static_cast<std::uint8_t>(values[2 * i] * 16 + values[2 * i + 1]);
    }
    color = Color32(channels[0], channels[1], channels[2], channels[3]);
    return true;
}
