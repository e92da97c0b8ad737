/*
 * Builds the whole driving scene in code. RegisterSandboxScene ties the scene name to Build, which
 * lays out light, ground, road, walls and props, builds the navigation mesh from them, and then
 * adds the character, the cars, the camera and the HUD. That order matters: the mesh needs the
 * solids in place, the camera needs the first car, and the HUD needs the camera. LoopPoint and
 * LoopHeading define the circle that the props, the spawn places and SandboxDriver share.
 */
#include "sandbox/SandboxScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "character/CharacterBuilder.h"
#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "nav/NavMesh.h"
#include "physics/BoxCollider.h"
#include "physics/LayerMask.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "sandbox/PrimitiveMeshes.h"
#include "sandbox/SandboxDriver.h"
#include "sandbox/SandboxHud.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleTemplate.h"
#include "vehicle/WheelParts.h"

namespace {

// -1 means no count has been set. The value belongs to the process, so it holds for later loads of
// the scene too.
int g_carCount = -1;

// Each call makes a new material; objects that are to share one must be handed the same pointer.
std::shared_ptr<Material> Paint(const Color& color, float metallic, float smoothness) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(color);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", smoothness);
    return m;
}

// Adds a filter and a renderer, so it is meant to run once per object. It adds no collider: what
// it shows is solid if the caller makes it so.
void Show(GameObject* go, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
}

// A solid box, drawn as the box it collides as.
GameObject* Block(const std::string& name, const Vector3& position, const Vector3& size,
                  std::shared_ptr<Material> material, const Quaternion& rotation = Quaternion::identity,
                  const char* layer = "Default") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, rotation);
    const int l = LayerMask::NameToLayer(layer);
    // A layer name the project does not know gives a negative number, which becomes layer 0.
    go->SetLayer(l >= 0 ? l : 0);
    go->AddComponent<BoxCollider>()->SetSize(size);
    Show(go, PrimitiveMeshes::Box(size), std::move(material));
    return go;
}

void Lighting() {
    GameObject* go = GameObject::Create("Sun");
    // Afternoon sun from the outside of the loop's first stretch, so the first car's shadow falls across
    // the road beside it, in the chase camera's view.
    go->transform()->SetRotation(Quaternion::Euler(40, 180, 0));
    auto* sun = go->AddComponent<Light>();
    sun->SetType(LightType::Directional);
    sun->SetColor(Color(1.0f, 0.96f, 0.88f, 1.0f));
    sun->SetIntensity(1.1f);
    sun->SetShadows(LightShadows::Hard);
    sun->SetShadowStrength(0.8f);
    RenderSettings::SetSun(sun);
    RenderSettings::SetAmbientMode(AmbientMode::Trilight);
    RenderSettings::SetAmbientSkyColor(Color(0.42f, 0.50f, 0.62f, 1.0f));
    RenderSettings::SetAmbientEquatorColor(Color(0.36f, 0.38f, 0.40f, 1.0f));
    RenderSettings::SetAmbientGroundColor(Color(0.20f, 0.19f, 0.18f, 1.0f));
    RenderSettings::SetAmbientIntensity(1.0f);
}

}  // namespace

void RegisterSandboxScene() {
    SceneManager::RegisterScene(SandboxScene::kSceneName, [](Scene) { SandboxScene::Build(); });
}

// A negative count is stored as 0, which means no cars and still counts as set.
void SandboxScene::SetCarCount(int count) { g_carCount = std::max(0, count); }

// A count from SetCarCount wins over the environment variable, and that over the default of 1.
// atoi reads text without a leading number as 0, so such a value spawns no cars, while a negative
// number falls through to 1.
int SandboxScene::carCount() {
    if (g_carCount >= 0) return g_carCount;
    if (const char* env = std::getenv("BRIMOR_SANDBOX_CARS")) {
        const int n = std::atoi(env);
        if (n >= 0) return n;
    }
    return 1;
}

// Angle 0 is (0, 0, 120) and 90 is (120, 0, 0). Scaling the result by r / kLoopRadius gives the
// point at the same angle on a circle of radius r.
Vector3 SandboxScene::LoopPoint(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    return Vector3(kLoopRadius * std::sin(a), 0.0f, kLoopRadius * std::cos(a));
}

// The unit tangent towards growing angles: (1, 0, 0) at 0 and (0, 0, -1) at 90 degrees.
// Multiplying it by -1 gives the other way round.
Vector3 SandboxScene::LoopHeading(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    return Vector3(std::cos(a), 0.0f, -std::sin(a));
}

