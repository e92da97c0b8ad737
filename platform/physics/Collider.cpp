/*
 * Connects colliders to the current PhysicsWorld and holds the setters of all the collider kinds.
 * Enabling registers a collider and disabling unregisters it; in between, shape setters store
 * their value and mark the shape dirty instead of rebuilding it on the spot. Calls that read from
 * the world run SyncStructure first, so that they see pending changes. Without a world or a
 * registration, they fall back to the transform or the object hierarchy, or report no hit.
 */
#include "physics/Collider.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/render/Mesh.h"
#include "internal/PhysicsWorld.h"
#include "internal/ShapeQueries.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/MeshCollider.h"
#include "physics/SphereCollider.h"

Collider::Collider() : state_(std::make_unique<ColliderState>()) { state_->owner = this; }

Collider::~Collider() {
    if (state_->registered)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(this);
}
void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Unregister(this);
}
void Collider::OnDestroy() { OnDisable(); }

// A registered collider tells the world about the change; otherwise only the flag in its own state
// records it.
void Collider::MarkShapeDirty() {
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && state_->registered)
        w->MarkShapeDirty(this);
    else
        state_->shapeDirty = true;
}

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged value returns early and so marks nothing dirty.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    MarkShapeDirty();
}
void Collider::SetFriction(float friction) {
    // Negative input becomes 0; there is no upper limit.
    friction_ = std::max(0.0f, friction);
    MarkShapeDirty();
}
void Collider::SetBounciness(float bounciness) {
    bounciness_ = std::clamp(bounciness, 0.0f, 1.0f);
    MarkShapeDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (state_->registered) {
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->SyncStructure();
        return state_->body;
    }
    // Unregistered, so the cached body isn't used and the parents are searched instead.
    return GetComponentInParent<Rigidbody>();
}

Bounds Collider::bounds() const {
    // The fallback result: a box of zero size at the transform's position, returned when there is
    // no world, registration or shape.
    Bounds b(transform()->position(), Vector3::zero);
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w || !state_->registered) return b;
    w->SyncStructure();
    btTransform t;
    const btCollisionShape* shape = nullptr;
    if (!w->ShapeWorldTransformAndShape(this, t, shape)) return b;
    btVector3 mn, mx;
    shape->getAabb(t, mn, mx);
    b.SetMinMax(FromBt(mn), FromBt(mx));
    return b;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const {
    hitInfo = RaycastHit{};
    PhysicsWorld* w = PhysicsWorld::Current();
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // distances.
    if (!w || !state_->registered || !(maxDistance > 0.0f)) return false;
    w->SyncStructure();
    btTransform t;
    const btCollisionShape* shape = nullptr;
    if (!w->ShapeWorldTransformAndShape(this, t, shape)) return false;
    // The default query distance elsewhere is infinity, which would give an end point that isn't
    // finite, so the ray is cut at 100000.
    const float len = std::min(maxDistance, 1.0e5f);
    ShapeHit h;
    if (!CastAgainstShape(shape, t, ToBt(ray.origin()), ToBt(ray.origin() + ray.direction() * len), 0.0f, h))
        return false;
    // The fraction runs from 0 to 1 along the shortened ray: 0.2 of a length of 50 gives a
    // distance of 10.
    hitInfo.distance = h.fraction * len;
    hitInfo.point = ray.origin() + ray.direction() * hitInfo.distance;
    hitInfo.normal = FromBt(h.normal);
    hitInfo.collider = const_cast<Collider*>(this);
    return true;
}

void BoxCollider::SetCenter(const Vector3& c) {
    center_ = c;
    MarkShapeDirty();
}
void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    MarkShapeDirty();
}

void SphereCollider::SetCenter(const Vector3& c) {
    center_ = c;
    MarkShapeDirty();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}

void CapsuleCollider::SetCenter(const Vector3& c) {
    center_ = c;
    MarkShapeDirty();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    MarkShapeDirty();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    MarkShapeDirty();
}
void CapsuleCollider::SetDirection(int axis) {
    // Out-of-range axes go to the nearest valid one: -1 becomes 0 and 5 becomes 2.
    direction_ = std::clamp(axis, 0, 2);
    MarkShapeDirty();
}

void MeshCollider::SetSharedMesh(const Mesh* mesh) {
    if (!mesh) {
        // A null mesh empties the collider, so no triangles of the previous mesh remain.
        SetTriangles({}, {});
        return;
    }
    SetTriangles(mesh->vertices(), mesh->triangles());
}

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    MarkShapeDirty();
}
void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    MarkShapeDirty();
}
