/*
 * Provides a 2D float vector with its arithmetic, comparison and interpolation, mostly inline,
 * while angles, clamping, reflection and stepwise movement are only declared here. Lengths,
 * distances, normalising and equality all build on the same component sums. Methods called on an
 * object, such as Normalize, Set and the one-argument Scale, change it in place, whereas the
 * static functions return a new vector. The static SmoothDamp is the exception, as it also updates
 * the velocity passed to it.
 */
#pragma once
// 2D vector (UI positions, touch deltas, texture coordinates). Equality is approximate: two
// vectors are equal when their squared distance is below 1e-10.
#include <cmath>
#include <stdexcept>

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    // Only declared here, because the struct is still incomplete at this point; the constexpr
    // definitions follow after it.
    static const Vector2 zero;
    static const Vector2 one;
    static const Vector2 up;
    static const Vector2 down;
    static const Vector2 left;
    static const Vector2 right;
    static const Vector2 positiveInfinity;
    static const Vector2 negativeInfinity;

    // Returns a reference, so v[0] = 1 writes x. An index other than 0 or 1 throws.
    float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            default: throw std::out_of_range("Invalid Vector2 index!");
        }
    }
    // Casting away const lets both overloads share one switch; the value is only read and returned
    // as a copy, so the object is not modified.
    float operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Zero for vectors shorter than 1e-5.
    Vector2 normalized() const {
        const float m = magnitude();
        // The cut-off avoids dividing by zero and blowing up rounding noise into a direction, so
        // callers must expect a zero result as well as a unit one.
        return m > 1e-5f ? Vector2(x / m, y / m) : Vector2();
    }
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }
    void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
    // Component-wise, as the engine's 2D vector allows.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Divides each component separately without a check, so a zero component in b gives infinity
    // or NaN there.
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float d) {
        x *= d;
        y *= d;
        return *this;
    }
    Vector2& operator/=(float d) {
        x /= d;
        y /= d;
        return *this;
    }
    // The tolerance amounts to a distance of 1e-5 and is not transitive: x values of 0, 0.8e-5 and
    // 1.6e-5 are equal pairwise in sequence, yet the first and last differ. This makes ==
    // unsuitable for keys in a hashed or ordered container.
    friend bool operator==(const Vector2& a, const Vector2& b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 Normalize(const Vector2& v) { return v.normalized(); }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Works per component, so the result can be a corner that is neither input: (1, 5) and (3, 2)
    // give (1, 2). When one operand is NaN, fmin and fmax return the other.
    static Vector2 Min(const Vector2& a, const Vector2& b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
    static Vector2 Max(const Vector2& a, const Vector2& b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
    // t outside 0 to 1 extrapolates: from 2 to 4 with t = 1.5 gives 5.
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        // Limiting t first keeps the result between a and b.
        return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Positive when `to` is counter-clockwise from `from`.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
    // A quarter turn counter-clockwise with the length kept: (1, 0) becomes (0, 1).
    static Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // currentVelocity carries the motion from one call to the next, so the caller must keep one
    // variable per animated value and pass it back unchanged.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

inline constexpr Vector2 Vector2::zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::one{1.0f, 1.0f};
inline constexpr Vector2 Vector2::up{0.0f, 1.0f};
inline constexpr Vector2 Vector2::down{0.0f, -1.0f};
inline constexpr Vector2 Vector2::left{-1.0f, 0.0f};
inline constexpr Vector2 Vector2::right{1.0f, 0.0f};
// A running Min can start from this value and a running Max from the negative one. Infinity minus
// infinity is NaN, so test their components directly rather than with ==.
inline constexpr Vector2 Vector2::positiveInfinity{HUGE_VALF, HUGE_VALF};
inline constexpr Vector2 Vector2::negativeInfinity{-HUGE_VALF, -HUGE_VALF};
