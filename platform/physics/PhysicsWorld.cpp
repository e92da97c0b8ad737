/*
 * Keeps a Bullet dynamics world in step with the engine's colliders and rigidbodies, runs the
 * simulation and answers ray, sphere and overlap queries. Registration and setting changes mostly
 * set dirty flags; SyncStructure later gives each collider its place, either an object of its own
 * or a child of a body's compound, and rebuilds the bodies affected. Step pulls scene transforms
 * in, applies drag, runs the pre-step callbacks, simulates, writes poses back and then sends
 * events. Queries and BodyOf bring the structure up to date first. Bullet objects carry a user
 * index and pointer back to their collider or body state, which filters, contacts and queries use
 * to reach the engine side.
 */
#include "internal/PhysicsWorld.h"

#include "internal/ShapeQueries.h"

#include <algorithm>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collision.h"
#include "physics/MeshCollider.h"
#include "physics/SphereCollider.h"

namespace {

// Set by the constructor of the newest world and cleared by a world's destructor when it is still
// the current one.
PhysicsWorld* g_current = nullptr;

// Rays longer than this are cut: Bullet needs a finite end point.
constexpr float kMaxRayLength = 1.0e5f;
// A contact counts as touching within this gap (Bullet keeps points a little before they touch).
constexpr float kTouchDistance = 0.01f;

// The smaller ID goes into the high half, so IDs 7 and 3 give (3 << 32) | 7 in either order. A
// pair keeps its key even if Bullet swaps the two bodies between steps.
uint64_t PairKey(const Collider* a, const Collider* b) {
    uint32_t ia = static_cast<uint32_t>(a->GetInstanceID());
    uint32_t ib = static_cast<uint32_t>(b->GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

Vector3 AbsVec(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
// Works on absolute values: a scale of (-3, 1, 2) gives 3.
float MaxComp(const Vector3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

// The user pointer is untyped, so the user index must be checked before the cast. A body's object
// gives null here, and a collider's object gives null in BodyStateOf.
ColliderState* ColliderStateOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kOwnerCollider ? static_cast<ColliderState*>(o->getUserPointer()) : nullptr;
}
RigidbodyState* BodyStateOf(const btCollisionObject* o) {
    return o && o->getUserIndex() == kOwnerBody ? static_cast<RigidbodyState*>(o->getUserPointer()) : nullptr;
}

// The body an object moves with (a compound or a trigger that follows one), else null.
const RigidbodyState* MovesWith(const btCollisionObject* o) {
    // A body answers for itself, a trigger answers with the body it follows, and a static collider
    // has no body and gives null.
    if (auto* b = BodyStateOf(o)) return b;
    if (auto* c = ColliderStateOf(o)) return c->body ? c->body->state() : nullptr;
    return nullptr;
}

// Trigger colliders get an object of their own and are kept out of compounds, so a body's object
// is never a trigger.
bool IsTriggerObject(const btCollisionObject* o) {
    auto* c = ColliderStateOf(o);
    return c && c->mode == ColliderState::Mode::Trigger;
}

// Layers from the matrix; at least one side must move with a body; a body never meets its own trigger;
// two solid objects meet only when one of them is simulated.
struct LayerFilter : public btOverlapFilterCallback {
    // A pair refused here gets no narrow-phase test, hence no contacts and no events. Installing
    // this callback replaces Bullet's own group and mask test, so both directions are checked
    // here.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const RigidbodyState* b0 = MovesWith(o0);
        const RigidbodyState* b1 = MovesWith(o1);
        if (!b0 && !b1) return false;
        // Both are non-null here, so this covers a body against its own triggers and two triggers
        // of the same body.
        if (b0 == b1) return false;
        // Decided before the simulated test below, so a kinematic body can still set off a static
        // trigger.
        if (IsTriggerObject(o0) || IsTriggerObject(o1)) return true;
        const bool dyn0 = b0 && !b0->owner->isKinematic();
        const bool dyn1 = b1 && !b1->owner->isKinematic();
        return dyn0 || dyn1;
    }
};

// The range test comes first because shifting by a negative count or by 32 and more is undefined.
// Layer 3 with mask 8 passes, since 8 >> 3 is 1.
bool LayerInMask(int layer, int mask) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1); }

}  // namespace

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

// Each part is made before the one that takes a raw pointer to it; the world itself owns none of
// them.
PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<LayerFilter>();
    // Must be in place before the first object is added, because pairs are filtered at the time
    // they form.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(ToBt(Physics::gravity()));
    g_current = this;
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive the world at shutdown: leave them detached so their own teardown is a no-op.
    for (Collider* c : colliders_) {
        ColliderState* s = c->state();
        // The objects have to leave while world_ still exists, since Bullet keeps raw pointers to
        // them.
        if (s->object) world_->removeCollisionObject(s->object.get());
        // With this flag down, a later Unregister returns at once instead of reaching into a
        // destroyed world.
        s->registered = false;
        s->mode = ColliderState::Mode::None;
        s->body = nullptr;
    }
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (s->inWorld) world_->removeRigidBody(s->body.get());
        s->inWorld = false;
        s->registered = false;
        s->children.clear();
    }
    // A newer world may already have taken the slot, and it must not be cleared by an older one.
    if (g_current == this) g_current = nullptr;
}

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
    ColliderState* s = c->state();
    if (s->registered) return;
    s->registered = true;
    // SyncStructure never wants None, so this mismatch guarantees that the next sync builds the
    // shape and attaches the collider.
    s->mode = ColliderState::Mode::None;
    colliders_.push_back(c);
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Collider* c) {
    ColliderState* s = c->state();
    if (!s->registered) return;
    // Runs while the state still says where the collider sits; for a compound child this also
    // rebuilds the body without it.
    Detach(c);
    s->registered = false;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    structureDirty_ = true;
}

