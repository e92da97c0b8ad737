#pragma once
// Drives a car round the sandbox's loop the way the game's AI does: a navigation agent on the front
// axle heads for the next point of the loop, its desired velocity sets the steering, the throttle holds
// a cruising speed.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class NavMeshAgent;
class VehiclePhysics;

class SandboxDriver : public Behaviour {
public:
    float cruiseSpeed = 80.0f;  // km/h
    float lookAhead = 8.0f;     // degrees of the loop ahead of the car's own place
    int direction = 1;          // 1 counter-clockwise seen from above, -1 the other way

    float lapAngle() const { return angle_; }

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    Ref<VehiclePhysics> car_;
    Ref<NavMeshAgent> agent_;
    float angle_ = 0.0f;  // where on the loop the car is, degrees
};
