// What the sandbox shows: every solid piece drawn at its collider's size, painted cars under a sun with
// shadows, and the HUD's speed line for the car the camera follows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"
#include "physics/Collider.h"
#include "sandbox/PrimitiveMeshes.h"
#include "sandbox/SandboxDriver.h"
#include "sandbox/SandboxHud.h"
#include "sandbox/SandboxScene.h"
#include "support/EngineFixture.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"

namespace {

// Bullet's box bounds carry its collision margin.
constexpr float kMargin = 0.06f;

// Loads the sandbox scene through the engine and checks what a player would see: meshes against
// colliders, paint, sunlight and the HUD text. The scene tests begin with Load, then look objects
// up by name and read their components, stepping the engine further where the result depends on
// driving. The readout and primitive mesh tests at the end call their functions directly and need
// no scene.
class SandboxLookTest : public EngineFixture {
protected:
    // The scene is registered and its car count set before StartWith asks for it by name. The step
    // afterwards runs one frame, so the tests see a scene that has started.
    void Load(int cars) {
        RegisterSandboxScene();
        SandboxScene::SetCarCount(cars);
        Engine::StartWith(SandboxScene::kSceneName);
        Step();
    }
    // Returns the renderer only if the object would really show: renderer enabled, material set,
    // and a mesh with at least one triangle. A null object gives null, so the result of a Find can
    // be passed straight in.
    static MeshRenderer* Drawn(GameObject* go) {
        auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
        if (!r || !r->enabled() || !r->sharedMaterial()) return nullptr;
        auto* f = go->GetComponent<MeshFilter>();
        return f && f->sharedMesh() && !f->sharedMesh()->triangles().empty() ? r : nullptr;
    }
    // Null means either that the path was not found or that the object there has no Text.
    static Text* Label(const std::string& path) {
        GameObject* go = UI::Find(path);
        return go ? go->GetComponent<Text>() : nullptr;
    }
};

// The tolerance applies to each axis separately, not to the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(SandboxLookTest, EverySolidPieceIsDrawnWhereItCollides) {
    Load(1);
    for (const char* name : {"Ground", "Wall-North", "Wall-South", "Wall-East", "Wall-West", "Ramp", "Obstacle",
                             "Cone-0", "Cone-29", "Car-0/Cabin"}) {
        GameObject* go = UI::Find(name);
        ASSERT_NE(go, nullptr) << name;
        MeshRenderer* r = Drawn(go);
        ASSERT_NE(r, nullptr) << name << " has no mesh and material to draw";
        // Comparing both corners, not just the size, also catches a mesh of the right size drawn
        // in the wrong place.
        const Bounds drawn = r->bounds(), solid = go->GetComponent<Collider>()->bounds();
        ExpectNear(drawn.min(), solid.min(), kMargin, std::string(name) + " min");
        ExpectNear(drawn.max(), solid.max(), kMargin, std::string(name) + " max");
    }
    EXPECT_TRUE(Drawn(GameObject::Find("Road")));
    EXPECT_TRUE(GameObject::Find("Ground")->GetComponent<MeshRenderer>()->receiveShadows());

    // The body is its box from the top down to the suspension mounts, so the wheels show below it.
    GameObject* car = GameObject::Find("Car-0");
    MeshRenderer* body = Drawn(car);
    ASSERT_NE(body, nullptr);
    const Bounds drawn = body->bounds(), solid = car->GetComponent<Collider>()->bounds();
    // Only x and z are compared on both sides here. The body's underside is meant to differ from
    // the collider's, so y is checked separately below.
    for (float Vector3::*axis : {&Vector3::x, &Vector3::z}) {
        EXPECT_NEAR(drawn.min().*axis, solid.min().*axis, kMargin);
        EXPECT_NEAR(drawn.max().*axis, solid.max().*axis, kMargin);
    }
    EXPECT_NEAR(drawn.max().y, solid.max().y, kMargin);
    // The gap of 0.1 is larger than kMargin, so the collision margin alone cannot satisfy it.
    EXPECT_GT(drawn.min().y, solid.min().y + 0.1f);
    int wheelsBelow = 0;
    // The search includes the car's own renderer, so the body is skipped, and the cabin is skipped
    // by name. What remains counts when its lowest point is more than 0.2 under the body's. The
    // check asks for at least four, so a wheel may be drawn in several parts.
    for (auto* wheel : car->GetComponentsInChildren<MeshRenderer>())
        if (wheel != body && wheel->gameObject()->name() != "Cabin" && wheel->bounds().min().y < drawn.min().y - 0.2f)
            ++wheelsBelow;
    EXPECT_GE(wheelsBelow, 4);
}

