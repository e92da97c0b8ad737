#pragma once
// An agent that finds its way over the navigation mesh. Given a destination it keeps a path to it and
// reports desiredVelocity: the velocity (at `speed`) that follows the path from where the agent is now.
// With updatePosition it also walks its transform along the path, held on the mesh; game code may move
// the transform itself at any time (the path follows from the new place).
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "nav/NavMeshPath.h"

class NavMeshAgent : public Behaviour {
public:
    float radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void SetHeight(float h) { height_ = h; }
    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    // Degrees per second.
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float s) { angularSpeed_ = s; }
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float a) { acceleration_ = a; }
    int avoidancePriority() const { return avoidancePriority_; }
    void SetAvoidancePriority(int p) { avoidancePriority_ = p; }
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float d) { stoppingDistance_ = d; }
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool b) { autoBraking_ = b; }
    bool updatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool u) { updatePosition_ = u; }
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool u) { updateRotation_ = u; }
    bool isStopped() const { return isStopped_; }
    void SetIsStopped(bool s) { isStopped_ = s; }

    // False (and nothing changes) when the agent or the target is off the mesh.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return destination_; }
    void ResetPath();
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    const NavMeshPath& path() const { return path_; }
    NavMeshPathStatus pathStatus() const { return path_.status(); }
    // The corner the agent heads for now.
    Vector3 steeringTarget() const;
    float remainingDistance() const;

    Vector3 desiredVelocity() const;
    Vector3 velocity() const { return velocity_; }
    // Whether the agent stands on the mesh (within its radius and height).
    bool isOnNavMesh() const;
    // Moves the agent to the nearest point of the mesh at `position`, dropping its path.
    bool Warp(const Vector3& position);

protected:
    void Update() override;

private:
    void Repath(const Vector3& from);
    void AdvanceCorners(const Vector3& from);

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float speed_ = 3.5f;
    float angularSpeed_ = 120.0f;
    float acceleration_ = 8.0f;
    int avoidancePriority_ = 50;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;

    bool hasPath_ = false;
    Vector3 destination_;
    NavMeshPath path_;
    size_t corner_ = 0;  // index of the corner being approached
    Vector3 velocity_;
    float repathTimer_ = 0.0f;
};