void PhysicsWorld::Register(Rigidbody* rb) {
    RigidbodyState* s = rb->state();
    if (s->registered) return;
    s->registered = true;
    // The state may still hold a btRigidBody from an earlier registration, so its shape, mass and
    // pose are refreshed before use.
    s->rebuild = true;
    bodies_.push_back(rb);
    // Colliders below it move from static (or a parent body) to it at the next sync.
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    RigidbodyState* s = rb->state();
    if (!s->registered) return;
    // Its colliders become static (or join a parent body) at the next sync; until then they are out.
    for (Collider* c : colliders_) {
        ColliderState* cs = c->state();
        // The loop goes over colliders_ because Detach erases from the body's children. It also
        // catches triggers that follow the body, which are not in that list.
        if (cs->body == rb) Detach(c);
    }
    if (s->inWorld) {
        if (s->body) {
            // Copied into the pending fields, the values CreateBody gives to a newly made body.
            s->pendingVelocity = FromBt(s->body->getLinearVelocity());
            s->pendingAngularVelocity = FromBt(s->body->getAngularVelocity());
        }
        world_->removeRigidBody(s->body.get());
        s->inWorld = false;
    }
    s->children.clear();
    // From here on FindBodyFor passes over this body, so the next sync looks further up the
    // hierarchy.
    s->registered = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
    structureDirty_ = true;
}

void PhysicsWorld::MarkShapeDirty(Collider* c) {
    // The shape itself is rebuilt at the next sync, so several edits in a row cost one rebuild.
    c->state()->shapeDirty = true;
    structureDirty_ = true;
}

void PhysicsWorld::BodySettingsChanged(Rigidbody* rb) {
    RigidbodyState* s = rb->state();
    // An unregistered body needs no mark, since Register sets the rebuild flag itself.
    if (!s->registered) return;
    s->rebuild = true;
    structureDirty_ = true;
}

// Starts at the collider's own object and climbs, so the nearest registered body wins. An
// unregistered one is skipped and the search goes on to its parents.
Rigidbody* PhysicsWorld::FindBodyFor(const Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject()->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->state()->registered) return rb;
        }
    }
    return nullptr;
}

// ---- shapes ----

void PhysicsWorld::BuildShape(Collider* c) {
    // Scale is baked into the shape because the Bullet transforms used here carry only rotation
    // and position. builtScale records which scale was used, so a later change can be noticed. The
    // collider must be detached first, as the old shape is freed here.
    ColliderState* s = c->state();
    Transform* t = c->transform();
    const Vector3 scale = t->lossyScale();
    const Vector3 as = AbsVec(scale);
    s->builtScale = scale;
    // Freed before the triangles, because a triangle mesh shape points into them.
    s->shape.reset();
    s->triangles.reset();
    s->shapeOffset = Vector3::zero;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
        // Bullet boxes take half extents: size (2, 1, 4) at scale (1, 3, -1) gives (1, 1.5, 2).
        Vector3 half = Vector3::Scale(AbsVec(box->size()), as) * 0.5f;
        // Keeps a flat or zero-sized box from getting a zero extent.
        half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
        s->shape = std::make_unique<btBoxShape>(ToBt(half));
        // The signed scale is used here, unlike for the size, so a negative scale mirrors the
        // centre to the other side.
        s->shapeOffset = Vector3::Scale(box->center(), scale);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
        // A sphere can't be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        const float r = std::max(1e-4f, std::fabs(sphere->radius()) * MaxComp(scale));
        s->shape = std::make_unique<btSphereShape>(r);
        s->shapeOffset = Vector3::Scale(sphere->center(), scale);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
        // Clamped because axis indexes the scale below and picks the capsule type.
        const int axis = std::clamp(cap->direction(), 0, 2);
        // The radius grows with the larger of the two axes across the capsule, the height with the
        // axis along it.
        const float radialScale = axis == 0   ? std::max(as.y, as.z)
                                  : axis == 1 ? std::max(as.x, as.z)
                                              : std::max(as.x, as.y);
        const float r = std::max(1e-4f, std::fabs(cap->radius()) * radialScale);
        const float total = std::fabs(cap->height()) * as[axis];
        // Bullet counts only the cylinder between the caps: height 2 with radius 0.5 leaves 1. A
        // height below the diameter leaves 0, which is a sphere.
        const float cyl = std::max(0.0f, total - 2.0f * r);
        if (axis == 0)
            s->shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 1)
            s->shape = std::make_unique<btCapsuleShape>(r, cyl);
        else
            s->shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        s->shapeOffset = Vector3::Scale(cap->center(), scale);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
        const auto& verts = mesh->vertices();
        const auto& tris = mesh->triangles();
        // Bullet's static triangle mesh can't be used on a simulated body, so a mesh below a
        // non-kinematic one becomes a convex hull even if not marked convex.
        const bool hull = mesh->convex() || (FindBodyFor(c) && !FindBodyFor(c)->isKinematic());
        if (hull && !verts.empty()) {
            auto h = std::make_unique<btConvexHullShape>();
            // The false argument puts off the bounds update, which is done once after the last
            // point.
            for (const Vector3& v : verts) h->addPoint(ToBt(Vector3::Scale(v, scale)), false);
            h->recalcLocalAabb();
            s->shape = std::move(h);
        } else {
            auto tm = std::make_unique<btTriangleMesh>();
            const int n = static_cast<int>(verts.size());
            // Stops before an incomplete last triple: 7 indices give 2 triangles.
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                const int a = tris[i], b = tris[i + 1], d = tris[i + 2];
                // Triangles that point outside the vertex list are dropped, since the lines below
                // index verts directly.
                if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;
                tm->addTriangle(ToBt(Vector3::Scale(verts[a], scale)), ToBt(Vector3::Scale(verts[b], scale)),
                                ToBt(Vector3::Scale(verts[d], scale)));
            }
            if (tm->getNumTriangles() > 0) {
                // The shape keeps a pointer to the triangle mesh, so the state takes ownership of
                // both. With no valid triangle left, the empty shape below is used.
                s->shape = std::make_unique<btBvhTriangleMeshShape>(tm.get(), true);
                s->triangles = std::move(tm);
            }
        }
    }
    // From here a collider that has been built has a non-null shape, which AttachStatic and
    // RebuildBody rely on.
    if (!s->shape) s->shape = std::make_unique<btEmptyShape>();
    s->shape->setUserPointer(s);
    s->shapeDirty = false;
}

// shapeOffset already includes scale, so it is only rotated. The resulting origin is the
// collider's centre, not its object's pivot.
btTransform PhysicsWorld::ShapeWorldTransform(const Collider* c) const {
    Transform* t = c->transform();
    const Quaternion r = t->rotation();
    return ToBt(t->position() + r * c->state()->shapeOffset, r);
}

