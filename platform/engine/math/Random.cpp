/*
 * Draws random numbers, points, rotations and colours from one xorshift128 state shared by the
 * whole process. NextUInt is the only step that advances this state: value() turns one draw into a
 * float, and the float ranges, points, rotations and colours are built on value(), while the
 * integer Range uses the raw 32 bits. Seeding goes through StateFromSeed, which spreads a seed
 * over all four state words. Because everything shares one stream, an added, removed or reordered
 * draw changes all later results after the same InitState.
 */
#include "engine/math/Random.h"

#include <chrono>
#include <cmath>

#include "engine/math/Mathf.h"

namespace {

// Steps x by a fixed odd constant and returns a scrambled copy of it. The caller's x is changed,
// so repeated calls on the same variable give a sequence; unsigned overflow simply wraps.
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Random::State StateFromSeed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    // Each 64-bit output fills two state words, low half first. Changing this order would change
    // the sequence that every seed produces.
    Random::State s{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(b),
                    static_cast<std::uint32_t>(b >> 32)};
    if (s == Random::State{}) s.s0 = 1;  // xorshift never leaves the zero state
    return s;
}

Random::State& GlobalState() {
    // Seeded on first use, so it is ready even for other static initialisers.
    static Random::State state =
        StateFromSeed(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                                 (std::chrono::steady_clock::now().time_since_epoch().count() << 17)));
    return state;
}

}  // namespace

// Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes 4294967295,
// not a 64-bit value of all ones.
void Random::InitState(int seed) { GlobalState() = StateFromSeed(static_cast<std::uint32_t>(seed)); }

Random::State Random::GetState() { return GlobalState(); }

void Random::SetState(const State& state) { GlobalState() = state == State{} ? StateFromSeed(0) : state; }

std::uint32_t Random::NextUInt() {
    State& s = GlobalState();
    // The oldest word must be mixed into t before the shift below overwrites s0.
    std::uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    // The right-hand side still reads the previous s3, which was also just copied into s2.
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

float Random::value() {
    // 23 random bits over 2^23 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() >> 9) / 8388607.0f;
}

int Random::Range(int min, int max) {
    // An empty or reversed range returns without a draw, so the shared sequence does not move.
    if (max <= min) return min;
    // Widening to 64 bits first avoids int overflow: the full range from INT_MIN to INT_MAX gives
    // a span of 4294967295.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Reject the top sliver of the 32-bit range so every result is equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
    std::uint64_t r;
    // For a span of 10 the limit is 4294967290, so the six highest values are drawn again. The
    // limit always exceeds half of the 32-bit range, so retries stay few, but one call can use
    // more than one draw.
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // Reversed bounds work too: min 5 and max 2 with a draw of 0.5 give 3.5, and the clamp below
    // swaps the bounds to match.
    const float r = min + (max - min) * value();
    // Rounding of min + span may step just past an end.
    return min <= max ? Mathf::Clamp(r, min, max) : Mathf::Clamp(r, max, min);
}

Vector2 Random::insideUnitCircle() {
    // Points are drawn in the enclosing square until one lands in the circle, about 79% of the
    // time. This keeps the density even, where a random angle and radius would crowd the centre.
    for (;;) {
        const Vector2 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    // The same rejection in a cube, where about 52% of the points are kept.
    for (;;) {
        const Vector3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        // The ball looks the same from every direction, so normalising a uniform point in it
        // favours none; corners of a cube would.
        const Vector3 p = insideUnitSphere();
        // Points too near the centre have no reliable direction.
        if (p.sqrMagnitude() > 1e-4f) return p.normalized();
    }
}

Quaternion Random::rotation() {
    const float u1 = value();
    const float a = value() * 2.0f * Mathf::PI;
    const float b = value() * 2.0f * Mathf::PI;
    // u1 splits the unit length between two pairs of components: 0.25 gives s1 = 0.866 and s2 =
    // 0.5, whose squares sum to 1. The square roots make the rotations uniform, and Normalize only
    // removes rounding error.
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return Quaternion::Normalize({s1 * std::sin(a), s1 * std::cos(a), s2 * std::sin(b), s2 * std::cos(b)});
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
    // Each channel takes its own draw even when its range is a single value, so a call always
    // advances the sequence by four.
    const float h = Mathf::Lerp(hueMin, hueMax, value());
    const float s = Mathf::Lerp(saturationMin, saturationMax, value());
    const float v = Mathf::Lerp(valueMin, valueMax, value());
    Color c = Color::HSVToRGB(h, s, v, true);
    c.a = Mathf::Lerp(alphaMin, alphaMax, value());
    return c;
}
