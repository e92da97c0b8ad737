// The non-trivial parts of Vector2, Vector3 and Vector4.
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace {

// Angle from a dot product and the product of squared lengths; 0 for degenerate vectors.
float AngleFromDot(float dot, float sqrLengths) {
    // One square root of the product of both squared lengths equals the product of the lengths,
    // which saves a second root.
    const float denominator = std::sqrt(sqrLengths);
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient of parallel vectors slightly beyond 1, where acos returns
    // NaN, so it is clamped first.
    return std::acos(Mathf::Clamp(dot / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

}  // namespace

// ---- Vector2 ----

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 toTarget = target - current;
    const float sqrDistance = toTarget.sqrMagnitude();
    // Squares are compared to avoid a root, which is why the sign of the delta needs its own test:
    // a negative delta moves away from the target and must not snap to it. The zero check prevents
    // a division by zero below.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    // From (0, 0) towards (3, 4) with a delta of 2, the direction (0.6, 0.8) gives (1.2, 1.6); a
    // delta of 5 or more returns the target.
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // The sign comes from the z component of the cross product: from (1, 0) to (0, 1) it is 1,
    // giving +90, and with the arguments swapped -90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    // Reverses the part of the direction that lies along the normal, which must have unit length.
    // (1, -1) against (0, 1) has a dot product of -1, so (0, 2) is added and the result is (1, 1).
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    // A zero vector leaves here, so the division below never sees a zero length. maxLength is
    // expected to be zero or more, as squaring hides its sign.
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // The 3D version needs a Vector3 reference, so the velocity goes through a local and is
    // written back for the caller's next step.
    Vector3 velocity = currentVelocity;
    const Vector3 out = Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    currentVelocity = velocity;
    return out;
}

// ---- Vector3 ----

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 toTarget = target - current;
    const float sqrDistance = toTarget.sqrMagnitude();
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    return AngleFromDot(Dot(from, to), from.sqrMagnitude() * to.sqrMagnitude());
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // The cross product is perpendicular to both vectors; the angle is positive when it points to
    // the same side as axis.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    const float sqr = Dot(onNormal, onNormal);
    if (sqr < 1e-30f) return zero;
    // Dividing by the squared length means onNormal need not be normalised: (3, 4, 0) onto (2, 0,
    // 0) gives 6 / 4 = 1.5, hence (3, 0, 0).
    return onNormal * (Dot(vector, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    // A (nearly) zero normal projects to zero, so the vector then comes back unchanged.
    return vector - Project(vector, planeNormal);
}

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& wanted, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // Keeps omega finite when the caller passes a zero or negative time.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A cheap approximation of exp(-x) for a critically damped spring: at x = 1 it is 1 / 2.715 =
    // 0.368. With deltaTime 0 it is exactly 1, and position and velocity stay as they are.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The working target is moved below, while the overshoot test needs the one the caller asked
    // for.
    const Vector3 originalTarget = wanted;
    Vector3 target = wanted;
    // Speed is limited by shortening the distance the spring sees: maxSpeed 10 and smoothTime 0.5
    // allow at most 5 units.
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    // temp must be taken from the old velocity, before the next line replaces it; the output then
    // uses the same temp.
    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot; arriving means standing still.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = zero;
    }
    return output;
}

// ---- Vector4 ----

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    const Vector4 toTarget = target - current;
    const float sqrDistance = toTarget.sqrMagnitude();
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b) {
    // As in Vector3::Project, b can have any length, and one shorter than about 1e-15 gives zero
    // instead of a division by almost nothing.
    const float sqr = Dot(b, b);
    if (sqr < 1e-30f) return zero;
    return b * (Dot(a, b) / sqr);
}