TEST_F(SandboxLookTest, CarsWearBrightMetallicPaintEachItsOwn) {
    Load(6);
    std::vector<Color> paints;
    for (int i = 0; i < 6; ++i) {
        MeshRenderer* r = Drawn(GameObject::Find("Car-" + std::to_string(i)));
        ASSERT_NE(r, nullptr) << i;
        const Color c = r->sharedMaterial()->color();
        float h, s, v;
        Color::RGBToHSV(c, h, s, v);
        // High saturation rules out greys and white, and high value rules out dark paint.
        EXPECT_GT(s, 0.6f) << i;
        EXPECT_GT(v, 0.6f) << i;
        EXPECT_GT(r->sharedMaterial()->GetFloat("_Metallic"), 0.3f) << i;
        // Each car is compared with those before it, 15 pairs for six cars. The distance is the
        // sum of the channel differences, so a small change in one channel is not enough.
        for (size_t j = 0; j < paints.size(); ++j) {
            const Color& o = paints[j];
            EXPECT_GT(std::fabs(c.r - o.r) + std::fabs(c.g - o.g) + std::fabs(c.b - o.b), 0.25f) << i << " vs " << j;
        }
        paints.push_back(c);
    }
}

TEST_F(SandboxLookTest, TheSunCastsHardShadows) {
    Load(1);
    Light* sun = RenderSettings::sun();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->type(), LightType::Directional);
    EXPECT_EQ(sun->shadows(), LightShadows::Hard);
    // For a unit direction, y below -0.5 means the light falls at more than 30 degrees below the
    // horizontal.
    EXPECT_LT(sun->transform()->forward().y, -0.5f);  // shining down
    EXPECT_EQ(RenderSettings::ambientMode(), AmbientMode::Trilight);
    EXPECT_GT(RenderSettings::ambientSkyColor().grayscale(), 0.2f);
}

TEST_F(SandboxLookTest, HudShowsTheFollowedCarsSpeedAndGear) {
    Load(2);
    Text* title = Label("HUD/Title");
    Text* speed = Label("HUD/Speed");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(title->text(), "Sandbox");
    auto* car0 = GameObject::Find("Car-0")->GetComponent<VehiclePhysics>();
    auto* car1 = GameObject::Find("Car-1")->GetComponent<VehiclePhysics>();
    // The second car is held slow so that the two readouts differ: above 50 for the first car and
    // below 40 for the second. A HUD that kept showing the first car would then fail.
    car1->GetComponent<SandboxDriver>()->cruiseSpeed = 30.0f;
    StepSeconds(5.0f);
    ASSERT_GT(car0->speed(), 50.0f);
    // The text is put together by hand here instead of through Readout, which checks the format as
    // well. Gears count from zero inside and from one on screen.
    EXPECT_EQ(speed->text(),
              std::to_string(std::lround(car0->speed())) + " km/h  " + std::to_string(car0->currentGear() + 1));
    EXPECT_GE(car0->currentGear(), 1) << "driven up through the gears";

    // Following another car shows that car's numbers from the next frame.
    GameObject::Find("VehicleCamera")->GetComponent<VehicleCamera>()->SetTarget(car1->transform());
    Step();
    EXPECT_EQ(speed->text(), SandboxHud::Readout(car1->speed(), car1->currentGear(), car1->direction()));
    EXPECT_LT(car1->speed(), 40.0f);
}

