/*
 * Builds rotations from angles, axes and directions, reads them back, and blends between them. A
 * quaternion and its negation describe the same rotation, so Angle and the interpolations look at
 * the sign of the dot product to take the shorter way. Near-zero lengths are caught before
 * divisions, usually by falling back to identity. LookRotation goes through FromBasis, or through
 * FromToRotation when up gives no roll, and RotateTowards combines Angle with SlerpUnclamped.
 */
#include "engine/math/Quaternion.h"

#include <cmath>
#include <numbers>

#include "engine/math/Mathf.h"

namespace {

// Wraps degrees into [0, 360); float rounding of a tiny negative angle + 360 can give 360 itself.
float WrapDegrees(double degrees) {
    // fmod keeps the sign and leaves less than a full turn, so one addition is enough: -390
    // becomes -30, then 330.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    if (result >= 360.0f || result == 0.0f) result = 0.0f;  // also turns -0 into 0
    return result;
}

// Quaternion of the orthonormal basis with columns right, up, forward.
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
    // m[row][col] with the columns r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Four times the squared w is trace + 1, and the diagonal gives the other components likewise.
    // Each branch divides by four times a component that is at least about 0.5, which avoids
    // dividing by nearly zero. For a half turn about x the trace is -1, so the second branch runs
    // with s = 4 and x = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

}  // namespace

float& Quaternion::operator[](int index) {
    switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        case 3: return w;
        default: throw std::out_of_range("Invalid Quaternion index!");
    }
}

// The rotation about z acts first, then x, then y. Euler(0, 90, 0) gives about (0, 0.707, 0,
// 0.707).
Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    // Closed form of AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    const float hx = ex * Mathf::Deg2Rad * 0.5f;
    const float hy = ey * Mathf::Deg2Rad * 0.5f;
    const float hz = ez * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::eulerAngles() const {
    // Rotation matrix entries of Ry * Rx * Rz: m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
    const double qx = x, qy = y, qz = z, qw = w;
    const double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (n < 1e-20) return {};
    const double s = 2.0 / n;
    const double m00 = 1.0 - s * (qy * qy + qz * qz);
    const double m02 = s * (qx * qz + qw * qy);
    const double m10 = s * (qx * qy + qw * qz);
    const double m11 = 1.0 - s * (qx * qx + qz * qz);
    const double m12 = s * (qy * qz - qw * qx);
    const double m20 = s * (qx * qz - qw * qy);
    const double m22 = 1.0 - s * (qx * qx + qy * qy);
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    const double sinX = std::fmax(-1.0, std::fmin(1.0, -m12));
    double ax, ay, az;
    // The four entries used for y and z all carry the factor cos x, so close to 90 degrees atan2
    // would see little but rounding noise.
    if (std::fabs(sinX) < 0.9999995) {
        // asin covers only -90..90, so angles may come back in another, equivalent form:
        // Euler(120, 0, 0) reads back as about (60, 180, 180).
        ax = std::asin(sinX);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: y and z turn about the same axis; put it all into y.
        ax = sinX > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
        // With z taken as 0, column 0 is (cos y, 0, -sin y).
        ay = std::atan2(-m20, m00);
        az = 0.0;
    }
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    return {WrapDegrees(ax * toDegrees), WrapDegrees(ay * toDegrees), WrapDegrees(az * toDegrees)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const float length = axis.magnitude();
    if (length < 1e-6f) return identity;
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    // Dividing by the length here normalises the axis, so callers may pass one of any length from
    // 1e-6 up.
    const float s = std::sin(half) / length;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = Normalize(*this);
    const float sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (sinHalf < 1e-6f) {
        angle = 0.0f;
        axis = Vector3::right;
        return;
    }
    // atan2 stays accurate for small angles, where acos of a w near 1 would not. A negative w
    // gives an angle above 180 rather than a flipped axis.
    angle = WrapDegrees(2.0 * std::atan2(static_cast<double>(sinHalf), static_cast<double>(q.w)) * 180.0 /
                        std::numbers::pi);
    axis = Vector3(q.x, q.y, q.z) / sinHalf;
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity;
    // Up cross forward gives right, matching y cross z = x; the reverse order would mirror the
    // basis.
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward (or zero): no roll reference, take the shortest turn from +z.
        return FromToRotation(Vector3::forward, f);
    }
    r.Normalize();
    // Recomputed because upwards need not be perpendicular to forward. f and r are perpendicular
    // unit vectors, so u needs no normalising.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity;
    const float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to from.
        Vector3 axis = Vector3::Cross(a, Vector3::right);
        // When from lies along x, the cross product with right vanishes, so up supplies the
        // perpendicular axis.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::up);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin t and 1 + d is 1 + cos t, in the ratio of sin(t/2) to
    // cos(t/2), so normalising yields the half-angle quaternion without trigonometry. Both shrink
    // to zero for opposite directions, hence the branch above.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n == 0.0f) return q;
    // Dividing by the squared length makes this a true inverse for non-unit input as well; for
    // unit length it is just the conjugate.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // The cut-off treats rotations less than about 0.16 degrees apart as equal.
    return d > 1.0f - 0.000001f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float m = std::sqrt(Dot(q, q));
    if (m < 1e-6f) return identity;
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flipping b when the dot product is negative blends along the shorter arc. At t = 1 the
    // result may then be -b, which is the same rotation.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float u = 1.0f - t;
    const float v = t * sign;
    return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float d = Dot(a, b);
    float sign = 1.0f;
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    if (d > 0.9995f) return LerpUnclamped(a, b, t);  // nearly equal: lerp is exact enough and stable
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    // The weights keep the turning speed constant. For d = 0, theta is 90 degrees, and t = 0.5
    // weights both ends by about 0.707.
    const float u = std::sin((1.0f - t) * theta) / sinTheta;
    const float v = std::sin(t * theta) / sinTheta * sign;
    return Normalize({a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also prevents the division by zero below.
    if (angle == 0.0f) return to;
    // For rotations 90 degrees apart, a step of 30 gives t = 1/3. Min stops at the target, while a
    // negative step gives a negative t and turns away from it.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}
