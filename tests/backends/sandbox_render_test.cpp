// The driving sandbox in the window, once, for a person to look at (build/.../screenshots).
#ifdef BRIMOR_TEST_HAVE_SANDBOX
#include "WindowFixture.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Renderer.h"
#include "sandbox/SandboxScene.h"

using namespace testwin;

TEST_F(WindowTest, DrivingSandboxWithEightCarsRenders) {
    // LoadScene finds the scene by name, so it is registered first, and the car count is set
    // before the load that uses it.
    RegisterSandboxScene();
    SandboxScene::SetCarCount(8);
    SceneManager::LoadScene(SandboxScene::kSceneName);
    Frames(180);
    ASSERT_TRUE(DesktopBackend::SaveScreenshot(ShotPath("desktop_sandbox.png")));
    int visible = 0;
    for (Renderer* r : Renderer::allRenderers()) visible += r->isVisible() ? 1 : 0;
    EXPECT_GT(visible, 0) << "the followed car is in view";
    EXPECT_GT(R().lastFrame().drawCalls, 0);
    // The count is static and outlives this test, so the eight cars are not left for the next one.
    SandboxScene::SetCarCount(1);
}
#endif