TEST(SandboxHudReadout, WholeKilometresPerHourThenTheGear) {
    // Speeds round to the nearest whole number, so 199.6 shows 200. Gear 2 shows as 3, while
    // direction -1 shows R in place of the number.
    struct Case {
        float speed;
        int gear, direction;
        const char* text;
    } cases[] = {{87.4f, 2, 1, "87 km/h  3"},
                 {0.4f, 0, 1, "0 km/h  1"},
                 {199.6f, 5, 1, "200 km/h  6"},
                 {12.6f, 0, -1, "13 km/h  R"}};
    for (const Case& c : cases) EXPECT_EQ(SandboxHud::Readout(c.speed, c.gear, c.direction), c.text) << c.text;
}

// Each triangle's left-handed cross product points along its vertices' normals and out of the shape.
void ExpectOutwardFaces(const Mesh& mesh, const Vector3& inside, bool flat, const char* what) {
    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    ASSERT_EQ(n.size(), v.size()) << what;
    const std::vector<int> t = mesh.triangles();
    ASSERT_FALSE(t.empty()) << what;
    int wrong = 0, outward = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const Vector3 a = v[size_t(t[i])], b = v[size_t(t[i + 1])], c = v[size_t(t[i + 2])];
        const Vector3 face = Vector3::Cross(b - a, c - a);
        // The summed normals stand for the triangle's average direction. A triangle without area
        // has a zero cross product and also counts as wrong.
        if (Vector3::Dot(face, n[size_t(t[i])] + n[size_t(t[i + 1])] + n[size_t(t[i + 2])]) <= 0.0f) ++wrong;
        // For a solid, outward is from the inside point to the triangle's centre, which suits
        // convex shapes such as the box and cone. A flat shape has no inside, so its faces must
        // point up.
        const Vector3 away = flat ? Vector3::up : (a + b + c) / 3.0f - inside;
        if (Vector3::Dot(face, away) > 0.0f) ++outward;
    }
    EXPECT_EQ(wrong, 0) << what;
    EXPECT_EQ(outward, static_cast<int>(t.size() / 3)) << what;
    for (const Vector3& nn : n) EXPECT_NEAR(nn.magnitude(), 1.0f, 1e-4f) << what;
}

TEST(PrimitiveMeshes, ShapesHaveTheirSizeAndFaceOutwards) {
    const Vector3 c(1, 2, -3);
    auto box = PrimitiveMeshes::Box(Vector3(4, 0.5f, 2), c);
    ExpectNear(box->bounds().center, c, 1e-5f, "box centre");
    ExpectNear(box->bounds().size(), Vector3(4, 0.5f, 2), 1e-5f, "box size");
    // Six faces with four corners each. Corners are not shared between faces, because each face
    // needs its own normal there.
    EXPECT_EQ(box->vertexCount(), 24);
    ExpectOutwardFaces(*box, c, false, "box");

    // 10 segments become 12, so the base reaches the box's four sides.
    auto cone = PrimitiveMeshes::Cone(0.2f, 0.7f, 10, c);
    ExpectNear(cone->bounds().center, c, 1e-5f, "cone centre");
    ExpectNear(cone->bounds().size(), Vector3(0.4f, 0.7f, 0.4f), 1e-5f, "cone size");
    // Twelve triangles for the side and twelve for the base, three indices each. With only 10
    // segments starting on the x axis, z would reach just 0.2 * sin 72 = 0.19.
    EXPECT_EQ(cone->triangles().size(), 2u * 12u * 3u);
    ExpectOutwardFaces(*cone, c, false, "cone");

    auto ring = PrimitiveMeshes::Ring(113, 127, 64);
    // The outer radius of 127 sets the width, 2 * 127 = 254, and the height is zero.
    ExpectNear(ring->bounds().size(), Vector3(254, 0, 254), 1e-3f, "ring size");
    ExpectOutwardFaces(*ring, Vector3::zero, true, "ring");
}

}  // namespace
