#pragma once
// The physics world: a Bullet world behind rigidbodies and colliders, with layer-masked queries.
//
// Physics::Install() after Engine::Init plugs the world into the frame; Engine::Shutdown drops it.
// Each fixed step (FrameStage::Physics, after every FixedUpdate) runs, in this order:
//   1. colliders and rigidbodies enabled, disabled or rebuilt since the last step join or leave the world;
//   2. transforms moved by game code (Transform::hasChanged) carry their bodies and static colliders along;
//   3. linear and angular drag, then the pre-step callbacks (vehicles, character motors);
//   4. the Bullet step of fixedDeltaTime;
//   5. bodies write their poses back to their transforms;
//   6. OnTriggerEnter / OnTriggerExit and OnCollisionEnter go to the active, enabled behaviours of both
//      objects (and of the rigidbody's object when the collider sits on a child), once per contact start.
// Units: metres, kilograms, seconds; velocities in m/s, angular velocities in rad/s.
#include <functional>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "physics/RaycastHit.h"

class Collider;
class Rigidbody;

enum class QueryTriggerInteraction {
    UseGlobal = 0,  // follow Physics::queriesHitTriggers()
    Ignore = 1,
    Collide = 2,
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    // Creates the world and its frame hook; a second call does nothing. Needs Engine::Init first.
    static void Install();
    static bool IsInstalled();

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);
    // Whether queries report trigger colliders when they pass QueryTriggerInteraction::UseGlobal.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The layer collision matrix (symmetric). The built-in table lets "IgnoreVehicle" pass vehicles.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Bit i set when the layer collides with layer i.
    static int GetLayerCollisionMask(int layer);

    // Queries. Directions need not be unit length. A query never reports a collider whose volume holds
    // the ray's origin.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same, skipping every collider of one body (a car probing the ground under its own wheels).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                        int layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignoreBody);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // A sphere swept from origin along direction; colliders it overlaps at the start are not reported.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static bool CheckSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Brings the world up to date with every moved transform now (queries otherwise see the poses of the
    // last step, plus colliders created since).
    static void SyncTransforms();

    // Called in every step before the Bullet step with the step length (see the order above); kept until
    // removed or the world is dropped. Lower order runs first.
    static int AddPreStepCallback(std::function<void(float)> callback, int order = 0);
    static void RemovePreStepCallback(int id);
    // Generation of the installed world: changes whenever a world is created, 0 when none is installed.
    // Layers that register callbacks lazily compare it to know whether theirs are still in place.
    static int worldGeneration();

    // One whole step outside the frame loop (tools, benchmarks); the frame hook calls the same.
    static void Simulate(float step);

    // Diagnostics.
    static int bodyCount();
    static int colliderCount();
};