void SandboxScene::Build() {
    // Physics and the wheel prefabs are set up first, ahead of the first collider and the first
    // car.
    Physics::Install();
    WheelParts::RegisterPrefabs();

    Lighting();
    const auto asphalt = Paint(Color(0.40f, 0.40f, 0.41f, 1.0f), 0.0f, 0.1f);
    const auto tarmac = Paint(Color(0.21f, 0.21f, 0.22f, 1.0f), 0.0f, 0.2f);
    const auto concrete = Paint(Color(0.72f, 0.70f, 0.66f, 1.0f), 0.0f, 0.1f);
    const auto ramp = Paint(Color(0.62f, 0.50f, 0.16f, 1.0f), 0.0f, 0.2f);
    const auto block = Paint(Color(0.55f, 0.30f, 0.22f, 1.0f), 0.0f, 0.2f);
    const auto orange = Paint(Color(1.0f, 0.42f, 0.05f, 1.0f), 0.0f, 0.4f);

    // One unit thick and centred at -0.5, so its top lies at y = 0, the height the other pieces
    // are placed against.
    GameObject* ground =
        Block("Ground", Vector3(0, -0.5f, 0), Vector3(400, 1, 400), asphalt, Quaternion::identity, "Ground");
    // Shadows fall on it; it casts none worth the shadow map's room.
    ground->GetComponent<MeshRenderer>()->SetShadowCastingMode(ShadowCastingMode::Off);
    // The loop painted darker, a hair above the ground so the two never fight for a pixel.
    GameObject* road = GameObject::Create("Road");
    road->transform()->SetPosition(Vector3(0, 0.02f, 0));
    // Drawn without a collider, so the wheels roll on the ground below it. It spans radius 113 to
    // 127 in 180 steps of 2 degrees.
    Show(road, PrimitiveMeshes::Ring(kLoopRadius - kRoadHalfWidth, kLoopRadius + kRoadHalfWidth, 180), tarmac);
    road->GetComponent<MeshRenderer>()->SetShadowCastingMode(ShadowCastingMode::Off);

    // The walls' inner faces stand at 200, right at the ground's edge. Their length of 402 reaches
    // the outer faces at 201, so the corners are closed.
    Block("Wall-North", Vector3(0, 1.5f, 200.5f), Vector3(402, 3, 1), concrete);
    Block("Wall-South", Vector3(0, 1.5f, -200.5f), Vector3(402, 3, 1), concrete);
    Block("Wall-East", Vector3(200.5f, 1.5f, 0), Vector3(1, 3, 402), concrete);
    Block("Wall-West", Vector3(-200.5f, 1.5f, 0), Vector3(1, 3, 402), concrete);
    // A ramp on the inside of the loop, rising the way the cars drive, its low edge on the ground.
    const float rampAt = 60.0f;
    // Centred at radius 106 and 8 wide, the ramp ends at 110, clear of the road's edge at 113.
    // Tilted by 10 degrees, its 7 unit half length drops 1.22 and its half thickness adds 0.20, so
    // the top starts at 1 - 1.22 + 0.20 = -0.02, with no step to hit. A change of length, tilt or
    // height needs this sum again.
    Block("Ramp", LoopPoint(rampAt) * ((kLoopRadius - 14.0f) / kLoopRadius) + Vector3(0, 1.0f, 0), Vector3(8, 0.4f, 14),
          ramp, Quaternion::LookRotation(LoopHeading(rampAt)) * Quaternion::Euler(-10, 0, 0));
    // A block inside the loop to path around.
    Block("Obstacle", Vector3(0, 2, 40), Vector3(30, 4, 6), block);
    // A slalom of loose cones along the outer verge of the first laps' start: a box to collide, a cone
    // of its size to see.
    const Vector3 coneSize(0.4f, 0.7f, 0.4f);
    // All the cones share this one mesh and one material.
    const auto coneMesh = PrimitiveMeshes::Cone(coneSize.x * 0.5f, coneSize.y, 16);
    const int propsLayer = LayerMask::NameToLayer("PropsDefault");
    for (int i = 0; i < 30; ++i) {
        GameObject* cone = GameObject::Create("Cone-" + std::to_string(i));
        // Even cones stand at radius 131 and odd ones at 129, every 2 degrees from 14 to 72, which
        // makes the zigzag.
        const float r = kLoopRadius + kRoadHalfWidth + ((i % 2) ? 2.0f : 4.0f);
        cone->transform()->SetPosition(LoopPoint(14.0f + 2.0f * static_cast<float>(i)) * (r / kLoopRadius) +
                                       Vector3(0, coneSize.y * 0.5f, 0));
        cone->SetLayer(propsLayer >= 0 ? propsLayer : 0);
        cone->AddComponent<BoxCollider>()->SetSize(coneSize);
        Show(cone, coneMesh, orange);
        cone->SetTag("Cone");
        cone->AddComponent<Rigidbody>()->SetMass(4.0f);
    }

    NavMeshBuildSettings nav;
    nav.agentRadius = 1.0f;
    nav.agentHeight = 1.0f;
    nav.cellSize = 0.5f;
    nav.cellHeight = 0.2f;
    // Built after the solids and before the character and the cars, so those are not there to be
    // taken for obstacles. A failure is logged and the scene is still finished; SandboxDriver then
    // steers by the loop's tangent.
    if (!NavMesh::BuildFromScene(nav)) Debug::LogError("[Sandbox] The navigation mesh could not be built.");

    CharacterBuilder::Build("Tovel", Vector3(-20, 0, -30));
    std::vector<VehiclePhysics*> cars = SpawnCars(carCount());

    GameObject* rig = GameObject::Create("VehicleCamera");
    auto* cam = rig->AddComponent<VehicleCamera>();
    GameObject* view = GameObject::Create("Camera", rig->transform());
    view->SetTag("MainCamera");
    view->AddComponent<Camera>();
    // With no cars the camera keeps no target and the HUD's speed line stays blank.
    if (!cars.empty()) {
        cam->SetTarget(cars.front()->transform());
        cam->Snap();
    }
    SandboxHud::Create(cam);
}

