// The sandbox scene as the client loads it: its pieces, a path around its obstacle, cars driving laps.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "nav/NavMesh.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "sandbox/SandboxDriver.h"
#include "sandbox/SandboxScene.h"
#include "support/EngineFixture.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"

namespace {

// Runs the sandbox scene with its physics, navigation mesh and driving cars, and checks that they
// work together. Each test picks its number of cars through Load, which registers the scene, sets
// the count, starts the engine on it and steps once. The driving test then steps for twelve
// seconds and compares each car with where it began.
class SandboxTest : public EngineFixture {
protected:
    void Load(int cars) {
        RegisterSandboxScene();
        SandboxScene::SetCarCount(cars);
        Engine::StartWith(SandboxScene::kSceneName);
        Step();
    }
};

TEST_F(SandboxTest, LoadsWithItsGroundWallsRampConesObstacleAndCar) {
    Load(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "sandbox");
    EXPECT_TRUE(Physics::IsInstalled());
    for (const char* name : {"Ground", "Wall-North", "Wall-South", "Wall-East", "Wall-West", "Ramp", "Obstacle",
                             "Tovel", "Car-0", "VehicleCamera"})
        EXPECT_NE(GameObject::Find(name), nullptr) << name;
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Cone").size(), 30u);
    EXPECT_TRUE(NavMesh::HasData());
    EXPECT_EQ(GameObject::Find("VehicleCamera")->GetComponent<VehicleCamera>()->target(),
              GameObject::Find("Car-0")->transform());
    // The ramp is something to drive up: a ray down its middle lands on it above the ground.
    RaycastHit hit;
    // The ray starts 10 above the ramp's position. Checking the collider's name and the height
    // rules out a hit on the ground.
    ASSERT_TRUE(
        Physics::Raycast(GameObject::Find("Ramp")->transform()->position() + Vector3(0, 10, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Ramp");
    EXPECT_GT(hit.point.y, 0.5f);
}

TEST_F(SandboxTest, PathsLeadAroundTheObstacle) {
    Load(0);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(0, 0, 20), Vector3(0, 0, 60), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    // Passing the obstacle at x = 15, z = 40 takes two legs of sqrt(20² + 15²) = 25, so 50 in all.
    // A way around its ends has to be longer.
    EXPECT_GT(path.length(), 50.0f);  // straight through would be 40
    for (const Vector3& c : path.corners()) EXPECT_FALSE(std::fabs(c.x) < 15.0f && std::fabs(c.z - 40.0f) < 3.0f);
}

TEST_F(SandboxTest, CarsDriveLapsWithoutLeavingTheLoop) {
    Load(3);
    auto cars = FindObjectsOfType<VehiclePhysics>();
    ASSERT_EQ(cars.size(), 3u);
    std::vector<float> start;
    // Start angles are taken before stepping and kept in the order of cars, so start[i] belongs to
    // cars[i].
    for (auto* car : cars) start.push_back(car->GetComponent<SandboxDriver>()->lapAngle());
    StepSeconds(12.0f);
    for (size_t i = 0; i < cars.size(); ++i) {
        VehiclePhysics* car = cars[i];
        const Vector3 p = car->transform()->position();
        EXPECT_TRUE(car->isGrounded()) << i;
        // 0.95 allows a tilt of about 18 degrees from upright.
        EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up), 0.95f) << i;
        EXPECT_NEAR(car->speed(), 80.0f, 12.0f) << i;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), SandboxScene::kLoopRadius, 10.0f) << i;
        // Round the loop in the driving direction (angles grow).
        float moved = car->GetComponent<SandboxDriver>()->lapAngle() - start[i];
        // Angles wrap at 360: from 350 to 70 gives -280, which becomes 80. This counts on less
        // than a full lap in the time driven.
        if (moved < 0.0f) moved += 360.0f;
        EXPECT_GT(moved, 60.0f) << i;
    }
}

}  // namespace
