/*
 * Drops the sandbox car onto flat ground and prints how it settles, frame by frame. It steps 120
 * frames and writes a line for the first 40: position, vertical speed, centre of mass, each
 * wheel's contact, compression and force, then rotation and spin. There are no expectations in it,
 * so the numbers are there to be read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "engine/GameObject.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "support/EngineFixture.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleWheel.h"
class Dbg : public EngineFixture {};
TEST_F(Dbg, Print) {
    Physics::Install();
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vector3(4000, 1, 4000));
    GameObject* go = VehicleBuilder::Spawn("Sandbox-Car", Vector3(0, 0.2f, -1500));
    auto* car = go->GetComponent<VehiclePhysics>();
    auto* rb = go->GetComponent<Rigidbody>();
    for (int i = 0; i < 120; ++i) {
        Step();
        if (i < 40) {
            auto p = go->transform()->position();
            printf("f%d pos %.3f %.3f %.3f v %.3f com %.3f wheels:", i, p.x, p.y, p.z, rb->velocity().y, rb->worldCenterOfMass().y);
            for (auto* w : car->allWheels()) { WheelHit h; w->GetGroundHit(h); printf(" %d/%.3f/%.0f", w->isGrounded(), w->compression(), h.force);}
            auto e = go->transform()->eulerAngles(); printf(" rot %.1f %.1f %.1f av %.2f", e.x, e.y, e.z, rb->angularVelocity().magnitude());
            printf(" n=%zu\n", car->allWheels().size());
        }
    }
}
