/*
 * Colour arithmetic works on the four floats of Color, while Color32 is a compact four-byte form
 * that converts to and from it implicitly. Going to bytes loses precision and everything outside
 * 0..1, so a round trip through Color32 is only approximate. The Color operators treat alpha like
 * the other channels and never clamp, so a sum may leave 0..1. Equality differs too: Color
 * compares with a tolerance, Color32 exactly.
 */
#pragma once
// Colours: Color holds float channels (0..1 for ordinary colours, above 1 for HDR), Color32 holds
// bytes. Converting to bytes clamps each channel to 0..1 and rounds channel * 255 (halves to even).
#include <cstdint>

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    // The default is transparent black with alpha 0, whereas the constructor below fills in alpha
    // 1 when it is left out: Color(1, 0, 0) is opaque red.
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Only declared here, because Color is still incomplete inside its own body; the inline
    // constexpr definitions follow the struct.
    static const Color white;
    static const Color black;
    static const Color clear;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color yellow;
    static const Color cyan;
    static const Color magenta;
    static const Color gray;
    static const Color grey;

    float& operator[](int index);
    // Reuses the non-const indexer so that the index mapping exists once; the channel is returned
    // as a copy, so a const Color can't be written through it.
    float operator[](int index) const { return const_cast<Color&>(*this)[index]; }

    float maxColorComponent() const;
    // Perceived brightness (0.299 r + 0.587 g + 0.114 b).
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    friend constexpr Color operator+(const Color& p, const Color& q) {
        return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
    }
    friend constexpr Color operator-(const Color& p, const Color& q) {
        return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a};
    }
    // Channel by channel, as for tinting. Alpha multiplies as well: 0.5 * 0.5 gives 0.25.
    friend constexpr Color operator*(const Color& p, const Color& q) {
        return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
    }
    friend constexpr Color operator*(const Color& p, float d) { return {p.r * d, p.g * d, p.b * d, p.a * d}; }
    friend constexpr Color operator*(float d, const Color& p) { return {p.r * d, p.g * d, p.b * d, p.a * d}; }
    // Alpha is divided too, so (p + q) / 2 of two opaque colours has alpha (1 + 1) / 2 = 1.
    friend constexpr Color operator/(const Color& p, float d) { return {p.r / d, p.g / d, p.b / d, p.a / d}; }
    // Approximate, like the vectors: squared channel distance below 1e-10.
    friend bool operator==(const Color& p, const Color& q);
    friend bool operator!=(const Color& p, const Color& q) { return !(p == q); }

    static Color Lerp(const Color& from, const Color& to, float t);
    static Color LerpUnclamped(const Color& from, const Color& to, float t);
    // Hue, saturation and value in 0..1 (hue 0 = red).
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Opaque colour; hdr false clamps the channels to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
// The engine's yellow is slightly warm, not (1, 1, 0).
inline constexpr Color Color::yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.0f};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Implicit both ways, like the engine.
    Color32(const Color& c);
    // The float divisor matters: an integer 255 would reduce every channel to 0 or 1. Byte 255
    // gives exactly 1, and 128 about 0.502.
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    friend constexpr bool operator==(const Color32& p, const Color32& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }
    friend constexpr bool operator!=(const Color32& p, const Color32& q) { return !(p == q); }

    static Color32 Lerp(const Color32& from, const Color32& to, float t);
    static Color32 LerpUnclamped(const Color32& from, const Color32& to, float t);
};
