/*
 * Passes a body's settings, velocities, forces and poses on to the Bullet body that the current
 * physics world holds for it. Ready looks that body up afresh and gives null when there is none.
 * In that case velocity setters leave their value in state_, getters answer from state_ or from
 * the transform, and forces are dropped. Settings live in the fields and in state_, and ApplyAll
 * tells the world to read them again. Poses go the other way round: the transform is written first
 * and the world then syncs from it.
 */
#include "physics/Rigidbody.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"
#include "internal/PhysicsWorld.h"
#include "physics/MeshCollider.h"

namespace {
// Const getters use this too, hence the cast. The result may be null and has to be tested at the
// point of use.
btRigidBody* Ready(const Rigidbody* rb) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->BodyOf(const_cast<Rigidbody*>(rb)) : nullptr;
}
// A dynamic body that can take forces now.
btRigidBody* Pushable(Rigidbody* rb) {
    // Tested before the lookup, so a push on a kinematic body neither reaches it nor wakes it.
    if (rb->isKinematic()) return nullptr;
    btRigidBody* b = Ready(rb);
    // Bullet does not integrate sleeping bodies, so without waking it first the push would have no
    // visible effect.
    if (b) b->activate(true);
    return b;
}
}  // namespace

Rigidbody::Rigidbody() : state_(std::make_unique<RigidbodyState>()) { state_->owner = this; }

Rigidbody::~Rigidbody() {
    // Covers destruction while the body is still in the world; one no longer marked as registered
    // is left alone.
    if (state_->registered)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::ApplyAll() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->BodySettingsChanged(this);
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats a mass of zero as a static body, so the floor keeps the mass positive:
    // SetMass(0) stores 1e-7.
    mass_ = std::max(1e-7f, mass);
    ApplyAll();
}
// Drag is only stored, with no call to the world, and negative input becomes 0.
void Rigidbody::SetDrag(float drag) { drag_ = std::max(0.0f, drag); }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = std::max(0.0f, drag); }
void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    ApplyAll();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    // Changed before the world is notified below, so that the new mode is what it finds.
    isKinematic_ = kinematic;
    if (kinematic) {
        // A kinematic body keeps no momentum of its own.
        if (btRigidBody* b = Ready(this)) {
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
        }
        // The kept velocities are cleared as well, or velocity() could still report the old motion
        // when there is no body.
        state_->pendingVelocity = state_->pendingAngularVelocity = Vector3::zero;
    }
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->BodySettingsChanged(this);
        // Mesh colliders below switch between their hull and their triangles.
        if (gameObject())
            for (MeshCollider* c : gameObject()->GetComponentsInChildren<MeshCollider>(true)) w->MarkShapeDirty(c);
    }
}

void Rigidbody::SetConstraints(int constraints) {
    constraints_ = constraints;
    ApplyAll();
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = Ready(this)) return FromBt(b->getLinearVelocity());
    return state_->pendingVelocity;
}
void Rigidbody::SetVelocity(const Vector3& v) {
    if (isKinematic_) return;
    // Stored before the lookup, so the value survives when there is no body yet.
    state_->pendingVelocity = v;
    if (btRigidBody* b = Ready(this)) {
        // The setter does not apply the linear factor itself, so it is multiplied in per axis:
        // with a factor of (1, 0, 1), a velocity of (3, 4, 5) becomes (3, 0, 5).
        b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
        b->activate(true);
    }
}
Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Ready(this)) return FromBt(b->getAngularVelocity());
    return state_->pendingAngularVelocity;
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (isKinematic_) return;
    state_->pendingAngularVelocity = w;
    if (btRigidBody* b = Ready(this)) {
        b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

Vector3 Rigidbody::centerOfMass() const {
    // The result is not needed; the call makes the world's lookup run before com is read.
    Ready(this);
    return state_->com;
}
void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    state_->customCom = true;
    state_->com = localPoint;
    ApplyAll();
}
void Rigidbody::ResetCenterOfMass() {
    // Only the flag is dropped here; com keeps its value until something else writes it.
    state_->customCom = false;
    ApplyAll();
}
Vector3 Rigidbody::worldCenterOfMass() const {
    // The origin of a Bullet body is its centre of mass, not the origin of the object.
    if (btRigidBody* b = Ready(this)) return FromBt(b->getWorldTransform().getOrigin());
    return transform()->TransformPoint(state_->com);
}

Vector3 Rigidbody::position() const {
    if (btRigidBody* b = Ready(this)) {
        const btTransform& w = b->getWorldTransform();
        // Steps back from the centre of mass to the object's origin. With no rotation, a body
        // origin of (5, 2, 0) and com (0, 1, 0) give (5, 1, 0).
        return FromBt(w.getOrigin()) - FromBt(w.getRotation()) * state_->com;
    }
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    if (btRigidBody* b = Ready(this)) return FromBt(b->getWorldTransform().getRotation());
    return transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
    transform()->SetPosition(p);
    // Syncing at once carries the new pose to the body, which position() reads in preference to
    // the transform.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms(Time::fixedDeltaTime());
}
void Rigidbody::SetRotation(const Quaternion& q) {
    transform()->SetRotation(q);
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncTransforms(Time::fixedDeltaTime());
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!isKinematic_) {
        SetPosition(p);
        return;
    }
    // A target is a full pose, so the first call fills the other half with the current rotation.
    // If a target is already set, its rotation is kept, which lets MovePosition and MoveRotation
    // be combined in either order.
    if (!state_->hasMoveTarget) state_->moveRotation = rotation();
    state_->hasMoveTarget = true;
    state_->movePosition = p;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!isKinematic_) {
        SetRotation(q);
        return;
    }
    if (!state_->hasMoveTarget) state_->movePosition = position();
    state_->hasMoveTarget = true;
    state_->moveRotation = q.normalized();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = Pushable(this);
    if (!b) return;
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
        // Bullet divides a force by the mass, so multiplying first cancels it: 3 m/s^2 on a mass
        // of 2 is applied as 6 N.
        case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass_)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * mass_)); break;
    }
}

// AddForce takes world vectors, so the local one is turned by the body's rotation first.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = Pushable(this);
    if (!b) return;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
        // The mass-independent modes change the angular velocity directly.
        case ForceMode::Acceleration:
            // One step's worth of acceleration is added: 10 rad/s^2 with a step of 0.02 s adds 0.2
            // rad/s. The angular factor is applied by hand because the setter ignores it.
            b->setAngularVelocity(b->getAngularVelocity() +
                                  ToBt(torque * Time::fixedDeltaTime()) * b->getAngularFactor());
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + ToBt(torque) * b->getAngularFactor());
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* b = Pushable(this);
    if (!b) return;
    // Bullet expects the offset from the centre of mass in world axes; a force whose line misses
    // that centre also turns the body.
    const btVector3 rel = ToBt(position) - b->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
        case ForceMode::Acceleration: b->applyForce(ToBt(force * mass_), rel); break;
        case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * mass_), rel); break;
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Adds the spin's share, angular velocity cross offset, to the linear velocity, with the
    // offset again taken from the centre of mass.
    if (btRigidBody* b = Ready(this))
        return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getWorldTransform().getOrigin()));
    return state_->pendingVelocity;
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Ready(this);
    // With no body the answer is false, not asleep.
    return b && !b->isActive();
}
void Rigidbody::Sleep() {
    if (btRigidBody* b = Ready(this); b && !isKinematic_) {
        // Cleared first so that the body does not resume its old motion when it is woken.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::WakeUp() {
    if (btRigidBody* b = Ready(this)) b->activate(true);
}
