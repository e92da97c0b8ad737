// The navigation mesh built from a scene's colliders, paths around an obstacle, and the agent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/GameObject.h"
#include "nav/NavMesh.h"
#include "nav/NavMeshAgent.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace {

class NavTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::Install();
        // 60 x 60 ground; a wall 20 wide and 3 high across the middle; a loose crate that must not count.
        Box("Ground", Vector3(0, -0.5f, 0), Vector3(60, 1, 60));
        Box("Wall", Vector3(0, 1.5f, 0), Vector3(20, 3, 2));
        Box("Crate", Vector3(20, 0.5f, 20), Vector3(1, 1, 1))->AddComponent<Rigidbody>();
        ASSERT_TRUE(NavMesh::BuildFromScene());
    }
    GameObject* Box(const char* name, const Vector3& pos, const Vector3& size) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    static bool InsideWall(const Vector3& p) { return std::fabs(p.x) < 10.0f && std::fabs(p.z) < 1.0f; }
};

TEST_F(NavTest, MeshCoversTheGroundButNotTheWall) {
    EXPECT_GT(NavMesh::polygonCount(), 0);
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(Vector3(5, 1, -10), hit, 2.0f));
    EXPECT_NEAR(hit.position.x, 5.0f, 0.3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
    // The wall's footprint (grown by the agent radius) is not walkable ground.
    ASSERT_TRUE(NavMesh::SamplePosition(Vector3(0, 0, 0), hit, 2.0f));
    EXPECT_FALSE(InsideWall(hit.position));
    EXPECT_NEAR(std::fabs(hit.position.z), 1.5f, 0.35f);
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0, 10, 0), hit, 2.0f));
    // Its top is mesh too, but out of reach from the ground.
    ASSERT_TRUE(NavMesh::SamplePosition(Vector3(0, 3, 0), hit, 0.5f));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(5, 0, -10), Vector3(0, 3, 0), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    // The loose crate left the ground under it walkable.
    ASSERT_TRUE(NavMesh::SamplePosition(Vector3(20, 0, 20), hit, 0.5f));
    EXPECT_LT(hit.distance, 0.3f);
}

TEST_F(NavTest, PathGoesAroundTheObstacle) {
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(Vector3(0, 0, -15), Vector3(0, 0, 15), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners().size(), 3u);
    // Straight through would be 30; around an end of the wall it is longer.
    EXPECT_GT(path.length(), 34.0f);
    for (const Vector3& c : path.corners()) EXPECT_FALSE(InsideWall(c));
    EXPECT_NEAR(path.corners().back().z, 15.0f, 0.3f);
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(0, 0, -15), Vector3(200, 0, 0), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavTest, AgentDesiredVelocityLeadsAroundToADestinationBehindTheWall) {
    GameObject* go = GameObject::Create("Agent");
    go->transform()->SetPosition(Vector3(0, 0, -15));
    auto* agent = go->AddComponent<NavMeshAgent>();
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(Vector3(0, 0, 15)));
    // Not straight at the target: the first leg heads for an end of the wall.
    const Vector3 first = agent->desiredVelocity();
    EXPECT_NEAR(first.magnitude(), agent->speed(), 1e-3f);
    EXPECT_GT(std::fabs(first.x), 0.3f * first.magnitude());

    bool crossed = false;
    for (int i = 0; i < 60 * 20 && agent->remainingDistance() > 0.2f; ++i) {
        Step();
        crossed |= InsideWall(go->transform()->position());
    }
    EXPECT_FALSE(crossed);
    EXPECT_NEAR(go->transform()->position().x, 0.0f, 0.3f);
    EXPECT_NEAR(go->transform()->position().z, 15.0f, 0.3f);
    Step(30);
    EXPECT_LT(agent->desiredVelocity().magnitude(), 0.05f);
}

TEST_F(NavTest, DesiredVelocityFollowsAnAgentMovedByGameCode) {
    // The way a car drives an agent: its own position is reset every frame, it only steers.
    GameObject* go = GameObject::Create("Navigator");
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->SetUpdatePosition(false);
    go->transform()->SetPosition(Vector3(-5, 0, -15));
    ASSERT_TRUE(agent->SetDestination(Vector3(0, 0, 15)));
    Vector3 p(-5, 0, -15);
    bool crossed = false;
    for (int i = 0; i < 60 * 30 && Vector3::Distance(p, Vector3(0, 0, 15)) > 0.5f; ++i) {
        p += agent->desiredVelocity().normalized() * (5.0f / 60.0f);  // the "car" moves at 5 m/s
        go->transform()->SetPosition(p);
        Step();
        crossed |= InsideWall(p);
    }
    EXPECT_FALSE(crossed);
    EXPECT_LT(Vector3::Distance(p, Vector3(0, 0, 15)), 0.6f);
}

TEST_F(NavTest, OffTheMeshAgentsRefuseDestinationsAndWarpBack) {
    GameObject* go = GameObject::Create("Agent");
    go->transform()->SetPosition(Vector3(0, 20, 0));
    auto* agent = go->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination(Vector3(0, 0, 15)));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->Warp(Vector3(500, 0, 0)));
    ASSERT_TRUE(agent->Warp(Vector3(10, 0.5f, 10)));
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(go->transform()->position().y, 0.0f, 0.3f);
}

TEST_F(NavTest, ShutdownDropsTheMesh) {
    EXPECT_TRUE(NavMesh::HasData());
    Engine::Shutdown();
    EXPECT_FALSE(NavMesh::HasData());
    Engine::Init(MakeConfig());
}

}  // namespace