// Gives the pose as Bullet holds it for an attached collider, and the pose from the scene for a
// detached one. Returns false, leaving both outputs untouched, when no shape has been built.
bool PhysicsWorld::ShapeWorldTransformAndShape(const Collider* c, btTransform& out,
                                               const btCollisionShape*& shape) const {
    const ColliderState* s = c->state();
    if (!s->shape) return false;
    shape = s->shape.get();
    if (s->mode == ColliderState::Mode::Compound && s->body && s->body->state()->body) {
        const RigidbodyState* bs = s->body->state();
        // The body's frame sits at its centre of mass and child transforms are relative to that
        // frame, so the product is the shape's world pose.
        out = bs->body->getWorldTransform() * bs->compound->getChildTransform(s->childIndex);
    } else if (s->object) {
        out = s->object->getWorldTransform();
    } else {
        out = ShapeWorldTransform(c);
    }
    return true;
}

// Takes the collider out of Bullet but keeps its shape and registration. Calling it on a collider
// that is already detached changes nothing of note.
void PhysicsWorld::Detach(Collider* c) {
    ColliderState* s = c->state();
    switch (s->mode) {
        case ColliderState::Mode::None: break;
        case ColliderState::Mode::Static:
        case ColliderState::Mode::Trigger:
            // Taken out of the world before the object is destroyed, as Bullet holds a raw pointer
            // to it.
            if (s->object) world_->removeCollisionObject(s->object.get());
            s->object.reset();
            break;
        case ColliderState::Mode::Compound: {
            Rigidbody* rb = s->body;
            if (rb) {
                RigidbodyState* bs = rb->state();
                // Erased before the rebuild, so the new compound leaves this collider out and the
                // remaining children get new indices.
                bs->children.erase(std::remove(bs->children.begin(), bs->children.end(), c), bs->children.end());
                // The compound holds this collider's shape: rebuild now, before the shape can go away.
                RebuildBody(rb);
            }
            break;
        }
    }
    s->mode = ColliderState::Mode::None;
    s->body = nullptr;
    s->childIndex = -1;
}

// Gives a static collider or a trigger its own Bullet object. The shape must be built already.
// follow is the body a trigger moves with, and null for a static collider.
void PhysicsWorld::AttachStatic(Collider* c, ColliderState::Mode mode, Rigidbody* follow) {
    ColliderState* s = c->state();
    s->mode = mode;
    s->body = follow;
    s->object = std::make_unique<btCollisionObject>();
    s->object->setCollisionShape(s->shape.get());
    s->object->setUserIndex(kOwnerCollider);
    s->object->setUserPointer(s);
    s->object->setFriction(c->friction());
    s->object->setRestitution(c->bounciness());
    int flags = s->object->getCollisionFlags();
    if (mode == ColliderState::Mode::Trigger) {
        // No contact response means that contacts are still found, so DispatchEvents can see them,
        // but nothing is pushed. Deactivation is disabled so that the trigger doesn't fall asleep.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
        s->object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Static objects count as asleep, so that sleeping bodies resting on them cost nothing.
        s->object->setActivationState(ISLAND_SLEEPING);
    }
    s->object->setCollisionFlags(flags);
    s->object->setWorldTransform(ShapeWorldTransform(c));
    s->layer = c->gameObject()->layer();
    // The & 31 keeps the shift defined. The layer is remembered in the state so that
    // SyncTransforms can tell when it changes.
    world_->addCollisionObject(s->object.get(), 1 << (s->layer & 31), physics_detail::CollisionMaskOf(s->layer));
}

// ---- bodies ----

btTransform PhysicsWorld::BodyTransformFromObject(const RigidbodyState& s) const {
    // Bullet places a body by its centre of mass, the engine by its pivot. com is in the body's
    // rotated frame without scale, so rotating and adding it is enough; WriteBack does the
    // reverse.
    Transform* t = s.owner->transform();
    const Quaternion r = t->rotation();
    return ToBt(t->position() + r * s.com, r);
}

