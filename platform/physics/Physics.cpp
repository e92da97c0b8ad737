/*
 * Keeps the single physics world and its global settings, and forwards the public calls to it.
 * Install resets the settings, creates the world and hooks its step into the frame; the shutdown
 * hook drops it again. Queries turn their layer mask and trigger choice into one options value and
 * pass it to the world. While no world exists they report no hits, and stepping or syncing does
 * nothing. The layer matrix is held here, apart from the world, which is told to refresh its
 * filters when a row changes.
 */
#include "physics/Physics.h"

#include <array>
#include <memory>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "internal/PhysicsWorld.h"
#include "physics/LayerMask.h"

namespace {

Vector3 g_gravity(0.0f, -9.81f, 0.0f);
bool g_queriesHitTriggers = true;
// Zeros until Install fills it. The matrix is kept symmetric by writing each pair of layers into
// both rows.
std::array<int, 32> g_masks;  // row i: the layers layer i collides with
std::unique_ptr<PhysicsWorld> g_world;
int g_generation = 0;
// Not reset at shutdown, so a world created later gets a number that no earlier one had.
int g_nextGeneration = 1;

void ResetMatrix() {
    g_masks.fill(~0);
    // Props knocked over by a car move to this layer so that cars drive through them.
    const int ignoreVehicle = LayerMask::NameToLayer("IgnoreVehicle");
    const int vehicle = LayerMask::NameToLayer("Vehicle");
    // A missing name gives -1, which can't be used as an index or a shift count. With the built-in
    // names, row 11 loses bit 8 and row 8 loses bit 11.
    if (ignoreVehicle >= 0 && vehicle >= 0) {
        g_masks[ignoreVehicle] &= ~(1 << vehicle);
        g_masks[vehicle] &= ~(1 << ignoreVehicle);
    }
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }

PhysicsWorld::QueryOptions Options(int mask, QueryTriggerInteraction q, const Rigidbody* ignore = nullptr) {
    PhysicsWorld::QueryOptions o;
    o.layerMask = mask;
    // An explicit Collide or Ignore overrides the global flag; UseGlobal reads it at the time of
    // the query.
    o.hitTriggers =
        q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && g_queriesHitTriggers);
    o.ignoreBody = ignore;
    return o;
}

}  // namespace

namespace physics_detail {
// A layer outside 0..31 has no row and is treated as colliding with everything.
int CollisionMaskOf(int layer) { return ValidLayer(layer) ? g_masks[layer] : ~0; }
}  // namespace physics_detail

void Physics::Install() {
    // Also keeps the two hooks below from being added again while a world exists.
    if (g_world) return;
    if (!Engine::IsInitialized()) {
        Debug::LogError("[Physics] Install needs Engine::Init first.");
        return;
    }
    // A fresh world starts from the project's settings.
    g_gravity = Vector3(0.0f, -9.81f, 0.0f);
    g_queriesHitTriggers = true;
    LayerMask::ResetLayerNames();
    // Has to follow the name reset, because it finds its two layers by name.
    ResetMatrix();
    g_world = std::make_unique<PhysicsWorld>();
    g_generation = g_nextGeneration++;
    Engine::AddStageHook(FrameStage::Physics, [] {
        // The check covers a frame that runs after the shutdown hook has dropped the world.
        if (g_world) g_world->Step(Time::fixedDeltaTime());
    });
    Engine::AddShutdownHook([] {
        g_world.reset();
        g_generation = 0;
    });
}

bool Physics::IsInstalled() { return g_world != nullptr; }
int Physics::worldGeneration() { return g_generation; }

