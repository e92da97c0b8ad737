#pragma once
// Base of every collider. A collider takes part while it is enabled and its object is active; it moves
// with its rigidbody (its own or the nearest parent's), or stays where its transform puts it.
// Triggers report overlaps (OnTriggerEnter/Exit) and never push.
#include <memory>

#include "engine/math/Bounds.h"
#include "engine/math/Ray.h"
#include "engine/object/Behaviour.h"
#include "physics/RaycastHit.h"

class Rigidbody;
struct ColliderState;

class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Surface material: friction coefficient and restitution of contacts.
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    // The rigidbody this collider moves with, null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider.
    Bounds bounds() const;
    // A ray against this collider alone.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    // Internal to the physics layer.
    ColliderState* state() const { return state_.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The shape changed (size, centre...): rebuild it before the next step or query.
    void MarkShapeDirty();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    std::unique_ptr<ColliderState> state_;
};