void PhysicsWorld::CreateBody(Rigidbody* rb) {
    RigidbodyState* s = rb->state();
    s->compound = std::make_unique<btCompoundShape>();
    s->empty = std::make_unique<btEmptyShape>();
    // The empty shape and unit inertia are placeholders until RebuildBody fills in the real ones.
    // There is no motion state, because SyncTransforms and WriteBack copy poses themselves.
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, s->empty.get(), btVector3(1, 1, 1));
    s->body = std::make_unique<btRigidBody>(info);
    s->body->setUserIndex(kOwnerBody);
    s->body->setUserPointer(s);
    s->body->setLinearVelocity(ToBt(s->pendingVelocity));
    s->body->setAngularVelocity(ToBt(s->pendingAngularVelocity));
    // The linear and angular speeds below which Bullet may let the body go to sleep.
    s->body->setSleepingThresholds(0.2f, 0.2f);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    // Refreshes shape, mass, flags, pose and filter in one go. The btRigidBody itself is reused,
    // so its velocities survive.
    RigidbodyState* s = rb->state();
    if (!s->registered) return;
    if (!s->body) CreateBody(rb);
    btRigidBody* body = s->body.get();
    if (s->inWorld) {
        // Bullet sorts a body into its lists by its flags when it is added, so it must be out of
        // the world while they change.
        world_->removeRigidBody(body);
        s->inWorld = false;
    }
    Transform* t = rb->transform();
    const Vector3 pos = t->position();
    const Quaternion rot = t->rotation();
    const Quaternion inv = Quaternion::Inverse(rot);

    // Centre of mass: the volume-weighted centre of the colliders unless one was set.
    if (!s->customCom) {
        // Each collider is weighted by the volume of its bounding box: volume 1 at x = 0 and
        // volume 3 at x = 4 put the centre at 12 / 4 = 3. Without colliders the centre is the
        // pivot.
        Vector3 sum;
        float total = 0.0f;
        for (Collider* c : s->children) {
            ColliderState* cs = c->state();
            btVector3 mn, mx;
            cs->shape->getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 ext = mx - mn;
            float vol = ext.x() * ext.y() * ext.z();
            // A tiny weight keeps the total above zero for shapes without volume; the negated test
            // also catches NaN.
            if (!(vol > 0.0f)) vol = 1e-6f;
            const Vector3 localCentre = inv * (FromBt(ShapeWorldTransform(c).getOrigin()) - pos);
            sum += localCentre * vol;
            total += vol;
        }
        s->com = total > 0.0f ? sum / total : Vector3::zero;
    }

    // Fresh compound: the old one may hold shapes of colliders that left.
    s->compound = std::make_unique<btCompoundShape>();
    s->childLayerBits = 0;
    float friction = 0.6f, restitution = 0.0f;
    bool first = true;
    int index = 0;
    for (Collider* c : s->children) {
        ColliderState* cs = c->state();
        const btTransform w = ShapeWorldTransform(c);
        // Child poses are relative to the centre of mass: without rotation, a child at x = 5 on a
        // body at 2 with com 1 gets 2.
        const Vector3 localPos = inv * (FromBt(w.getOrigin()) - pos) - s->com;
        const Quaternion localRot = inv * FromBt(w.getRotation());
        s->compound->addChildShape(ToBt(localPos, localRot), cs->shape.get());
        // The index in the compound equals the position in children. ColliderOf and CastWalker
        // depend on this to get from a child shape to its collider.
        cs->childIndex = index++;
        // The combined bits let a query reject the whole body with one test.
        s->childLayerBits |= 1 << (c->gameObject()->layer() & 31);
        // A body has a single friction and restitution, so the first child's values stand for all
        // of them; the defaults above serve a body without children.
        if (first) {
            friction = c->friction();
            restitution = c->bounciness();
            first = false;
        }
    }
    btCollisionShape* shape = s->children.empty() ? static_cast<btCollisionShape*>(s->empty.get())
                                                  : static_cast<btCollisionShape*>(s->compound.get());
    body->setCollisionShape(shape);
    body->setFriction(friction);
    body->setRestitution(restitution);

    const float mass = rb->mass();
    // Used as it is by a body without colliders: mass 10 gives 1 on each axis, so torque can still
    // turn it.
    btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
    if (!s->children.empty()) s->compound->calculateLocalInertia(mass, inertia);
    int flags =
        body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb->isKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setMassProps(mass, inertia);
        // setActivationState won't leave DISABLE_DEACTIVATION, so a body that stops being
        // kinematic has to be forced out of it.
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    // Written after setMassProps on purpose: a zero mass makes Bullet set the static flag, and
    // this puts the kinematic flag in its place.
    body->setCollisionFlags(flags);
    body->updateInertiaTensor();
    const int c = rb->constraints();
    // A factor of 0 stops motion along that world axis, 1 leaves it free.
    body->setLinearFactor(
        btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1, (c & FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(
        btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1, (c & FreezeRotationZ) ? 0 : 1));
    // Bullet's own damping stays off because ApplyDrag slows bodies by the engine's rule.
    body->setDamping(0.0f, 0.0f);

    // Worked out after com is final, since a new centre of mass moves the Bullet origin even when
    // the object hasn't moved.
    const btTransform bt = BodyTransformFromObject(*s);
    body->setWorldTransform(bt);
    body->setInterpolationWorldTransform(bt);
    s->layer = rb->gameObject()->layer();
    world_->addRigidBody(body, 1 << (s->layer & 31), physics_detail::CollisionMaskOf(s->layer));
    // addRigidBody gives every body the world's gravity; honour the body's own switch.
    if (!rb->useGravity()) {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    } else {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(world_->getGravity());
    }
    s->inWorld = true;
    s->rebuild = false;
    // The body was just placed from this transform, so the next sync must not take the same change
    // for a new move.
    t->SetHasChanged(false);
}

// Pending structure changes are applied first, so the body returned has its current shape and
// mass. Null for an unregistered body; the pointer stays owned by the state.
btRigidBody* PhysicsWorld::BodyOf(Rigidbody* rb) {
    RigidbodyState* s = rb->state();
    if (!s->registered) return nullptr;
    if (structureDirty_) SyncStructure();
    return s->inWorld ? s->body.get() : nullptr;
}

// First moves the colliders whose place, shape or scale changed, then rebuilds the bodies touched.
// It costs almost nothing when no change is pending, so callers can run it freely.
void PhysicsWorld::SyncStructure() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    for (Rigidbody* rb : bodies_)
        if (!rb->state()->body) CreateBody(rb);
    // Where each collider belongs now.
    for (Collider* c : colliders_) {
        ColliderState* s = c->state();
        Rigidbody* rb = FindBodyFor(c);
        const bool trigger = c->isTrigger();
        const ColliderState::Mode want =
            trigger ? ColliderState::Mode::Trigger : (rb ? ColliderState::Mode::Compound : ColliderState::Mode::Static);
        const bool scaleChanged = s->shape && c->transform()->lossyScale() != s->builtScale;
        // Colliders that stay where they are keep their shape and Bullet object, along with the
        // contacts Bullet has cached for them.
        if (s->mode == want && s->body == rb && !s->shapeDirty && !scaleChanged) continue;
        // Must come before BuildShape, which frees the old shape while a compound or object may
        // still point to it.
        Detach(c);
        BuildShape(c);
        if (want == ColliderState::Mode::Compound) {
            s->mode = want;
            s->body = rb;
            rb->state()->children.push_back(c);
            rb->state()->rebuild = true;
        } else {
            AttachStatic(c, want, rb);
        }
    }
    // Left until all colliders are placed, so a body that gains five new ones is rebuilt once.
    // Newly registered bodies without colliders enter the world here too.
    for (Rigidbody* rb : bodies_)
        if (rb->state()->rebuild || !rb->state()->inWorld) RebuildBody(rb);
}

// ---- per-step sync ----

void PhysicsWorld::UpdateProxyFilter(btCollisionObject* obj, int layer) {
    // Re-adding gives a fresh proxy, so the broadphase finds the pairs the new layer allows.
    if (auto* body = btRigidBody::upcast(obj)) {
        // Bodies need their own pair of calls, because the world also keeps a separate list of
        // simulated bodies that these maintain.
        world_->removeRigidBody(body);
        world_->addRigidBody(body, 1 << (layer & 31), physics_detail::CollisionMaskOf(layer));
        if (body->getFlags() & BT_DISABLE_WORLD_GRAVITY) body->setGravity(btVector3(0, 0, 0));
    } else {
        world_->removeCollisionObject(obj);
        world_->addCollisionObject(obj, 1 << (layer & 31), physics_detail::CollisionMaskOf(layer));
    }
}

