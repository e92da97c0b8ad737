/*
 * Converts colours between float channels, bytes and hue/saturation/value, and blends them. The
 * clamped Lerp variants limit t and pass it to the unclamped ones. Byte results are limited to
 * 0..255 before the cast, since converting an out-of-range float to an integer is undefined.
 */
#include "engine/math/Color.h"

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"

namespace {

std::uint8_t ToByte(float channel) {
    // NaN has no byte value, so it is handled before the cast.
    if (std::isnan(channel)) return 0;
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

// Bytes are interpolated as floats and truncated, like the engine.
std::uint8_t LerpByte(std::uint8_t from, std::uint8_t to, float t) {
    // The subtraction is done in int, so fading downwards works. From 10 to 20 at t = 0.25 gives
    // 12.5, stored as 12; from 100 to 200 at t = 2 gives 300, held at 255.
    const float value = Mathf::Clamp(from + (to - from) * t, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(value);
}

}  // namespace

float& Color::operator[](int index) {
    switch (index) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: throw std::out_of_range("Invalid Color index!");
    }
}

bool operator==(const Color& p, const Color& q) {
    const float dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b, da = p.a - q.a;
    // Compares squared distance, so colours less than about 1e-5 apart are equal. A NaN channel
    // makes the result false.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

float Color::maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

Color Color::LerpUnclamped(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

Color Color::Lerp(const Color& from, const Color& to, float t) { return LerpUnclamped(from, to, Mathf::Clamp01(t)); }

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    const float maxC = rgb.maxColorComponent();
    const float minC = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    const float delta = maxC - minC;
    v = maxC;
    // Greys and black have no hue, and returning here also keeps both divisors below above zero.
    if (delta <= 0.0f || maxC <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / maxC;
    float sector;  // hue in sixths of the circle
    // The largest channel picks the base sector and the other two shift it by up to one either
    // way. (0, 0.5, 1) gives 4 - 0.5 = 3.5, so h is about 0.583.
    if (maxC == rgb.r)
        sector = (rgb.g - rgb.b) / delta;
    else if (maxC == rgb.g)
        sector = 2.0f + (rgb.b - rgb.r) / delta;
    else
        sector = 4.0f + (rgb.r - rgb.g) / delta;
    h = sector / 6.0f;
    // Reds with more blue than green come out negative: (1, 0, 0.5) gives -0.083, wrapped to
    // 0.917.
    if (h < 0.0f) h += 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color out = white;
    if (s == 0.0f) {
        out.r = out.g = out.b = v;
    } else if (v == 0.0f) {
        out.r = out.g = out.b = 0.0f;
    } else {
        // Dropping whole turns lets hue repeat: 1.25 and 0.25 both give 1.5, which is sector 1
        // with f = 0.5. At full s and v that yields (0.5, 1, 0).
        const float scaled = (h - std::floor(h)) * 6.0f;
        const int sector = static_cast<int>(std::floor(scaled));
        const float f = scaled - static_cast<float>(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0: out = {v, t, p}; break;
            case 1: out = {q, v, p}; break;
            case 2: out = {p, v, t}; break;
            case 3: out = {p, q, v}; break;
            case 4: out = {t, p, v}; break;
            default: out = {v, p, q}; break;
        }
    }
    // With hdr set, a v above 1 survives in the channels.
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

// Any t is accepted; LerpByte makes each channel saturate instead of wrapping.
Color32 Color32::LerpUnclamped(const Color32& from, const Color32& to, float t) {
    return {LerpByte(from.r, to.r, t), LerpByte(from.g, to.g, t), LerpByte(from.b, to.b, t), LerpByte(from.a, to.a, t)};
}

Color32 Color32::Lerp(const Color32& from, const Color32& to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}
