/*
 * Steers a car round the loop by turning a navigation agent's wish into pedal and wheel input.
 * Start finds the car on the same object and hangs the agent below it; Update works out the car's
 * angle on the loop and gives the agent a destination; FixedUpdate reads the agent's desired
 * velocity and sets steering, gas and brake. Without a car all three do nothing.
 */
#include "sandbox/SandboxDriver.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "nav/NavMeshAgent.h"
#include "sandbox/SandboxScene.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleWheel.h"

namespace {
// The loop is followed point by point, one every 15 degrees.
constexpr float kStep = 15.0f;
}  // namespace

void SandboxDriver::Start() {
    car_ = GetComponent<VehiclePhysics>();
    if (!car_) return;
    car_->SetAIControlled(true);
    // The path finder rides on the front axle, as the game's AI drivers have it.
    GameObject* nav = GameObject::Create("Navigator", transform());
    auto* agent = nav->AddComponent<NavMeshAgent>();
    agent->SetRadius(1.0f);
    agent->SetHeight(1.0f);
    // The speed has no bearing on the car: FixedUpdate normalizes the desired velocity and takes
    // the pace from cruiseSpeed.
    agent->SetSpeed(1.0f);
    agent->SetAngularSpeed(100000.0f);
    agent->SetAcceleration(100000.0f);
    agent->SetAvoidancePriority(99);
    // The agent must not move or turn its own object, which is a child of the car and rides along
    // with it.
    agent->SetUpdatePosition(false);
    agent->SetUpdateRotation(false);
    agent->SetAutoBraking(false);
    agent_ = agent;
}

void SandboxDriver::Update() {
    if (!car_ || !agent_) return;
    const Vector3 p = transform()->position();
    // The inverse of SandboxScene::LoopPoint, from -180 to 180 degrees. The jump at the far side
    // does no harm, as 195 and -165 degrees give the same loop point.
    angle_ = std::atan2(p.x, p.z) * Mathf::Rad2Deg;
    const float front = car_->frontLeftWheel() ? car_->frontLeftWheel()->transform()->localPosition().z : 1.3f;
    agent_->transform()->SetLocalPosition(Vector3(0, 0, front));
    // The next loop point at least lookAhead degrees on.
    const float ahead = angle_ + lookAhead * static_cast<float>(direction);
    // At 10 degrees with lookAhead 8, direction 1 gives 18 and rounds up to 30; direction -1 gives
    // 2 and rounds down to 0.
    const float snapped = (direction > 0 ? std::ceil(ahead / kStep) : std::floor(ahead / kStep)) * kStep;
    if (agent_->isOnNavMesh()) agent_->SetDestination(SandboxScene::LoopPoint(snapped));
}

void SandboxDriver::FixedUpdate() {
    if (!car_) return;
    Vector3 want = agent_ && agent_->hasPath() ? agent_->desiredVelocity() : Vector3::zero;
    // With no path yet, or a wish too short to give a direction, the car follows the loop's
    // tangent at its last known angle.
    if (want.sqrMagnitude() < 1e-6f) want = SandboxScene::LoopHeading(angle_) * static_cast<float>(direction);
    const Vector3 local = transform()->InverseTransformDirection(want.normalized());
    // local.x is the sideways part of a unit vector, so full lock is reached from about 0.67,
    // roughly 42 degrees off the nose.
    car_->SetSteerInput(Mathf::Clamp(local.x * 1.5f, -1.0f, 1.0f));
    // With cruiseSpeed 80 the gas is full up to 70, half at 75 and zero from 80. The brake comes
    // in above 90, so the car coasts in between and does not flick from one pedal to the other.
    car_->SetGasInput(Mathf::Clamp01((cruiseSpeed - car_->speed()) / 10.0f));
    car_->SetBrakeInput(car_->speed() > cruiseSpeed + 10.0f ? 0.3f : 0.0f);
}