// Recomputes the masks with each object's layer unchanged, as needed when the rules between layers
// change. Compound children have no proxy of their own and are covered by their body.
void PhysicsWorld::RefreshFilters() {
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (s->inWorld) UpdateProxyFilter(s->body.get(), s->layer);
    }
    for (Collider* c : colliders_) {
        ColliderState* s = c->state();
        if (s->object) UpdateProxyFilter(s->object.get(), s->layer);
    }
}

namespace {
// Wakes the sleeping bodies whose boxes overlap an object's box (a static collider moving under them).
struct WakeInBox : public btBroadphaseAabbCallback {
    // Returning true keeps the walk going, so each overlapping body is looked at.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* body = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (body && !body->isStaticOrKinematicObject() && !body->isActive()) body->activate(true);
        return true;
    }
};
// Uses the object's present pose, so a caller that moves the object calls it once before and once
// after.
void WakeAround(btCollisionWorld& world, btCollisionObject* obj) {
    btVector3 mn, mx;
    obj->getCollisionShape()->getAabb(obj->getWorldTransform(), mn, mx);
    WakeInBox wake;
    world.getBroadphase()->aabbTest(mn, mx, wake);
}
}  // namespace

void PhysicsWorld::SyncTransforms(float dt) {
    SyncStructure();
    // A dt of zero gives zero velocities for kinematic bodies below instead of a division by zero.
    const float invDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (!s->inWorld) continue;
        btRigidBody* body = s->body.get();
        Transform* t = rb->transform();
        const int layer = rb->gameObject()->layer();
        if (layer != s->layer) {
            s->layer = layer;
            UpdateProxyFilter(body, layer);
        }
        if (rb->isKinematic()) {
            // Starts as the current pose, so a kinematic body that nobody moved ends up with zero
            // velocity.
            btTransform target = body->getWorldTransform();
            if (s->hasMoveTarget) {
                // A requested move wins over a direct change of the transform, and is written to
                // the transform as well so that both agree.
                target = ToBt(s->movePosition + s->moveRotation * s->com, s->moveRotation);
                t->SetPositionAndRotation(s->movePosition, s->moveRotation);
                s->hasMoveTarget = false;
            } else if (t->hasChanged()) {
                target = BodyTransformFromObject(*s);
            }
            const btTransform& cur = body->getWorldTransform();
            // Velocity is the distance to the target over the step: 0.1 in 0.02 s gives 5 per
            // second. cur refers to the body's own transform, so both velocities must be worked
            // out before setWorldTransform below.
            body->setLinearVelocity((target.getOrigin() - cur.getOrigin()) * invDt);
            const btQuaternion dq = target.getRotation() * cur.getRotation().inverse();
            btScalar angle = dq.getAngle();
            // The angle comes back between 0 and a full turn, so 350 degrees becomes -10 and the
            // body turns the short way.
            if (angle > SIMD_PI) angle -= SIMD_2_PI;
            const btVector3 axis = dq.getAxis();
            body->setAngularVelocity(angle != 0 ? axis * angle * invDt : btVector3(0, 0, 0));
            body->setWorldTransform(target);
            body->setInterpolationWorldTransform(target);
            world_->updateSingleAabb(body);
            t->SetHasChanged(false);
        } else if (t->hasChanged()) {
            // A simulated body moved from the scene is teleported: its velocities are kept, and it
            // is woken because what it rested on may be gone.
            const btTransform bt = BodyTransformFromObject(*s);
            body->setWorldTransform(bt);
            body->setInterpolationWorldTransform(bt);
            body->activate(true);
            world_->updateSingleAabb(body);
            t->SetHasChanged(false);
        }
    }
    for (Collider* c : colliders_) {
        ColliderState* s = c->state();
        if (!s->object) continue;
        const int layer = c->gameObject()->layer();
        if (layer != s->layer) {
            s->layer = layer;
            UpdateProxyFilter(s->object.get(), layer);
        }
        Transform* t = c->transform();
        // Triggers on a body follow it every step; static colliders only when their transform moved.
        if (s->mode == ColliderState::Mode::Trigger && s->body) {
            // Done without looking at the transform's changed flag, because the body carries the
            // trigger along.
            s->object->setWorldTransform(ShapeWorldTransform(c));
            world_->updateSingleAabb(s->object.get());
        } else if (t->hasChanged()) {
            if (t->lossyScale() != s->builtScale) {
                // The shape has the old scale baked in, so it can't just be moved; the sync at the
                // end of this method rebuilds it.
                s->shapeDirty = true;
                structureDirty_ = true;
            } else {
                // Wakes bodies at the old place, which may lose their support; the second call
                // below wakes those at the new one.
                WakeAround(*world_, s->object.get());
                s->object->setWorldTransform(ShapeWorldTransform(c));
                world_->updateSingleAabb(s->object.get());
                WakeAround(*world_, s->object.get());
            }
            t->SetHasChanged(false);
        }
    }
    // Handles the scale changes found in the loop above, which can't be applied while colliders_
    // is being walked.
    SyncStructure();
}

// With dt 0.02, a drag of 2 keeps 0.96 of the speed, while a drag of 100 would give -1 and is held
// at 0. Sleeping and kinematic bodies are left alone.
void PhysicsWorld::ApplyDrag(float dt) {
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (!s->inWorld || rb->isKinematic()) continue;
        btRigidBody* body = s->body.get();
        if (!body->isActive()) continue;
        // Drag as the engine defines it: v *= 1 - drag * dt, never reversing.
        if (rb->drag() > 0.0f)
            body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - rb->drag() * dt));
        if (rb->angularDrag() > 0.0f)
            body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - rb->angularDrag() * dt));
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (!s->inWorld || rb->isKinematic()) continue;
        btRigidBody* body = s->body.get();
        // A sleeping body hasn't moved, so its transform needs no write.
        if (!body->isActive()) continue;
        const btTransform& w = body->getWorldTransform();
        const Quaternion r = FromBt(w.getRotation());
        Transform* t = rb->transform();
        // Turns Bullet's centre-of-mass position back into the object's pivot, the reverse of
        // BodyTransformFromObject.
        t->SetPositionAndRotation(FromBt(w.getOrigin()) - r * s->com, r);
        // Without this, the next SyncTransforms would take the simulation's own write for a move
        // from the scene and wake the body each step, so it could never sleep.
        t->SetHasChanged(false);
    }
}

