#include "sandbox/SandboxScene.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "character/CharacterBuilder.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/SceneManager.h"
#include "nav/NavMesh.h"
#include "physics/BoxCollider.h"
#include "physics/LayerMask.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "sandbox/SandboxDriver.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/WheelParts.h"

namespace {

int g_carCount = -1;

GameObject* Block(const std::string& name, const Vector3& position, const Vector3& size,
                  const Quaternion& rotation = Quaternion::identity, const char* layer = "Default") {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPositionAndRotation(position, rotation);
    const int l = LayerMask::NameToLayer(layer);
    go->SetLayer(l >= 0 ? l : 0);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

}  // namespace

void RegisterSandboxScene() {
    SceneManager::RegisterScene(SandboxScene::kSceneName, [](Scene) { SandboxScene::Build(); });
}

void SandboxScene::SetCarCount(int count) { g_carCount = std::max(0, count); }

int SandboxScene::carCount() {
    if (g_carCount >= 0) return g_carCount;
    if (const char* env = std::getenv("BRIMOR_SANDBOX_CARS")) {
        const int n = std::atoi(env);
        if (n >= 0) return n;
    }
    return 1;
}

Vector3 SandboxScene::LoopPoint(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    return Vector3(kLoopRadius * std::sin(a), 0.0f, kLoopRadius * std::cos(a));
}

Vector3 SandboxScene::LoopHeading(float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    return Vector3(std::cos(a), 0.0f, -std::sin(a));
}

void SandboxScene::Build() {
    Physics::Install();
    WheelParts::RegisterPrefabs();

    Block("Ground", Vector3(0, -0.5f, 0), Vector3(400, 1, 400), Quaternion::identity, "Ground");
    Block("Wall-North", Vector3(0, 1.5f, 200.5f), Vector3(402, 3, 1));
    Block("Wall-South", Vector3(0, 1.5f, -200.5f), Vector3(402, 3, 1));
    Block("Wall-East", Vector3(200.5f, 1.5f, 0), Vector3(1, 3, 402));
    Block("Wall-West", Vector3(-200.5f, 1.5f, 0), Vector3(1, 3, 402));
    // A ramp rising towards +z, its low edge on the ground.
    Block("Ramp", Vector3(60, 1.0f, -60), Vector3(8, 0.4f, 14), Quaternion::Euler(-10, 0, 0));
    // A block inside the loop to path around.
    Block("Obstacle", Vector3(0, 2, 40), Vector3(30, 4, 6));
    // A slalom of loose cones.
    for (int i = 0; i < 30; ++i) {
        GameObject* cone = Block("Cone-" + std::to_string(i), Vector3(-60.0f + i * 4.0f, 0.35f, (i % 2) ? -18.0f : -22.0f),
                                 Vector3(0.4f, 0.7f, 0.4f), Quaternion::identity, "PropsDefault");
        cone->SetTag("Cone");
        cone->AddComponent<Rigidbody>()->SetMass(4.0f);
    }

    NavMeshBuildSettings nav;
    nav.agentRadius = 1.0f;
    nav.agentHeight = 1.0f;
    nav.cellSize = 0.5f;
    nav.cellHeight = 0.2f;
    if (!NavMesh::BuildFromScene(nav)) Debug::LogError("[Sandbox] The navigation mesh could not be built.");

    CharacterBuilder::Build("Tovel", Vector3(-20, 0, -30));
    std::vector<VehiclePhysics*> cars = SpawnCars(carCount());

    GameObject* rig = GameObject::Create("VehicleCamera");
    auto* cam = rig->AddComponent<VehicleCamera>();
    GameObject* view = GameObject::Create("Camera", rig->transform());
    view->SetTag("MainCamera");
    view->AddComponent<Camera>();
    if (!cars.empty()) {
        cam->SetTarget(cars.front()->transform());
        cam->Snap();
    }
}

std::vector<VehiclePhysics*> SandboxScene::SpawnCars(int count) {
    std::vector<VehiclePhysics*> out;
    for (int i = 0; i < count; ++i) {
        const float at = 360.0f * static_cast<float>(i) / static_cast<float>(count);
        const Vector3 heading = LoopHeading(at);
        GameObject* car = VehicleBuilder::Spawn("Sandbox-Car", LoopPoint(at) + Vector3(0, 0.3f, 0),
                                                Quaternion::LookRotation(heading));
        if (!car) break;
        car->SetName("Car-" + std::to_string(i));
        car->AddComponent<SandboxDriver>();
        out.push_back(car->GetComponent<VehiclePhysics>());
    }
    return out;
}