Vector3 Physics::gravity() { return g_gravity; }
void Physics::SetGravity(const Vector3& g) {
    // Stored even without a world, so gravity() returns it until Install restores the default.
    g_gravity = g;
    if (!g_world) return;
    g_world->world().setGravity(ToBt(g));
    // Bodies copy the world's gravity when they join; give the new value to those already in.
    auto& objs = g_world->world().getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i)
        if (auto* body = btRigidBody::upcast(objs[i]); body && !(body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
            body->setGravity(ToBt(g));
            // Bullet doesn't move a sleeping body, so it has to be woken to feel the new gravity.
            body->activate(true);
        }
}

bool Physics::queriesHitTriggers() { return g_queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { g_queriesHitTriggers = hit; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Debug::LogError("[Physics] IgnoreLayerCollision: layer numbers must be between 0 and 31.");
        return;
    }
    // Remembered so that the filters are refreshed only when a row really changed; repeating the
    // same call costs no refresh.
    const int before1 = g_masks[layer1], before2 = g_masks[layer2];
    if (ignore) {
        // Ignoring layers 8 and 9 clears bit 9 in row 8 and bit 8 in row 9. If both arguments are
        // the same layer, the two lines clear the same bit.
        g_masks[layer1] &= ~(1 << layer2);
        g_masks[layer2] &= ~(1 << layer1);
    } else {
        g_masks[layer1] |= 1 << layer2;
        g_masks[layer2] |= 1 << layer1;
    }
    if (g_world && (before1 != g_masks[layer1] || before2 != g_masks[layer2])) g_world->RefreshFilters();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // Invalid layers count as not ignored, in line with the full mask that CollisionMaskOf gives
    // them.
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !((g_masks[layer1] >> layer2) & 1);
}

int Physics::GetLayerCollisionMask(int layer) { return physics_detail::CollisionMaskOf(layer); }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return g_world && g_world->RaycastClosest(origin, direction, maxDistance, Options(layerMask, triggers), nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    // Reset first, so a miss never leaves the caller with data from an earlier hit.
    hitInfo = RaycastHit{};
    return g_world && g_world->RaycastClosest(origin, direction, maxDistance, Options(layerMask, triggers), &hitInfo);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin(), ray.direction(), hitInfo, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(ray.origin(), ray.direction(), maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignoreBody) {
    // Only this overload passes a body to Options; the others leave ignoreBody null.
    hitInfo = RaycastHit{};
    return g_world &&
           g_world->RaycastClosest(origin, direction, maxDistance, Options(layerMask, triggers, ignoreBody), &hitInfo);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    if (!g_world) return {};
    return g_world->RaycastAll(origin, direction, maxDistance, Options(layerMask, triggers));
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    hitInfo = RaycastHit{};
    return g_world &&
           g_world->SphereCast(origin, radius, direction, maxDistance, Options(layerMask, triggers), &hitInfo);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    return SphereCast(ray.origin(), radius, ray.direction(), hitInfo, maxDistance, layerMask, triggers);
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction triggers) {
    // Gathers the full overlap list just to test whether it is empty, so it costs as much as
    // OverlapSphere.
    return !OverlapSphere(position, radius, layerMask, triggers).empty();
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    if (!g_world) return {};
    return g_world->OverlapSphere(position, radius, Options(layerMask, triggers));
}

void Physics::SyncTransforms() {
    if (g_world) g_world->SyncTransforms(Time::fixedDeltaTime());
}

int Physics::AddPreStepCallback(std::function<void(float)> callback, int order) {
    // The callback belongs to the world, so it is dropped here when none exists and has to be
    // added again after a new Install.
    if (!g_world) return 0;
    return g_world->AddPreStep(std::move(callback), order);
}

void Physics::RemovePreStepCallback(int id) {
    if (g_world) g_world->RemovePreStep(id);
}

void Physics::Simulate(float step) {
    // The step length comes from the caller, not from Time, and transforms and callbacks are
    // handled as in a frame's step.
    if (g_world) g_world->Step(step);
}

int Physics::bodyCount() { return g_world ? g_world->bodyCount() : 0; }
int Physics::colliderCount() { return g_world ? g_world->colliderCount() : 0; }
