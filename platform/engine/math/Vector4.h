/*
 * Does the same value arithmetic as Vector3 with a fourth component, w. Here w is an ordinary
 * component: it counts in lengths, dot products, scaling and equality, and nothing divides by it.
 * Operators and the static functions defined here return new vectors, while the compound
 * operators, Normalize, Set and Scale work in place. The conversions to and from the smaller
 * vectors fill or drop the trailing components.
 */
#pragma once
// 4D vector (shader parameters, matrix columns). Equality is approximate: squared distance
// below 1e-10.
#include <cmath>
#include <stdexcept>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w becomes 0 here, not 1, so code that needs another w has to pass it or set it afterwards.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // Implicit both ways, like the engine: missing components are 0, extra ones are dropped.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    // C++ applies at most one user-defined conversion in an implicit chain, so Vector2 needs its
    // own constructor here and its own operator below instead of passing through Vector3.
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    constexpr operator Vector3() const { return {x, y, z}; }
    constexpr operator Vector2() const { return {x, y}; }

    static const Vector4 zero;
    static const Vector4 one;
    static const Vector4 positiveInfinity;
    static const Vector4 negativeInfinity;

    // Indexes 0 to 3 map to x, y, z and w; anything else throws. The reference allows v[3] = 1 to
    // set w.
    float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: throw std::out_of_range("Invalid Vector4 index!");
        }
    }
    // Borrows the checked switch above and returns a copy, so the const vector is only read.
    float operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // The sum includes w: (0, 3, 0, 4) has length 5, although its first three components alone
    // have length 3.
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for vectors shorter than 1e-5.
    Vector4 normalized() const {
        const float m = magnitude();
        // Dividing by the four-component length also changes w: (0, 3, 0, 4) becomes (0, 0.6, 0,
        // 0.8). Convert to Vector3 first if only the direction in x, y and z should reach length
        // 1.
        return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : Vector4();
    }
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    // Each component of s is read just once, before the same component here is written, so
    // v.Scale(v) squares every component.
    void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    friend constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
    // d is not checked for 0; IEEE division then yields infinities, or NaN for components that
    // were 0.
    friend constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    Vector4& operator+=(const Vector4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    Vector4& operator-=(const Vector4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    Vector4& operator*=(float d) {
        x *= d;
        y *= d;
        z *= d;
        w *= d;
        return *this;
    }
    // Taking d by value keeps v /= v.w right: x, y and z are divided by w, and w itself comes last
    // and becomes 1.
    Vector4& operator/=(float d) {
        x /= d;
        y /= d;
        z /= d;
        w /= d;
        return *this;
    }
    // w takes part, so (1, 2, 3, 0) and (1, 2, 3, 1) are unequal at distance 1. A converted
    // Vector3 therefore only equals a vector whose w is nearly 0.
    friend bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static Vector4 Normalize(const Vector4& v) { return v.normalized(); }
    static Vector4 Scale(const Vector4& a, const Vector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    // Chosen per component, w included; where one operand is NaN, fmin and fmax give the other
    // one.
    static Vector4 Min(const Vector4& a, const Vector4& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z), std::fmin(a.w, b.w)};
    }
    static Vector4 Max(const Vector4& a, const Vector4& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z), std::fmax(a.w, b.w)};
    }
    // At t = 1 this computes a + (b - a), which rounding can leave slightly away from b. Values of
    // t beyond 0 to 1 extrapolate.
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    // t is limited to 0 to 1 before blending, so t = -0.5 gives a.
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static Vector4 Project(const Vector4& a, const Vector4& b);
};

// Defined after the struct because a class cannot hold constexpr members of its own type while it
// is incomplete; inline permits the definition in a header.
inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4 Vector4::positiveInfinity{HUGE_VALF, HUGE_VALF, HUGE_VALF, HUGE_VALF};
inline constexpr Vector4 Vector4::negativeInfinity{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