void PhysicsWorld::Step(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f)) return;
    lastDt_ = dt;
    SyncTransforms(dt);
    ApplyDrag(dt);
    // Callbacks may add or remove others: then start over from the first one not yet run.
    std::vector<int> ran;
    for (size_t i = 0; i < preSteps_.size(); ++i) {
        const int id = preSteps_[i].id;
        if (std::find(ran.begin(), ran.end(), id) != ran.end()) continue;
        // Recorded by ID, since positions in the list shift when callbacks come and go.
        ran.push_back(id);
        // Cleared just before the call, so a raised flag afterwards means that this callback
        // changed the list.
        preStepsChanged_ = false;
        // A copy: the callback may add or remove callbacks, moving the list under it.
        if (auto fn = preSteps_[i].fn) fn(dt);
        // The loop's ++i wraps the largest value to 0. If callbacks 4 and 7 have run and 7 adds
        // one, the scan starts again, skips both and reaches the new one within the same step,
        // even if its order is lower.
        if (preStepsChanged_) i = static_cast<size_t>(-1);
    }
    // Callbacks may have added colliders or changed body settings, which must be in Bullet before
    // it simulates.
    SyncStructure();
    for (Rigidbody* rb : bodies_) {
        RigidbodyState* s = rb->state();
        if (!s->inWorld) continue;
        // Saved before the solver changes them, so that collision events report the speed of the
        // approach rather than the speed after the bounce.
        s->stepVelocity = FromBt(s->body->getLinearVelocity());
        s->stepAngularVelocity = FromBt(s->body->getAngularVelocity());
    }
    // With zero substeps Bullet advances once by exactly dt, instead of saving up time for fixed
    // steps.
    world_->stepSimulation(dt, 0, dt);
    // Comes before the events, so handlers see the objects at their new poses.
    WriteBack();
    DispatchEvents();
}

// ---- contacts ----

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    if (auto* c = ColliderStateOf(obj)) return c->owner;
    if (auto* b = BodyStateOf(obj)) {
        // children has the same order as the compound. An index out of range, such as -1, falls
        // back to the first child below.
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[childIndex];
        if (!b->children.empty()) return b->children.front();
    }
    return nullptr;
}

namespace {

void SendTo(GameObject* go, const std::function<void(Behaviour*)>& fn) {
    if (!go || !Object::IsAlive(go)) return;
    // Copy: a callback may add components.
    std::vector<Behaviour*> targets;
    for (auto& comp : go->components())
        if (auto* b = dynamic_cast<Behaviour*>(comp.get())) targets.push_back(b);
    // Each target is tested right before its call, because an earlier callback may have destroyed
    // or disabled it.
    for (Behaviour* b : targets)
        if (Object::IsAlive(b) && b->isActiveAndEnabled()) fn(b);
}

// The collider's own object, then its rigidbody's object when that is another one.
void SendToSide(Collider* side, const std::function<void(Behaviour*)>& fn) {
    GameObject* own = side->gameObject();
    Rigidbody* rb = side->attachedRigidbody();
    GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
    SendTo(own, fn);
    // The first round of callbacks may have destroyed the collider, in which case the body's
    // object is not told.
    if (bodyObject && bodyObject != own && Object::IsAlive(side)) SendTo(bodyObject, fn);
}

void FillCollision(Collision& col, Collider* other, const Vector3& relativeVelocity) {
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    // For a collider on a child object this names the body's object, not the child.
    col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
    col.transform = col.gameObject->transform();
    col.relativeVelocity = relativeVelocity;
}

// Velocity of a point carried by the collider's body, as it was when the step began.
Vector3 PointVelocity(Collider* c, const Vector3& p) {
    Rigidbody* rb = c->attachedRigidbody();
    if (!rb || !rb->state()->inWorld) return Vector3::zero;
    const RigidbodyState* s = rb->state();
    const Vector3 com = FromBt(s->body->getWorldTransform().getOrigin());
    // Adds the part due to spin: turning at (0, 2, 0), a point at (1, 0, 0) from the centre gains
    // (0, 0, -2). Colliders without a body in the world count as still.
    return s->stepVelocity + Vector3::Cross(s->stepAngularVelocity, p - com);
}

}  // namespace

