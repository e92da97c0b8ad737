#pragma once
// Rotation as a unit quaternion in the engine's left-handed frame (x right, y up, z forward).
// Euler angles are degrees applied z first, then x, then y: Euler(x, y, z) = Ry * Rx * Rz.
// a * b rotates by b first, then by a; "multiplying on the right" (q = q * r) applies r in q's
// local frame. A default-constructed quaternion is all zeros (as stored records expect);
// use Quaternion::identity for no rotation.
#include "engine/math/Vector3.h"

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;

    float& operator[](int index);
    float operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // The inverse of Euler, each angle in [0, 360). At x = +-90 (gimbal lock) z is reported as 0.
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }

    // Rotation by angle degrees about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Angle in degrees [0, 360) and unit axis; the identity gives 0 about (1, 0, 0).
    void ToAngleAxis(float& angle, Vector3& axis) const;
    // Turns +z onto forward with +y as close to upwards as possible; identity for a zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    // Shortest rotation turning direction from onto direction to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static Quaternion Inverse(const Quaternion& q);
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Spherical interpolation along the shorter arc.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Unit length; identity when (nearly) zero.
    static Quaternion Normalize(const Quaternion& q);
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }
    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    // Hamilton product: the rotation b followed by the rotation a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    Quaternion& operator*=(const Quaternion& r) { return *this = *this * r; }
    // Rotates point by q (q assumed unit length).
    friend Vector3 operator*(const Quaternion& q, const Vector3& point) {
        const Vector3 u(q.x, q.y, q.z);
        const Vector3 t = 2.0f * Vector3::Cross(u, point);
        return point + q.w * t + Vector3::Cross(u, t);
    }
    // Same rotation within float noise. q and -q (the same rotation) compare unequal, as in the engine.
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - 0.000001f; }
    friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};
