// Checks the picture the real client wrote (`brimor --scene sandbox --screenshot FILE` under Xvfb, run by
// ctest just before this test). Outside that ctest entry there is no picture and the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/render/Texture2D.h"
#include "support/EngineFixture.h"

namespace {

class ClientScreenshot : public EngineFixture {};

float Distance(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(ClientScreenshot, SandboxShowsTheGroundTheCarsAndTheHud) {
    const char* path = std::getenv("BRIMOR_CLIENT_SCREENSHOT");
    if (!path) GTEST_SKIP() << "run by the window_client_sandbox ctest entry";
    auto bytes = Resources::ReadFile(path);
    ASSERT_TRUE(bytes) << "the client wrote no screenshot at " << path;
    Texture2D shot(1, 1);
    ASSERT_TRUE(shot.LoadImage(*bytes));
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 720);

    // Texture rows run bottom to top: y = height-1 is the top of the picture.
    const Color sky = shot.GetPixel(shot.width() / 2, shot.height() - 2);
    std::set<int> colours;
    int differentBelowHorizon = 0, saturated = 0;
    for (int y = 0; y < shot.height(); y += 8)
        for (int x = 0; x < shot.width(); x += 8) {
            Color c = shot.GetPixel(x, y);
            colours.insert(int(c.r * 15) * 256 + int(c.g * 15) * 16 + int(c.b * 15));
            if (y < shot.height() / 2 && Distance(c, sky) > 0.3f) ++differentBelowHorizon;
            const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (hi - lo > 0.45f) ++saturated;  // painted car bodies, cones
        }
    EXPECT_GT(colours.size(), 20u) << "not a blank or single-colour frame";
    EXPECT_GT(differentBelowHorizon, 200) << "the ground is drawn below the horizon";
    EXPECT_GT(saturated, 30) << "coloured cars or cones are in view";

    // The chase camera frames the followed car (car 0, painted red) just below the middle of the picture.
    int carBody = 0;
    for (int y = 340; y < 390; ++y)
        for (int x = 580; x < 700; ++x) {
            Color c = shot.GetPixel(x, shot.height() - 1 - y);
            if (c.r > c.g + 0.15f && c.r > c.b + 0.15f) ++carBody;
        }
    EXPECT_GT(carBody, 500) << "the followed car is where the chase camera puts it";

    // The HUD's labels sit in the top-left corner: light text over the scene.
    int light = 0;
    for (int y = shot.height() - 80; y < shot.height(); ++y)
        for (int x = 0; x < 360; ++x) {
            Color c = shot.GetPixel(x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++light;
        }
    EXPECT_GT(light, 50) << "the HUD text is drawn top left";
}

}  // namespace