// Works in three stages: collect contacts from Bullet, drop the pairs that parted, then call the
// handlers. Triggers report enter and exit, solid contacts report enter.
void PhysicsWorld::DispatchEvents() {
    struct TriggerEvent {
        Ref<Collider> a, b;
        bool enter;
    };
    struct ContactEvent {
        Ref<Collider> a, b;
        Collision forA, forB;
    };
    std::vector<TriggerEvent> triggerEvents;
    std::vector<ContactEvent> contactEvents;
    std::unordered_map<uint64_t, size_t> freshIndex;
    // Each pair seen in this step gets this number, so a pair with an older one has stopped
    // touching.
    const uint64_t stamp = ++stepStamp_;

    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        // A manifold can exist for two objects that are merely close, so one without points is no
        // contact.
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trig = IsTriggerObject(o0) || IsTriggerObject(o1);
        auto& pairs = trig ? triggerPairs_ : contactPairs_;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Triggers need a real touch, while solid contacts allow the small gap: a distance of
            // 0.005 counts for solids but not for triggers.
            if (pt.getDistance() > (trig ? 0.0f : kTouchDistance)) continue;
            Collider* a = ColliderOf(o0, pt.m_index0);
            Collider* b = ColliderOf(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            const uint64_t key = PairKey(a, b);
            // A new pair becomes fresh, a pair last seen in an earlier step loses that mark, and a
            // further point in the same step leaves it alone. A box landing on four corners thus
            // gives one event with four contacts.
            auto [it, inserted] = pairs.try_emplace(key);
            PairInfo& info = it->second;
            if (inserted) {
                info.a = a;
                info.b = b;
                info.fresh = true;
                if (trig) triggerEvents.push_back({a, b, true});
            } else if (info.stamp != stamp) {
                info.fresh = false;  // touching since an earlier step: no event
            }
            info.stamp = stamp;
            if (trig || !info.fresh) continue;
            // The midpoint between the touching points on the two surfaces.
            const Vector3 p = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            // Points of one pair may be spread over several manifolds, so they are gathered by
            // key. An index is stored because references into the vector break when it grows.
            auto [slot, isNew] = freshIndex.try_emplace(key, contactEvents.size());
            if (isNew) {
                ContactEvent ev{a, b, {}, {}};
                // Taken at the pair's first point; side B gets the same vector reversed.
                const Vector3 rel = PointVelocity(a, p) - PointVelocity(b, p);
                FillCollision(ev.forA, b, rel);
                FillCollision(ev.forB, a, -rel);
                contactEvents.push_back(std::move(ev));
            }
            ContactEvent& ev = contactEvents[slot->second];
            Collider* sideA = ev.a.get();
            Collider* sideB = ev.b.get();
            // m_normalWorldOnB points from body 1 towards body 0.
            const Vector3 nB = FromBt(pt.m_normalWorldOnB);
            // Another manifold may list the same pair the other way round, so the normal is
            // flipped where needed to point towards side A of the event.
            const Vector3 normalForA = sideA == a ? nB : -nB;
            ev.forA.contacts.push_back({p, normalForA, pt.getDistance(), sideA, sideB});
            ev.forB.contacts.push_back({p, -normalForA, pt.getDistance(), sideB, sideA});
            // Summed over the contact points, equal and opposite for the two sides.
            ev.forA.impulse += normalForA * pt.getAppliedImpulse();
            ev.forB.impulse -= normalForA * pt.getAppliedImpulse();
        }
    }
    // Pairs not seen this step have parted.
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (it->second.stamp != stamp) {
            triggerEvents.push_back({it->second.a, it->second.b, false});
            it = triggerPairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = contactPairs_.begin(); it != contactPairs_.end();) {
        if (it->second.stamp != stamp)
            it = contactPairs_.erase(it);
        else
            ++it;
    }

    // Deliver after the bookkeeping: handlers may enable, disable or destroy colliders.
    for (auto& e : triggerEvents) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // An earlier handler in this loop may have destroyed either collider, and then the event
        // is dropped for both sides.
        if (!a || !b) continue;
        if (e.enter) {
            SendToSide(a, [&](Behaviour* x) {
                // Tested for each receiver, since the one before it may have destroyed the other
                // collider.
                if (Object::IsAlive(b)) x->OnTriggerEnter(b);
            });
            SendToSide(b, [&](Behaviour* x) {
                if (Object::IsAlive(a)) x->OnTriggerEnter(a);
            });
        } else {
            SendToSide(a, [&](Behaviour* x) {
                if (Object::IsAlive(b)) x->OnTriggerExit(b);
            });
            SendToSide(b, [&](Behaviour* x) {
                if (Object::IsAlive(a)) x->OnTriggerExit(a);
            });
        }
    }
    for (auto& e : contactEvents) {
        if (!e.a.get() || !e.b.get()) continue;
        SendToSide(e.a.get(), [&](Behaviour* x) { x->OnCollisionEnter(e.forA); });
        // Side B is looked up again, because side A's handlers may have destroyed it.
        if (e.b.get()) SendToSide(e.b.get(), [&](Behaviour* x) { x->OnCollisionEnter(e.forB); });
    }
}

// ---- queries ----

namespace {

// Filters in two stages: a quick test of a whole Bullet object, then an exact test of the single
// collider. It refers to the caller's options, which must outlive it.
struct QueryFilter {
    const PhysicsWorld::QueryOptions& opt;

    bool ObjectPasses(const btCollisionObject* o) const {
        if (auto* c = ColliderStateOf(o)) {
            if (c->mode == ColliderState::Mode::Trigger && !opt.hitTriggers) return false;
            // Ignoring a body also ignores the triggers that follow it.
            if (opt.ignoreBody && c->body == opt.ignoreBody) return false;
            return LayerInMask(c->owner->gameObject()->layer(), opt.layerMask);
        }
        if (auto* b = BodyStateOf(o)) {
            if (opt.ignoreBody && b->owner == opt.ignoreBody) return false;
            // One matching child is enough here: children on layers 0 and 3 give bits 9, which
            // pass mask 8, and ColliderPasses then drops the child on layer 0.
            return (b->childLayerBits & opt.layerMask) != 0;
        }
        return false;
    }
    bool ColliderPasses(const Collider* c) const {
        return c && LayerInMask(c->gameObject()->layer(), opt.layerMask) && (opt.hitTriggers || !c->isTrigger());
    }
};

// Walks the broadphase along a segment (grown by a sphere's radius) and tests each candidate's shapes.
struct CastWalker : public btBroadphaseRayCallback {
    struct Hit {
        float fraction;
        Collider* collider;
        btVector3 normal;
        btVector3 point;
    };

    CastWalker(const PhysicsWorld& w, const QueryFilter& f, const btVector3& a, const btVector3& b, float r, bool all)
        : world(w), filter(f), from(a), to(b), radius(r), collectAll(all) {
        btVector3 dir = to - from;
        const btScalar len = dir.length();
        // A segment without length gets an arbitrary direction, which avoids a division by zero.
        dir = len > 0 ? dir / len : btVector3(1, 0, 0);
        for (int i = 0; i < 3; ++i) {
            // These base class fields have to be filled in before rayTest. An axis without
            // movement gets a huge inverse in place of 1 / 0.
            m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        // dir has unit length, so the limit along it is the segment's length.
        m_lambda_max = len;
    }

    // Returns true in each case, so a hit doesn't stop the walk; candidates don't arrive sorted by
    // distance.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.ObjectPasses(obj)) return true;
        if (auto* b = BodyStateOf(obj)) {
            if (b->children.empty()) return true;
            const btCompoundShape* compound = b->compound.get();
            // Children are tested one at a time, which tells which collider was hit and lets the
            // filter refuse some of them.
            for (int i = 0; i < compound->getNumChildShapes() && i < static_cast<int>(b->children.size()); ++i) {
                Collider* c = b->children[i];
                if (!filter.ColliderPasses(c)) continue;
                Test(compound->getChildShape(i), obj->getWorldTransform() * compound->getChildTransform(i), c);
            }
        } else if (auto* cs = ColliderStateOf(obj)) {
            if (filter.ColliderPasses(cs->owner)) Test(obj->getCollisionShape(), obj->getWorldTransform(), cs->owner);
        }
        return true;
    }

