#pragma once
// A body simulated by the physics world. Its colliders are the non-trigger colliders on its object and
// on children that have no rigidbody of their own; their union is its shape.
// Setters work before the body has joined the world (they are kept until it does).
#include <memory>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"

enum class ForceMode {
    Force = 0,           // newtons, over the step, mass-dependent
    Impulse = 1,         // N*s at once, mass-dependent
    VelocityChange = 2,  // m/s at once, mass-independent
    Acceleration = 5,    // m/s^2 over the step, mass-independent
};

enum RigidbodyConstraints : int {
    RigidbodyConstraintsNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

struct RigidbodyState;

class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // clamped to >= 1e-7
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // A kinematic body is moved by its transform (or MovePosition) and pushes others without being pushed.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    int constraints() const { return constraints_; }
    void SetConstraints(int constraints);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);

    // Local to the object; by default the volume-weighted centre of its colliders.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    // The body's pose in the world (the object's transform after each step).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body and its transform.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // For kinematic bodies: reach this pose over the next step (others get pushed along).
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Velocity of a world point carried by the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Internal to the physics layer.
    RigidbodyState* state() const { return state_.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void ApplyAll();  // pushes every setting into the Bullet body

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = 0;
    std::unique_ptr<RigidbodyState> state_;
};
