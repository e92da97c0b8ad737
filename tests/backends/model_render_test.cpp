// A generated car read by the model loader and drawn by the desktop renderer: its head lights shine white
// at its front (+z) and its brake lights red at its back, so the loader keeps the model the right way round.
#include <gtest/gtest.h>

#include <string>

#include "WindowFixture.h"
#include "engine/assets/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "models/Model.h"

using namespace testwin;

namespace {

// The renderers of `root` whose material has this name.
std::vector<MeshRenderer*> WithMaterial(GameObject* root, const std::string& name) {
    std::vector<MeshRenderer*> out;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>())
        if (Material* m = r->sharedMaterial(); m && m->name() == name) out.push_back(r);
    return out;
}

}  // namespace

TEST_F(WindowTest, AGeneratedCarDrawsAsACarFacingForward) {
    Model::Install();
    const Model* model = Resources::Load<Model>("Models/Cars/Hyundai_Sonata");
    ASSERT_NE(model, nullptr) << LogText();
    GameObject* car = model->Instantiate();
    Sun(Vector3(0.3f, -1.0f, 0.5f));
    // In front of the car (+z) and a little above, looking back at it.
    Camera* camera = MainCamera(Vector3(0.0f, 1.6f, 7.0f), Vector3(0.0f, 0.6f, 0.0f));
    Frames(3);
    ASSERT_TRUE(DesktopBackend::SaveScreenshot(ShotPath("desktop_car_front.png")));
    const Picture front = Grab();

    // Both head lights face this camera: the middle of each is drawn bright.
    const auto lights = WithMaterial(car, "HeadLight");
    ASSERT_FALSE(lights.empty());
    for (MeshRenderer* r : lights) {
        const Bounds b = r->bounds();
        // Two lamps in one mesh: check a point inside each half of its bounds.
        for (float side : {-0.35f, 0.35f}) {
            const Vector3 p = camera->WorldToScreenPoint(b.center + Vector3(side * b.size().x, 0, b.extents.z));
            EXPECT_GT(Luma(front.At(p)), 170.0f) << "head light at " << p.x << "," << p.y;
        }
    }
    // The body covers the middle of the picture; the sky above the roof does not change colour.
    const Color32 body = front.At(camera->WorldToScreenPoint(Vector3(0.0f, 0.8f, 2.0f)));
    const Color32 sky = front.At(camera->WorldToScreenPoint(Vector3(0.0f, 4.0f, 0.0f)));
    EXPECT_NE(body, sky);

    // From behind, the brake lights show red where the head lights showed white in front.
    camera->transform()->SetPosition(Vector3(0.0f, 1.6f, -7.0f));
    camera->transform()->LookAt(Vector3(0.0f, 0.6f, 0.0f));
    Frames(3);
    ASSERT_TRUE(DesktopBackend::SaveScreenshot(ShotPath("desktop_car_rear.png")));
    const Picture rear = Grab();
    const auto brakes = WithMaterial(car, "BrakeLight");
    ASSERT_FALSE(brakes.empty());
    for (MeshRenderer* r : brakes) {
        const Bounds b = r->bounds();
        if (b.size().x < 1.0f) continue;  // the third brake light alone: too small to aim at
        // The tail lamps are the lowest part of the mesh (a third brake light may sit above them).
        const float y = b.min().y + 0.04f;
        for (float side : {-0.4f, 0.4f}) {
            const Color32 c =
                rear.At(camera->WorldToScreenPoint(Vector3(b.center.x + side * b.size().x, y, b.min().z)));
            EXPECT_TRUE(c.r > 120 && c.r > 2 * c.g) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
    }
}
