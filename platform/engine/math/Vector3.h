/*
 * Does component-wise and geometric arithmetic on three floats held by value. The binary operators
 * and the static functions defined here return a new vector, while the compound operators and the
 * void members Normalize, Set and Scale change the vector they are called on. Distance, normalized
 * and the equality operators are built on magnitude and sqrMagnitude, so a change to either of
 * those reaches them too.
 */
#pragma once
// 3D vector in the engine's left-handed frame: x right, y up, z forward. Equality is approximate:
// two vectors are equal when their squared distance is below 1e-10.
#include <cmath>
#include <stdexcept>

#include "engine/math/Vector2.h"

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    // Not explicit, so that the braced returns below, such as return {a.x + b.x, ...}, can build a
    // Vector3.
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Both directions convert implicitly, like the engine: z = 0 one way, z dropped the other.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
    constexpr operator Vector2() const { return {x, y}; }

    // Only declared here because Vector3 is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;
    static const Vector3 positiveInfinity;
    static const Vector3 negativeInfinity;

    // Returns a reference, so v[1] = 5 writes y. An index outside 0 to 2 throws instead of reading
    // past the struct.
    float& operator[](int index) {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: throw std::out_of_range("Invalid Vector3 index!");
        }
    }
    // Reuses the switch above, with its range check. The cast is only used to read, and the result
    // is a copy, so a const vector is not changed.
    float operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

    // Skips the square root, so it suits comparisons: a range check against 5 compares this with
    // 25.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Zero for vectors shorter than 1e-5.
    Vector3 normalized() const {
        const float m = magnitude();
        // For (3, 0, 4) the length is 5 and the result is (0.6, 0, 0.8). A NaN length fails the
        // comparison and also gives zero.
        return m > 1e-5f ? Vector3(x / m, y / m, z / m) : Vector3();
    }
    // normalized() finishes its result before the assignment, so all three components are divided
    // by the same length.
    void Normalize() { *this = normalized(); }
    // The arguments are copies, so v.Set(v.y, v.x, v.z) swaps x and y correctly.
    void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    void Scale(const Vector3& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }

    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
    // There is no check for d = 0: under IEEE floats the components then become infinite, or NaN
    // where they were 0.
    friend constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float d) {
        x *= d;
        y *= d;
        z *= d;
        return *this;
    }
    // d is a copy, so v /= v.x divides y and z by the old x, not by the 1 that x has just become.
    Vector3& operator/=(float d) {
        x /= d;
        y /= d;
        z /= d;
        return *this;
    }
    // The limit is a distance of 1e-5: a gap of 5e-6 squares to 2.5e-11 and is equal, 2e-5 squares
    // to 4e-10 and is not. This is not transitive, since two vectors can both equal a third and
    // still differ from each other, so it does not fit hashing or strict grouping.
    friend bool operator==(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-10f; }
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: Cross(up, forward) is right, and Cross(forward,
    // up) is left. Parallel vectors give zero.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Works per component, so the result may be neither input: (1, 5, 0) and (2, 3, 0) give (1, 3,
    // 0). fmin and fmax return the other operand when one is NaN.
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
    // t outside 0 to 1 extrapolates: from x = 2 to x = 10, t = 1.5 gives 14.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    // Clamps t first, so the result stays between a and b: t = 1.5 is treated as 1.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle signed by the side of `axis` that Cross(from, to) lies on: about up, forward -> right is +90.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
    static Vector3 Project(const Vector3& vector, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

// inline lets each source file that includes this header share one definition, and constexpr makes
// the values ready before any run-time initializer uses them.
inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::positiveInfinity{HUGE_VALF, HUGE_VALF, HUGE_VALF};
inline constexpr Vector3 Vector3::negativeInfinity{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
