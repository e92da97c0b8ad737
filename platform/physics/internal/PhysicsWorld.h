#pragma once
// The Bullet side of the physics layer. Only the physics library's own sources include this header.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Ref.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"

// What a Bullet collision object stands for (its user index).
enum PhysicsOwnerKind : int { kOwnerNone = 0, kOwnerCollider = 1, kOwnerBody = 2 };

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q.normalized()), ToBt(p)); }

struct ColliderState {
    enum class Mode { None, Static, Trigger, Compound };

    Collider* owner = nullptr;
    bool registered = false;
    bool shapeDirty = true;
    Mode mode = Mode::None;
    Rigidbody* body = nullptr;  // the body it moves with (compound member or following trigger)
    int childIndex = -1;        // place in the body's compound
    int layer = 0;
    Vector3 builtScale;
    // Shape pose relative to the collider's transform (centre offset, already scaled).
    Vector3 shapeOffset;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object for static colliders and triggers
};

struct RigidbodyState {
    Rigidbody* owner = nullptr;
    bool registered = false;
    bool inWorld = false;
    bool rebuild = true;
    bool customCom = false;
    Vector3 com;  // local, unscaled
    int layer = 0;
    int childLayerBits = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<Collider*> children;
    // Kept until the Bullet body exists.
    Vector3 pendingVelocity;
    Vector3 pendingAngularVelocity;
    // Velocities at the start of the last step: contacts report the speed of the impact, not the rebound.
    Vector3 stepVelocity;
    Vector3 stepAngularVelocity;
    // Kinematic moves requested for the next step.
    bool hasMoveTarget = false;
    Vector3 movePosition;
    Quaternion moveRotation = Quaternion::identity;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    static PhysicsWorld* Current();

    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void MarkStructureDirty() { structureDirty_ = true; }
    void MarkShapeDirty(Collider* c);
    void BodySettingsChanged(Rigidbody* rb);

    // Joins and rebuilds pending since the last call.
    void SyncStructure();
    // Poses of moved transforms into Bullet.
    void SyncTransforms(float dt);
    void Step(float dt);

    // Ready-to-use Bullet body of a registered rigidbody (after any pending rebuild), or null.
    btRigidBody* BodyOf(Rigidbody* rb);

    struct QueryOptions {
        int layerMask = Physics::DefaultRaycastLayers;
        bool hitTriggers = true;
        const Rigidbody* ignoreBody = nullptr;
    };
    bool RaycastClosest(const Vector3& from, const Vector3& dir, float maxDistance, const QueryOptions& opt,
                        RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& from, const Vector3& dir, float maxDistance,
                                       const QueryOptions& opt);
    bool SphereCast(const Vector3& from, float radius, const Vector3& dir, float maxDistance, const QueryOptions& opt,
                    RaycastHit* hit);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, const QueryOptions& opt);

    // Resolves a collision object (plus a compound child index) to its collider.
    Collider* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    btTransform ShapeWorldTransform(const Collider* c) const;
    bool ShapeWorldTransformAndShape(const Collider* c, btTransform& t, const btCollisionShape*& shape) const;

    int AddPreStep(std::function<void(float)> fn, int order);
    void RemovePreStep(int id);

    void RefreshFilters();  // the layer matrix changed
    int bodyCount() const { return static_cast<int>(bodies_.size()); }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }

    btDiscreteDynamicsWorld& world() { return *world_; }

private:
    // A touching pair; `stamp` is the last step it was seen in, `fresh` whether it began in that step.
    struct PairInfo {
        Ref<Collider> a;
        Ref<Collider> b;
        uint64_t stamp = 0;
        bool fresh = false;
    };
    struct PreStep {
        int id;
        int order;
        std::function<void(float)> fn;
    };

    void BuildShape(Collider* c);
    void Detach(Collider* c);
    void AttachStatic(Collider* c, ColliderState::Mode mode, Rigidbody* follow);
    void RebuildBody(Rigidbody* rb);
    void CreateBody(Rigidbody* rb);
    Rigidbody* FindBodyFor(const Collider* c) const;
    btTransform BodyTransformFromObject(const RigidbodyState& s) const;
    void WriteBack();
    void DispatchEvents();
    void UpdateProxyFilter(btCollisionObject* obj, int layer);
    void ApplyDrag(float dt);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    bool structureDirty_ = false;

    std::unordered_map<uint64_t, PairInfo> triggerPairs_;
    std::unordered_map<uint64_t, PairInfo> contactPairs_;
    uint64_t stepStamp_ = 0;
    std::vector<PreStep> preSteps_;
    bool preStepsChanged_ = false;
    int nextPreStepId_ = 1;
    float lastDt_ = 0.02f;
};

// Settings that outlive a world (reset by Physics::Install).
namespace physics_detail {
int CollisionMaskOf(int layer);
}
