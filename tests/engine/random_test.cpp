/*
 * Checks the seeded generator behind Random: repeatable sequences, saving and restoring state, the
 * bounds of the range functions, and the shape of points, rotations and colours. The generator's
 * state is global and shared by every call, so each test seeds it with InitState before drawing.
 * That fixes the numbers from run to run, so the statistical tolerances give the same verdict each
 * time for a given generator.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/math/Random.h"

namespace {

// A mixed draw, so that every generator entry point takes part in the sequence.
std::vector<float> Draw(int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-5.0f, 5.0f));
        out.push_back(Random::value());
        const Vector2 c = Random::insideUnitCircle();
        out.push_back(c.x);
        out.push_back(c.y);
    }
    return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    Random::InitState(42);
    const std::vector<float> first = Draw(50);
    Random::InitState(42);
    EXPECT_EQ(Draw(50), first);
    Random::InitState(43);
    EXPECT_NE(Draw(50), first);
    Random::InitState(100);
    const int a = Random::Range(0, 2);
    Random::InitState(100);
    EXPECT_EQ(Random::Range(0, 2), a);
}

TEST(RandomTest, StateCanBeSavedAndRestored) {
    Random::InitState(7);
    Draw(3);
    const Random::State saved = Random::GetState();
    const std::vector<float> next = Draw(20);
    EXPECT_NE(Random::GetState(), saved);
    Random::SetState(saved);
    EXPECT_EQ(Draw(20), next);

    // The all-zero state would repeat zero for ever; it is replaced by a working one.
    Random::SetState(Random::State{});
    const float v0 = Random::value();
    bool varies = false;
    for (int i = 0; i < 10; ++i) varies |= Random::value() != v0;
    EXPECT_TRUE(varies);
}

TEST(RandomTest, IntRangeExcludesMaxAndCoversEveryValue) {
    Random::InitState(1);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) {
        const int r = Random::Range(0, 3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        ++counts[r];
    }
    // Each count has a standard deviation of about 82 (the root of 30000 * 1/3 * 2/3), so 500
    // leaves a margin of six deviations.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);

    for (int i = 0; i < 1000; ++i) {
        const int r = Random::Range(123456, 654321);
        ASSERT_GE(r, 123456);
        ASSERT_LT(r, 654321);
        const int n = Random::Range(-3, -1);
        ASSERT_TRUE(n == -3 || n == -2) << n;
        // The width here is 2^32 - 1, which does not fit an int, so the range has to be worked out
        // in wider or unsigned arithmetic.
        const int wide = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
    // An empty or reversed integer range gives its first argument; a width of one can only give
    // the minimum.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(5, 6), 5);
}

TEST(RandomTest, FloatRangeAndValueStayInsideTheirBounds) {
    Random::InitState(2);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
        const float r = Random::Range(-0.1f, 0.3f);
        ASSERT_GE(r, -0.1f);
        ASSERT_LE(r, 0.3f);
        // Unlike the integer version, reversed float bounds still give a value between the two.
        const float reversed = Random::Range(10.0f, 2.0f);
        ASSERT_GE(reversed, 2.0f);
        ASSERT_LE(reversed, 10.0f);
    }
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
    EXPECT_EQ(Random::Range(3.5f, 3.5f), 3.5f);
}

TEST(RandomTest, PointsAndRotationsHaveTheirShape) {
    Random::InitState(3);
    int quadrants[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4000; ++i) {
        const Vector2 c = Random::insideUnitCircle();
        ASSERT_LE(c.magnitude(), 1.0f);
        // Bit 0 is set for negative x and bit 1 for negative y: (-0.3, 0.2) counts in slot 1,
        // (-0.3, -0.2) in slot 3.
        ++quadrants[(c.x < 0 ? 1 : 0) + (c.y < 0 ? 2 : 0)];
        ASSERT_LE(Random::insideUnitSphere().magnitude(), 1.0f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
        const Quaternion q = Random::rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    for (int n : quadrants) EXPECT_NEAR(n, 1000, 150);

    const Color red = Random::ColorHSV(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(red, Color::red);
    for (int i = 0; i < 100; ++i) {
        const Color c = Random::ColorHSV(0.5f, 0.6f, 0.2f, 0.4f, 0.7f, 0.9f, 0.1f, 0.2f);
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        // Hue and value go to RGB and back, hence the rounding margin; alpha is not converted and
        // needs none.
        ASSERT_GE(h, 0.5f - 1e-5f);
        ASSERT_LE(h, 0.6f + 1e-5f);
        ASSERT_GE(v, 0.7f - 1e-5f);
        ASSERT_LE(v, 0.9f + 1e-5f);
        ASSERT_GE(c.a, 0.1f);
        ASSERT_LE(c.a, 0.2f);
    }
}

}  // namespace