Color SandboxScene::CarPaint(int index) {
    // Golden-ratio steps round the colour wheel never land on a hue twice.
    const float hue = std::fmod(0.02f + 0.618034f * static_cast<float>(index < 0 ? 0 : index), 1.0f);
    return Color::HSVToRGB(hue, 0.85f, 0.92f);
}

std::vector<VehiclePhysics*> SandboxScene::SpawnCars(int count) {
    std::vector<VehiclePhysics*> out;
    // A count of zero or less does not load the template; that and a template that fails to load
    // both give an empty list.
    const VehicleTemplate* t = count > 0 ? VehicleBuilder::LoadTemplate("Sandbox-Car") : nullptr;
    if (!t) return out;
    // The body as its collision box, but with its underside lifted to the suspension mounts so the lower
    // halves of the wheels show beneath it, as under wheel arches.
    const float top = t->BodyCenter.y + t->BodySize.y * 0.5f;
    float bottom = t->BodyCenter.y - t->BodySize.y * 0.5f;
    // The highest mount decides, but no higher than the middle of the box. With the box from 0.2
    // to 1.2, mounts at 0.4 lift the underside to 0.4, and mounts at 0.9 lift it to 0.7. Just the
    // drawn mesh changes, not the collision box.
    for (const WheelTemplate& w : t->Wheels)
        bottom = std::max(bottom, std::min(w.Position.y, top - 0.5f * t->BodySize.y));
    const auto bodyMesh = PrimitiveMeshes::Box(Vector3(t->BodySize.x, top - bottom, t->BodySize.z),
                                               Vector3(t->BodyCenter.x, 0.5f * (top + bottom), t->BodyCenter.z));
    const auto cabinMesh = PrimitiveMeshes::Box(t->CabinSize, t->CabinCenter);
    const auto glass = Paint(Color(0.14f, 0.17f, 0.21f, 1.0f), 0.3f, 0.9f);
    for (int i = 0; i < count; ++i) {
        // Three cars stand at 0, 120 and 240 degrees. The first is always at 0, and it is the one
        // Build points the camera at.
        const float at = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        const Vector3 heading = LoopHeading(at);
        GameObject* car = VehicleBuilder::Build(*t, "Car-" + std::to_string(i));
        car->transform()->SetPositionAndRotation(LoopPoint(at) + Vector3(0, 0.3f, 0),
                                                 Quaternion::LookRotation(heading));
        // Each car gets its own paint, while the body mesh, the cabin mesh and the glass are
        // shared.
        Show(car, bodyMesh, Paint(CarPaint(i), 0.6f, 0.75f));
        if (Transform* cabin = car->transform()->Find("Cabin")) Show(cabin->gameObject(), cabinMesh, glass);
        // Added once the car is built, since the driver's Start looks for VehiclePhysics on this
        // same object.
        car->AddComponent<SandboxDriver>();
        out.push_back(car->GetComponent<VehiclePhysics>());
    }
    return out;
}
