/*
 * Pins down the conventions of the engine's math types with hand-worked values: a left-handed
 * frame, angles in degrees, clamping rules, tolerances and the results for degenerate input such
 * as zero vectors or NaN. SameRotation and Near return assertion results, and the PrintTo
 * overloads give their failure messages readable values. EXPECT_EQ on vectors, quaternions and
 * colours goes through the engine's own operator==, which is approximate for the vectors and
 * quaternions tested here; Near is used where a test sets its own tolerance. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "engine/math/Math.h"

// Readable failure output for the engine's value types.
static void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
// Has to be declared before the quaternion overload that calls it. Vector3 converts implicitly to
// Vector2, so with only the overload above in view, z would silently vanish from the output.
static void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
// Raw components are hard to judge by eye, so the Euler angles in degrees follow them.
static void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") euler ";
    PrintTo(q.eulerAngles(), os);
}
static void PrintTo(const Color& c, std::ostream* os) {
    *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

// q and -q are the same rotation; compare what they do, not their sign.
testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // In degrees. A NaN angle fails the comparison below and is reported as a difference.
    const float angle = Quaternion::Angle(a, b);
    if (angle < 0.01f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "rotations differ by " << angle << " degrees: " << testing::PrintToString(a)
                                       << " vs " << testing::PrintToString(b);
}

// Compares the distance between the points, not each component. A NaN makes the test false, so it
// counts as a failure.
testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    if (Vector3::Distance(a, b) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(a) << " is not near " << testing::PrintToString(b);
}

// ---- Quaternion ----

TEST(QuaternionTest, EulerAppliesZThenXThenYInALeftHandedFrame) {
    struct Case {
        // euler is in degrees; input is the vector it turns. For {0, 90, 90} and right, turning
        // about y first would give back, which z leaves alone, so the expected up proves that z
        // goes first.
        Vector3 euler, input, expected;
    } cases[] = {
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{90, 0, 0}, Vector3::up, Vector3::forward},
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{0, 90, 0}, Vector3::right, Vector3::back},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        {{0, 0, 90}, Vector3::up, Vector3::left},
        // Two axes at once: each result differs from the one of any other order.
        {{0, 90, 90}, Vector3::right, Vector3::up},       // z: right->up, y keeps up
        {{90, 90, 0}, Vector3::right, Vector3::back},     // x keeps right, y: right->back
        {{90, 0, 90}, Vector3::right, Vector3::forward},  // z: right->up, x: up->forward
        {{-90, 0, 0}, Vector3::forward, Vector3::up},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.euler));
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected));
    }
}

TEST(QuaternionTest, EulerEqualsProductOfAxisRotationsAndComposesRightToLeft) {
    const Vector3 angles[] = {{10, 20, 30}, {-75, 140, 5}, {300, -20, 190}, {45, 45, 45}};
    for (const Vector3& e : angles) {
        SCOPED_TRACE(testing::PrintToString(e));
        // The rightmost factor acts first, so the product reads y, x, z to apply z, then x, then
        // y.
        const Quaternion product = Quaternion::AngleAxis(e.y, Vector3::up) *
                                   Quaternion::AngleAxis(e.x, Vector3::right) *
                                   Quaternion::AngleAxis(e.z, Vector3::forward);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), product));
    }

    // a * b applies b first; multiplying on the right turns in the local frame.
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    const Vector3 v(0.3f, -0.5f, 0.8f);
    EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v)));
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward, Vector3::down));   // local pitch, then yaw
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward, Vector3::right));  // yaw, then world pitch
    // q *= pitch must mean q = q * pitch, the local turn; the other order would give the world
    // pitch checked just above.
    Quaternion q = yaw;
    q *= pitch;
    EXPECT_TRUE(SameRotation(q, yaw * pitch));
}

TEST(QuaternionTest, EulerAnglesInvertsEulerWithinZeroTo360) {
    struct Case {
        // The same triple, wrapped into 0 to 360, comes back only while the pitch is within 90
        // degrees of level: 300 counts as -60. Negative angles gain 360, so -30 becomes 330, and
        // whole turns drop out, so 735 becomes 15.
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{80, 200, 350}, {80, 200, 350}},
        {{300, 100, 180}, {300, 100, 180}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 720 + 15, 0}, {0, 15, 0}},
        {{0, -0.0001f, 0}, {0, 359.9999f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        // The tolerance is wider than the default because these are degrees recovered from a float
        // quaternion.
        EXPECT_TRUE(Near(e, c.out, 2e-3f)) << testing::PrintToString(e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // The upper bound is strict. Adding 360 to a tiny negative angle can round to exactly
            // 360.0f, which has to come out as less than 360.
            EXPECT_LT(e[i], 360.0f);
        }
    }

    // Any rotation, including pitch beyond 90 and gimbal lock, survives the round trip.
    for (float x = -180; x <= 180; x += 45)
        for (float y = -180; y <= 180; y += 60)
            for (float z = -180; z <= 180; z += 75) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                // Compares rotations and not angles, since steep pitches return as another triple:
                // (135, 0, 0) is the same rotation as (45, 180, 180). ASSERT stops at the first
                // bad combination instead of reporting hundreds.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q)) << x << " " << y << " " << z;
            }
    // At pitch 90, yaw and roll turn about the same line and only their difference counts: 30 - 40
    // = -10, the same rotation as (90, 350, 0). The convention is to report roll as 0 and put the
    // whole turn into yaw.
    const Vector3 locked = Quaternion::Euler(90, 30, 40).eulerAngles();
    EXPECT_NEAR(locked.x, 90.0f, 1e-3f);
    EXPECT_EQ(locked.z, 0.0f);
}

TEST(QuaternionTest, LookRotationTurnsForwardOntoTheDirectionAndKeepsUpUpwards) {
    const Vector3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {-2, 0.5f, 3}, {0.1f, -4, 1}};
    for (const Vector3& d : directions) {
        SCOPED_TRACE(testing::PrintToString(d));
        const Quaternion q = Quaternion::LookRotation(d);
        // The directions are not of unit length, and a rotation keeps length, so the turned
        // forward is compared with the normalized direction.
        EXPECT_TRUE(Near(q * Vector3::forward, d.normalized()));
        const Vector3 up = q * Vector3::up;
        // A horizontal right axis means no roll; together with an up axis that points above the
        // horizon it excludes the upside-down solution.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::right, Vector3::up), 0.0f, 1e-5f);  // no roll
        EXPECT_GT(up.y, 0.0f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    // The second argument chooses the roll: up must land on right. Euler(0, 0, 90) takes up to
    // left, so the matching roll is -90.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90)));
    // Looking straight up or down has no roll reference: still faces the direction.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::down) * Vector3::forward, Vector3::down));
    // A zero direction has nothing to face and gives identity, not NaN.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
}

TEST(QuaternionTest, FromToRotationAndAngleAxis) {
    // The second and third pairs are opposite vectors, whose cross product is zero, so any
    // perpendicular axis has to be chosen. Using two different lines catches a fixed fallback axis
    // that happens to be parallel to the input. The last pair differs only in length and needs no
    // turn.
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}},
                                {{0, 0, 1}, {0, 0, -1}},
                                {{1, 0, 0}, {-1, 0, 0}},
                                {{1, 2, 3}, {-3, 0.5f, 2}},
                                {{0, 1, 0}, {0, 2, 0}}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::PrintToString(p[0]) + " -> " + testing::PrintToString(p[1]));
        EXPECT_TRUE(Near(Quaternion::FromToRotation(p[0], p[1]) * p[0].normalized(), p[1].normalized()));
    }

    float angle = -1;
    Vector3 axis;
    // The axis goes in with length 2 and must come back with length 1.
    Quaternion::AngleAxis(70, Vector3(0, 2, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::up));
    Quaternion::identity.ToAngleAxis(angle, axis);
    // Only the angle is checked: a rotation by zero has no defined axis.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity));
}

TEST(QuaternionTest, InterpolationEndpointsClampingAndShortestPath) {
    const Quaternion a = Quaternion::Euler(0, 10, 0);
    const Quaternion b = Quaternion::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)));
    // Slerp clamps its factor to 0..1, so 3 ends at b and -1 at a. The unclamped form carries on:
    // 10 + 2 * 90 = 190.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 190, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0), a));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 1.5f), b));
    // By symmetry, Lerp and Slerp agree at the midpoint. Between the midpoint and the ends Lerp's
    // angle is not proportional to the factor, so other factors would need other values.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)));

    // The negated target is the same rotation: interpolation must not take the long way round.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 55, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 55, 0)));

    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
    // The last argument is the largest step in degrees. The gap is 90, so 30 goes part of the way
    // and 500 stops on b without passing it.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), a), 30.0f, 1e-2f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(a, b, 500), b));
}

TEST(QuaternionTest, InverseNormalizeAndApproximateEquality) {
    const Quaternion q = Quaternion::Euler(20, -70, 130);
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3)));
    // Length 3 instead of 1: the inverse must still undo it, and normalized() must bring back q.
    const Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
    EXPECT_TRUE(SameRotation(scaled * Quaternion::Inverse(scaled), Quaternion::identity));
    EXPECT_EQ(scaled.normalized(), q);
    EXPECT_EQ(Quaternion().normalized(), Quaternion::identity);  // default record value is all zeros

    EXPECT_EQ(q, Quaternion::Euler(20, -70, 130.0001f));
    // One degree apart must be unequal. The dot product of the two is cos(0.5 degrees), about
    // 0.99996, so an equality built on it needs a tolerance tighter than about 4e-5.
    EXPECT_NE(q, Quaternion::Euler(20, -70, 131));
}

// ---- Mathf ----

TEST(MathfTest, RoundGoesHalfToEven) {
    // 2.5 goes to 2 and not 3, as ties go to the even neighbour. 0.49999997 catches floor(x +
    // 0.5): in float that sum rounds up to 1.
    const float cases[][2] = {{0.5f, 0},   {1.5f, 2},        {2.5f, 2}, {3.5f, 4},   {-0.5f, 0}, {-1.5f, -2},
                              {-2.5f, -2}, {0.49999997f, 0}, {2.6f, 3}, {-2.6f, -3}, {7.0f, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c[0]), c[1]) << c[0];
        EXPECT_EQ(Mathf::RoundToInt(c[0]), static_cast<int>(c[1])) << c[0];
    }
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    // Out-of-range values saturate instead of overflowing.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    // Converting an out-of-range float or a NaN to int is undefined in C++, so the functions must
    // handle these cases before the cast; NaN becomes 0.
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(MathfTest, Approximately) {
    // The tolerance grows with the values: a difference of 0.5 is equal at 1e6, but 2 is not, and
    // at 1 the limit lies between 1e-7 and 1e-5. Near zero only a minute absolute margin is left,
    // so 1e-45 equals 0 while 1e-30 does not.
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},   {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {0.0f, 1e-45f, true},      {0.0f, 1e-30f, false},
        {-3.0f, -3.0000001f, true}, {0.1f + 0.2f, 0.3f, true}, {0.0f, -0.0f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(MathfTest, InterpolationClampingAndWrapping) {
    EXPECT_EQ(Mathf::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_EQ(Mathf::Lerp(10, 20, 2), 20.0f);
    EXPECT_EQ(Mathf::Lerp(10, 20, -1), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10, 20, 2), 30.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(10, 20, -1), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // An empty range would divide by zero; the answer is 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Mathf::Clamp01(7.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-2.0f, -1.0f, 1.0f), -1.0f);
    // Sign has no zero result: 0 counts as positive.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);

    // Each row is t, length, expected. The value runs up and back with a period of twice the
    // length: for length 2, t = 3 is one past the top and gives 1, and t = -1 is the same as t =
    // 3.
    const float pingPong[][3] = {{0, 2, 0}, {0.5f, 2, 0.5f}, {2, 2, 2}, {3, 2, 1}, {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}};
    for (const auto& c : pingPong) EXPECT_FLOAT_EQ(Mathf::PingPong(c[0], c[1]), c[2]) << c[0];
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359.0f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(725, 360), 5.0f);
    // The shortest signed turn: 350 - 10 = 340 is more than half a circle, so it becomes 340 - 360
    // = -20.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20.0f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
    // The result is not wrapped: 350 + 20 * 0.5 = 360, not 0. Callers that need 0 to 360 must wrap
    // it themselves.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 30), -10.0f);
    // Goes up through 360 because that way is 20 degrees, against 340 the other way.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f);
    // With t = 0.5 the curve 3t² - 2t³ gives 0.75 - 0.25 = 0.5, so the midpoint stays in the
    // middle.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::Log10(1000), 3.0f);
    EXPECT_NEAR(20 * Mathf::Log10(0.5f), -6.0206f, 1e-4f);
}

TEST(MathfTest, SmoothDampArrivesWithoutOvershootOrNaN) {
    // SmoothDamp keeps its state in velocity, which it takes by reference, so the same variable
    // must be passed on every step of one movement.
    float value = 0, velocity = 0, previous = 0;
    // 200 steps of 0.02 s make 4 s, over thirteen times the smoothing time of 0.3 s, enough to
    // settle. Each step may only move closer and never past 10.
    for (int i = 0; i < 200; ++i) {
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);

    // Speed limit: maxSpeed 1 for 0.5 s moves no further than 0.5.
    value = 0;
    velocity = 0;
    // 25 steps of 0.02 s are the 0.5 s of the limit.
    for (int i = 0; i < 25; ++i) value = Mathf::SmoothDamp(value, 100, velocity, 0.1f, 1.0f, 0.02f);
    EXPECT_LE(value, 0.5f + 1e-3f);

    // The loop above left a speed behind, which would spoil the check for exactly 0 below.
    velocity = 0;
    EXPECT_EQ(Mathf::SmoothDamp(4, 4, velocity, 0.3f, Mathf::Infinity, 0.0f), 4.0f);
    EXPECT_EQ(velocity, 0.0f);  // no 0/0 on a paused frame
}

// ---- Vectors ----

TEST(VectorTest, AnglesAndCrossFollowTheLeftHandedFrame) {
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward));
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward, Vector3(1, 0, 1)), 45.0f);
    // A zero vector has no direction; the angle is defined as 0 instead of NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    // A target on the right turns positive about up, like Euler(0, +y, 0).
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f);
    // The target is ahead and to the left, so the sign flips.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward, Vector3(-1, 0, 1), Vector3::up), -45.0f);
    // In 2D the positive sense runs from right towards up.
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2(1, 1), Vector2(-1, 1)), 90.0f);
}

TEST(VectorTest, ProjectionsClampingAndMoves) {
    const Vector3 v(3, 4, 5);
    // The axis has length 2, so its squared length must be divided out: 4 * 2 / 4 = 2 times the
    // axis gives y = 4. A zero axis projects to zero.
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3(0, 2, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3::zero), Vector3::zero));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(3, 0, 5)));
    // The part along the normal changes sign: -1 in y becomes 1 and x stays.
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2)));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0)));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 4), Vector3(4, 0, 0)));
    // The step of 4 is longer than the way of 1, so the move ends on the target.
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(1, 0, 0), 4), Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero, Vector3::one, 2), Vector3::one));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 2), Vector3(2, 2, 2)));
    EXPECT_TRUE(Near(Vector3::Scale(v, Vector3(2, 0, -1)), Vector3(6, 0, -5)));
    EXPECT_TRUE(Near(Vector3::Min(v, Vector3(4, 0, 9)), Vector3(3, 0, 5)));
    EXPECT_FLOAT_EQ(Vector3(0, 3, 4).magnitude(), 5.0f);
    EXPECT_TRUE(Near(Vector3(0, 3, 4).normalized(), Vector3(0, 0.6f, 0.8f)));
    // A vector this short counts as having no direction and gives zero, not a unit vector along x.
    EXPECT_TRUE(Near(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero));
    EXPECT_TRUE(Near(Vector2::ClampMagnitude(Vector2(3, 4), 1), Vector2(0.6f, 0.8f)));
}

TEST(VectorTest, ApproximateEqualityIndexerAndConversions) {
    // The limit lies between a difference of about 1e-6, still equal, and 1e-4, which is not. The
    // Near tolerance of 1e-4 would be too coarse to show this.
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(1, 2, 3.000001f));
    EXPECT_NE(Vector3(1, 2, 3), Vector3(1, 2, 3.0001f));
    EXPECT_EQ(Vector2(1, 2), Vector2(1.000001f, 2));
    EXPECT_NE(Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4.001f));

    Vector3 v(1, 2, 3);
    v[1] = 7;
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    // The indexer checks both ends of its range and throws instead of touching memory outside the
    // vector.
    EXPECT_THROW(v[3] = 1, std::out_of_range);
    EXPECT_THROW((void)Vector2()[-1], std::out_of_range);

    const Vector2 flat = Vector3(1, 2, 3);
    EXPECT_EQ(flat, Vector2(1, 2));
    const Vector3 lifted = Vector2(4, 5);
    EXPECT_EQ(lifted, Vector3(4, 5, 0));
    // These conversions are implicit. Widening fills w with 0, so a Vector3 passed to a matrix as
    // a Vector4 is treated as a direction and loses the translation; a point needs w = 1.
    const Vector4 wide = Vector3(1, 2, 3);
    EXPECT_EQ(wide, Vector4(1, 2, 3, 0));
    const Vector3 narrow = Vector4(1, 2, 3, 4);
    EXPECT_EQ(narrow, Vector3(1, 2, 3));
    EXPECT_EQ(Vector2(1, 2) * Vector2(3, 4), Vector2(3, 8));
    EXPECT_EQ(-Vector3(1, -2, 3) * 2.0f, Vector3(-2, 4, -6));
}

// ---- Colours ----

TEST(ColorTest, Color32RoundsClampsAndRoundTrips) {
    // Goes through all 256 byte values, so each must survive the trip to float and back. ASSERT
    // stops at the first that does not.
    for (int i = 0; i < 256; ++i) {
        const Color32 c = Color(i / 255.0f, 0, 0, 1);
        ASSERT_EQ(c.r, i);
        ASSERT_EQ(Color32(Color(c)), c);
    }
    const Color32 c = Color(1.5f, -1.0f, 0.5f, std::nanf(""));
    EXPECT_EQ(c, Color32(255, 0, 128, 0));  // 127.5 rounds to even 128; NaN gives 0
    // These floats are whole bytes in disguise: 0.2 * 255 = 51, up to 0.8 * 255 = 204.
    EXPECT_EQ(Color32(Color(0.2f, 0.4f, 0.6f, 0.8f)), Color32(51, 102, 153, 204));
    const Color back = Color32(0, 51, 255, 128);
    EXPECT_EQ(back, Color(0, 0.2f, 1, 128 / 255.0f));
}

TEST(ColorTest, HsvAndHelpers) {
    const Color colors[] = {Color::red, Color(0.2f, 0.6f, 0.4f), Color(0.9f, 0.1f, 0.7f), Color::gray, Color::black};
    for (const Color& c : colors) {
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        // Checks the colour and not h, s and v, since gray and black have no defined hue and any
        // value there gives the same colour back.
        EXPECT_EQ(Color::HSVToRGB(h, s, v), c) << testing::PrintToString(c);
    }
    float h, s, v;
    Color::RGBToHSV(Color::blue, h, s, v);
    // Hue runs from 0 to 1 for the full circle: blue is at 240 degrees, 240 / 360 = 2/3.
    EXPECT_FLOAT_EQ(h, 2.0f / 3.0f);
    EXPECT_EQ(Color::HSVToRGB(1.0f / 3.0f, 1, 1), Color::green);
    // The last argument allows values above 1. Without it a brightness of 2 is clamped to white.
    EXPECT_EQ(Color::HSVToRGB(0, 0, 2, false), Color::white);
    EXPECT_EQ(Color::HSVToRGB(0, 0, 2, true), Color(2, 2, 2, 1));

    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Color::Lerp(Color::black, Color::white, 4), Color::white);
    // The alpha of 5 is not considered.
    EXPECT_FLOAT_EQ(Color(0.2f, 0.9f, 0.4f, 5).maxColorComponent(), 0.9f);
    EXPECT_FLOAT_EQ(Color::white.grayscale(), 1.0f);
    EXPECT_EQ(Color(1, 0, 0).a, 1.0f);
}

TEST(ColorUtilityTest, WritesEightUpperCaseDigits) {
    // 0.5 * 255 = 127.5 rounds to 128, which is 80 in hex.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(1, 0, 0.5f, 1)), "FF0080FF");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color::clear), "00000000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(0.3019608f, 0.3019608f, 0.3019608f, 1)), "4D4D4DFF");
    // Out-of-range channels are clamped to FF and 00; 0.0392157 * 255 = 10 keeps its leading zero
    // as 0A.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color(2, -1, 0.0392157f, 0.6705883f)), "FF000AAB");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(Color(0.2f, 0.4f, 0.6f, 0)), "336699");
}

TEST(ColorUtilityTest, ParsesHtmlColoursAndRejectsBadTextWithoutTouchingTheOutput) {
    struct Case {
        const char* text;
        // With 3 or 4 digits each one is doubled: #f80 is FF 88 00, so 255, 136, 0. Without alpha
        // digits, alpha is 255. The # may be left out only for 6 or 8 digits; FFF is among the
        // rejected texts below.
        Color32 expected;
    } good[] = {
        {"#FFF", {255, 255, 255, 255}},     {"#f80", {255, 136, 0, 255}},    {"#F00A", {255, 0, 0, 170}},
        {"#FF8000", {255, 128, 0, 255}},    {"#11223344", {17, 34, 51, 68}}, {"AABBCC", {170, 187, 204, 255}},
        {"aabbccdd", {170, 187, 204, 221}}, {"484848", {72, 72, 72, 255}},   {"#00000000", {0, 0, 0, 0}},
    };
    for (const Case& c : good) {
        Color out;
        ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, out)) << c.text;
        EXPECT_EQ(Color32(out), c.expected) << c.text;
    }
    // Round trip through the writer.
    Color out;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(ColorUtility::ToHtmlStringRGBA(Color(0.1f, 0.5f, 0.9f, 0.3f)), out));
    // Compares the texts because bytes cannot hold the floats exactly: 0.1 comes back as 26 / 255,
    // about 0.102.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(out), ColorUtility::ToHtmlStringRGBA(Color(0.1f, 0.5f, 0.9f, 0.3f)));

    // Several of these have a valid length but hold a sign, a space or an 0x prefix, which a
    // general number parser such as strtol would accept. So every character has to be checked as a
    // hex digit.
    const char* bad[] = {"",    "#",        "FFF",     "FFFA",      "#FFFFF",   "#1234567", "12345",  "#GG0000",
                         "red", " #FFFFFF", "FFFFFF ", "#FF FF FF", "0x112233", "##FFFFFF", "+12345", "#-12345"};
    for (const char* text : bad) {
        // Values that no failure path would produce by accident, so a cleared or half-written
        // output shows up.
        Color sentinel(0.25f, 0.5f, 0.75f, 0.125f);
        EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, sentinel)) << '"' << text << '"';
        EXPECT_EQ(sentinel, Color(0.25f, 0.5f, 0.75f, 0.125f)) << '"' << text << '"';
    }
}

// ---- Matrix4x4 ----

TEST(Matrix4x4Test, TrsTimesInverseIsIdentityAndTrsMatchesTheParts) {
    struct Case {
        // The last case has one negative scale, a mirroring, which the inverse and the determinant
        // must handle as well.
        Vector3 position, euler, scale;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, 2, 3}, {10, 20, 30}, {2, 2, 2}},
        {{-5, 0.5f, 40}, {-80, 170, 5}, {0.5f, 3, 1.25f}},
        {{100, -200, 7}, {45, 45, 45}, {-1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.position) + testing::PrintToString(c.euler));
        const Quaternion q = Quaternion::Euler(c.euler);
        const Matrix4x4 m = Matrix4x4::TRS(c.position, q, c.scale);
        const Matrix4x4 product = m * m.inverse();
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_NEAR(product(r, col), r == col ? 1.0f : 0.0f, 1e-4f);
        const Vector3 p(0.5f, -2, 3);
        // TRS scales first, then rotates, then translates.
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), c.position + q * Vector3::Scale(c.scale, p), 1e-3f));
        // MultiplyPoint also divides by w; for a TRS matrix w is 1, so both must agree.
        EXPECT_TRUE(Near(m.MultiplyPoint(p), m.MultiplyPoint3x4(p), 1e-3f));
        // A direction ignores the translation.
        EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(c.scale, p), 1e-3f));
        EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f));
        // A rotation has determinant 1, so only the scales remain: 0.5 * 3 * 1.25 = 1.875, and -1
        // * 1 * 2 = -2 for the mirrored case.
        EXPECT_NEAR(m.determinant(), c.scale.x * c.scale.y * c.scale.z, 1e-3f);
    }
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3::one);
    EXPECT_TRUE(SameRotation(m.rotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Matrix4x4::Translate(Vector3(1, 2, 3)) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                  Matrix4x4::Scale(Vector3::one),
              m);
}

TEST(Matrix4x4Test, ElementNamingColumnsRowsAndSingularInverse) {
    Matrix4x4 m = Matrix4x4::Translate(Vector3(7, 8, 9));
    // The digits are row, then column: the translation sits in the last column, at m03, m13 and
    // m23.
    EXPECT_EQ(m.m03, 7.0f);
    EXPECT_EQ(m(1, 3), 8.0f);
    EXPECT_EQ(m[14], 9.0f);  // storage index row + 4 * column
    EXPECT_EQ(m.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 7));
    m.SetRow(3, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.m31, 2.0f);
    // Overwrites m30 too, which the row set above had made 1. The last row and the first column
    // share that element, so the later call wins.
    m.SetColumn(0, Vector4(5, 6, 7, 8));
    EXPECT_EQ(m.m20, 7.0f);
    EXPECT_EQ(m.transpose().m02, 7.0f);
    EXPECT_EQ(m.transpose().transpose(), m);
    EXPECT_THROW(m(4, 0) = 1, std::out_of_range);
    EXPECT_THROW((void)m[16], std::out_of_range);

    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).determinant(), 24.0f);
    // A scale of 0 on one axis makes the determinant 0. There is no inverse, and the zero matrix
    // is returned instead of infinities or an exception.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).inverse(), Matrix4x4::zero);
    EXPECT_EQ(Matrix4x4::identity * Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4));
}

TEST(Matrix4x4Test, PerspectiveAndOrthoMapNearAndFarToTheClipRange) {
    const float fov = 60, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 1000;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Depth after the division by w runs from -1 at the near plane to 1 at the far plane, with
    // positive z in front.
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, zNear)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, zFar)).z, 1.0f, 1e-4f);
    // The frustum's top and right edges land on y = 1 and x = 1 at any depth in front.
    const float halfHeight = std::tan(fov * Mathf::Deg2Rad / 2);
    for (float depth : {1.0f, 50.0f}) {
        const Vector3 corner = p.MultiplyPoint(Vector3(halfHeight * aspect * depth, halfHeight * depth, depth));
        EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
        EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
    }
    EXPECT_GT((p * Vector4(0, 0, 5, 1)).w, 0.0f);  // in front of the camera: positive w

    // The arguments are left, right, bottom, top, near, far. As for the perspective, near maps to
    // -1 and far to 1.
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, 1)), Vector3(1, 1, -1)));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, 11)), Vector3(-1, -1, 1)));

    // LookAt places an object at from facing to; its inverse sees the target straight ahead.
    const Matrix4x4 look = Matrix4x4::LookAt(Vector3(1, 2, 3), Vector3(1, 2, 13), Vector3::up);
    // The target lies 10 ahead along z, so in the local space of the look matrix it is at (0, 0,
    // 10).
    EXPECT_TRUE(Near(look.inverse().MultiplyPoint3x4(Vector3(1, 2, 13)), Vector3(0, 0, 10)));
    EXPECT_TRUE(Near(Matrix4x4::LookAt(Vector3::zero, Vector3(5, 0, 0), Vector3::up).MultiplyVector(Vector3::forward),
                     Vector3::right));
}

// ---- Rect, Bounds, Ray ----

TEST(RectTest, EdgesContainsAndOverlaps) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.center(), Vector2(25, 40));
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
    EXPECT_TRUE(r.Contains(Vector2(10, 20)));   // minimum edges inside
    EXPECT_FALSE(r.Contains(Vector2(40, 30)));  // maximum edges outside
    EXPECT_FALSE(r.Contains(Vector2(20, 60)));
    EXPECT_TRUE(r.Contains(Vector3(39.9f, 59.9f, 100)));
    EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));  // touching only
    // A width of -10 from x = 45 covers 35 to 45, which does overlap, but a negative size is
    // honoured only when the last argument is true.
    EXPECT_FALSE(r.Overlaps(Rect(45, 30, -10, 5)));
    EXPECT_TRUE(r.Overlaps(Rect(45, 30, -10, 5), true));
    // Moves only the left edge: the right one stays at 40 and the width grows from 30 to 40.
    // SetCenter below moves the whole rectangle and keeps its size.
    r.SetXMin(0);
    EXPECT_EQ(r, Rect(0, 20, 40, 40));
    r.SetCenter(Vector2::zero);
    EXPECT_EQ(r.position(), Vector2(-20, -20));
}

TEST(BoundsTest, EncapsulateContainsIntersectsAndRays) {
    Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    // The constructor takes the full size; extents is half of it.
    EXPECT_EQ(b.extents, Vector3::one);
    EXPECT_TRUE(b.Contains(Vector3(1, -1, 0.5f)));  // faces count
    EXPECT_FALSE(b.Contains(Vector3(1.01f, 0, 0)));
    // Grows only as far as needed: the minimum stays at -1 and the x maximum moves to 5, so the
    // centre shifts too.
    b.Encapsulate(Vector3(5, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(5, 1, 1));
    b.Encapsulate(Bounds(Vector3(0, 10, 0), Vector3(2, 2, 2)));
    EXPECT_EQ(b.max(), Vector3(5, 11, 1));
    // Adds 2 to the whole size on each axis, 1 per side: 6, 12, 2 becomes 8, 14, 4. The x maximum
    // is now 6, where the next box starts.
    b.Expand(2);
    EXPECT_EQ(b.size(), Vector3(8, 14, 4));
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(7, 0, 0), Vector3(2, 2, 2))));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(8, 0, 0), Vector3(1, 1, 1))));

    const Bounds box(Vector3(0, 0, 10), Vector3(2, 2, 2));
    float distance = -7;
    EXPECT_TRUE(box.IntersectRay(Ray(Vector3::zero, Vector3(0, 0, 5)), distance));
    // The direction of length 5 is normalized, so the distance is in world units: the near face is
    // at 10 - 1 = 9.
    EXPECT_FLOAT_EQ(distance, 9.0f);
    EXPECT_TRUE(box.IntersectRay(Ray(Vector3(0, 0, 10), Vector3::right), distance));
    // From inside, the distance is that of the entry face behind the origin, so it is negative.
    // Callers must not take a hit to mean a distance of 0 or more.
    EXPECT_FLOAT_EQ(distance, -1.0f);                                         // starts inside
    EXPECT_FALSE(box.IntersectRay(Ray(Vector3::zero, Vector3::back)));        // behind
    EXPECT_FALSE(box.IntersectRay(Ray(Vector3(0, 2, 0), Vector3::forward)));  // parallel, outside
    // After 5 units along both -x and z the ray is at (0, 0, 10), the centre of the box.
    EXPECT_TRUE(box.IntersectRay(Ray(Vector3(5, 0, 5), Vector3(-1, 0, 1))));

    const Ray ray(Vector3(1, 1, 1), Vector3(0, 0, 3));
    EXPECT_EQ(ray.direction(), Vector3::forward);
    // The point is 2 world units along the normalized direction, not twice the given vector of
    // length 3.
    EXPECT_EQ(ray.GetPoint(2), Vector3(1, 1, 3));
}

}  // namespace