    void Test(const btCollisionShape* shape, const btTransform& t, Collider* c) {
        ShapeHit h;
        if (!CastAgainstShape(shape, t, from, to, radius, h)) return;
        // In closest mode hits holds at most one entry: after 0.6, a hit at 0.4 replaces it and
        // one at 0.5 is then skipped. On a tie the first one found stays.
        if (!collectAll && !hits.empty() && h.fraction >= hits.front().fraction) return;
        if (!collectAll) hits.clear();
        hits.push_back({h.fraction, c, h.normal, h.point});
    }

    const PhysicsWorld& world;
    const QueryFilter& filter;
    btVector3 from, to;
    float radius;
    bool collectAll;
    std::vector<Hit> hits;
};

struct OverlapCallback : public btCollisionWorld::ContactResultCallback {
    OverlapCallback(const PhysicsWorld& w, const QueryFilter& f, const btCollisionObject* q)
        : world(w), filter(f), query(q) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.ObjectPasses(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the shapes are near but still apart; those are no
        // overlap.
        if (cp.getDistance() > 0.0f) return 0;
        // The probe can be on either side of the result, so the other object is found by
        // comparison.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        const int index = firstIsQuery ? index1 : index0;
        Collider* c = world.ColliderOf(other, BodyStateOf(other) ? index : -1);
        // One collider can yield several contact points but is listed once.
        if (filter.ColliderPasses(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    const PhysicsWorld& world;
    const QueryFilter& filter;
    const btCollisionObject* query;
    std::vector<Collider*> found;
};

}  // namespace

bool PhysicsWorld::RaycastClosest(const Vector3& from, const Vector3& dir, float maxDistance, const QueryOptions& opt,
                                  RaycastHit* hit) {
    SyncStructure();
    const Vector3 d = dir.normalized();
    // A zero direction gives no hit, and neither does a distance that is zero, negative or NaN.
    if (d == Vector3::zero || !(maxDistance > 0.0f)) return false;
    const float len = std::min(maxDistance, kMaxRayLength);
    const btVector3 a = ToBt(from), b = ToBt(from + d * len);
    QueryFilter filter{opt};
    CastWalker walk(*this, filter, a, b, 0.0f, false);
    broadphase_->rayTest(a, b, walk);
    if (walk.hits.empty()) return false;
    if (hit) {
        const auto& best = walk.hits.front();
        // The fraction is relative to the cut length: 0.25 of 40 is 10. A caller that needs just
        // yes or no may pass null for hit.
        hit->distance = best.fraction * len;
        hit->point = from + d * hit->distance;
        hit->normal = FromBt(best.normal);
        hit->collider = best.collider;
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& from, const Vector3& dir, float maxDistance,
                                                 const QueryOptions& opt) {
    SyncStructure();
    std::vector<RaycastHit> out;
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero || !(maxDistance > 0.0f)) return out;
    const float len = std::min(maxDistance, kMaxRayLength);
    const btVector3 a = ToBt(from), b = ToBt(from + d * len);
    QueryFilter filter{opt};
    CastWalker walk(*this, filter, a, b, 0.0f, true);
    broadphase_->rayTest(a, b, walk);
    // The broadphase visits objects in no useful order, so the nearest hit is brought to the front
    // here.
    std::sort(walk.hits.begin(), walk.hits.end(), [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (auto& h : walk.hits) {
        RaycastHit r;
        r.distance = h.fraction * len;
        r.point = from + d * r.distance;
        r.normal = FromBt(h.normal);
        r.collider = h.collider;
        out.push_back(r);
    }
    return out;
}

bool PhysicsWorld::SphereCast(const Vector3& from, float radius, const Vector3& dir, float maxDistance,
                              const QueryOptions& opt, RaycastHit* hit) {
    SyncStructure();
    const Vector3 d = dir.normalized();
    if (d == Vector3::zero || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    const float len = std::min(maxDistance, kMaxRayLength);
    const btVector3 a = ToBt(from), b = ToBt(from + d * len);
    QueryFilter filter{opt};
    CastWalker walk(*this, filter, a, b, radius, false);
    // The box corners widen the broadphase search by the radius, so objects beside the centre line
    // are found too.
    broadphase_->rayTest(a, b, walk, btVector3(-radius, -radius, -radius), btVector3(radius, radius, radius));
    if (walk.hits.empty()) return false;
    if (hit) {
        const auto& best = walk.hits.front();
        // This is how far the sphere's centre travels. The contact point lies off that line, so it
        // comes from the shape test instead.
        hit->distance = best.fraction * len;
        hit->point = FromBt(best.point);
        hit->normal = FromBt(best.normal);
        hit->collider = best.collider;
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryOptions& opt) {
    SyncStructure();
    if (!(radius > 0.0f)) return {};
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world. contactTest uses it for this one call,
    // so it may live on the stack with its shape.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform t = btTransform::getIdentity();
    t.setOrigin(ToBt(center));
    probe.setWorldTransform(t);
    QueryFilter filter{opt};
    OverlapCallback cb(*this, filter, &probe);
    world_->contactTest(&probe, cb);
    return cb.found;
}

// ---- pre-step callbacks ----

int PhysicsWorld::AddPreStep(std::function<void(float)> fn, int order) {
    const int id = nextPreStepId_++;
    PreStep p{id, order, std::move(fn)};
    // upper_bound places the new entry behind those of equal order, so callbacks with the same
    // order run in the order they were added.
    auto it = std::upper_bound(preSteps_.begin(), preSteps_.end(), order,
                               [](int o, const PreStep& q) { return o < q.order; });
    preSteps_.insert(it, std::move(p));
    // Tells a Step that is running its callbacks to scan the list again.
    preStepsChanged_ = true;
    return id;
}

void PhysicsWorld::RemovePreStep(int id) {
    // An unknown ID removes nothing; raising the flag anyway just costs a running Step one more
    // scan.
    preSteps_.erase(std::remove_if(preSteps_.begin(), preSteps_.end(), [id](const PreStep& p) { return p.id == id; }),
                    preSteps_.end());
    preStepsChanged_ = true;
}
