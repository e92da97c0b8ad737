// The physics world: bodies under gravity and forces, the layer matrix, queries, and contact callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/render/Mesh.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/Collision.h"
#include "physics/LayerMask.h"
#include "physics/MeshCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace {

// Puts an installed physics world on top of the engine fixture, so a test builds objects, steps
// time and then reads bodies, queries or logged callbacks. Box makes a collider without a body,
// which stays put as scenery until the test adds a Rigidbody to the returned object; Ball makes a
// collider with a body and returns the body.
class PhysicsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Comes after the engine's own set-up, the same order the shutdown test at the end repeats
        // with Init and Install.
        Physics::Install();
    }

    // The position is the centre of the box: one of size 1 placed at x = 4 has its near face at
    // 3.5.
    GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger = false,
                    int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return go;
    }
    // Centre at -0.5 and height 1 put the top face at y = 0, so a resting ball's height equals its
    // radius.
    GameObject* Ground() { return Box("Ground", Vector3(0, -0.5f, 0), Vector3(100, 1, 100)); }
    Rigidbody* Ball(const Vector3& pos, float radius = 0.5f, int layer = 0) {
        GameObject* go = GameObject::Create("Ball");
        go->SetLayer(layer);
        go->transform()->SetPosition(pos);
        go->AddComponent<SphereCollider>()->SetRadius(radius);
        return go->AddComponent<Rigidbody>();
    }
};

// Counts the contact callbacks of its object.
class ContactLog : public Behaviour {
public:
    // Events in order of arrival, each with a prefix for its kind and the other object's name.
    // Comparing the whole vector checks order and count together, so a repeated callback fails a
    // test.
    std::vector<std::string> events;
    // Overwritten by each collision, so it holds the values of the latest contact start.
    Vector3 lastRelativeVelocity;
    int lastContactCount = 0;
    // Logs the object that owns the other collider, which may be a child of the body: a car's
    // sensor is logged as "Sensor", not "Car".
    void OnTriggerEnter(Collider* other) override { events.push_back("enter:" + other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { events.push_back("exit:" + other->gameObject()->name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("hit:" + c.gameObject->name());
        lastRelativeVelocity = c.relativeVelocity;
        lastContactCount = static_cast<int>(c.contacts.size());
    }
};

TEST_F(PhysicsTest, BodyFallsUnderGravityAndRestsOnTheGround) {
    Ground();
    Rigidbody* ball = Ball(Vector3(0, 5, 0));
    StepSeconds(0.5f);
    // Free fall: y = 5 - g t^2 / 2 (one step of lag at most).
    EXPECT_NEAR(ball->transform()->position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.15f);
    // After 0.5 s the speed is about 9.81 * 0.5 = 4.9 m/s downward, so -4 leaves room for step
    // error.
    EXPECT_LT(ball->velocity().y, -4.0f);
    // The 4.5 m down to rest height take about 0.96 s in total, which leaves about 2.5 s to
    // settle.
    StepSeconds(3.0f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball->velocity().magnitude(), 0.0f, 0.05f);
}

// Checks which modes divide by mass and which scale with the step. With a step of 0.02 s the four
// rows give 0.1, 0.2, 5 and 10 m/s.
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDefined) {
    struct Case {
        ForceMode mode;
        float expected;  // m/s after one fixed step, pushing 10 along x on a 2 kg body
    };
    // Read from the engine, so the expected values follow the configured step.
    const float dt = Time::fixedDeltaTime();
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * dt},
        {ForceMode::Acceleration, 10.0f * dt},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = Ball(Vector3(0, 10, 0));
        rb->SetMass(2.0f);
        rb->SetUseGravity(false);
        rb->AddForce(Vector3(10, 0, 0), c.mode);
        Physics::Simulate(dt);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        // Continuous forces last one step only.
        Physics::Simulate(dt);
        // The same expected value after a second step: a force that stayed on would double the
        // first two rows.
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        // Each round puts its ball at the same spot, so the old one must be gone before the next
        // is created, or the two would overlap and push each other.
        Object::DestroyImmediate(rb->gameObject());
    }
}

TEST_F(PhysicsTest, RelativeTorqueSpinsAboutTheLocalAxis) {
    Rigidbody* rb = Ball(Vector3(0, 10, 0));
    rb->SetUseGravity(false);
    // Drag would take a little off the 1 rad/s within the step, and the tolerance is just 0.001.
    rb->SetAngularDrag(0.0f);
    rb->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // local x is world -z
    // VelocityChange leaves inertia out of the result, so one unit of torque becomes 1 rad/s.
    // Taken as a world axis by mistake, it would show up in x instead of z.
    rb->AddRelativeTorque(Vector3(1, 0, 0), ForceMode::VelocityChange);
    Physics::Simulate(Time::fixedDeltaTime());
    EXPECT_NEAR(rb->angularVelocity().z, -1.0f, 1e-3f);
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-3f);
}

// Three independent bodies share one run, 20 units apart along z so that they cannot touch.
TEST_F(PhysicsTest, DragKinematicAndConstraints) {
    Rigidbody* dragged = Ball(Vector3(0, 10, 0));
    dragged->SetUseGravity(false);
    dragged->SetDrag(1.0f);
    dragged->SetVelocity(Vector3(10, 0, 0));
    Rigidbody* kinematic = Ball(Vector3(0, 10, 20));
    // Gravity stays on for this body and the frozen one, so each must resist it for its own
    // reason; a free body would drop about 4.9 m in the second.
    kinematic->SetIsKinematic(true);
    Rigidbody* frozen = Ball(Vector3(0, 10, 40));
    frozen->SetConstraints(FreezePositionY);
    StepSeconds(1.0f);
    // v(t) = 10 (1 - dt)^(t/dt): about 10 / e after one second.
    EXPECT_NEAR(dragged->velocity().x, 10.0f * std::pow(1.0f - 0.02f, 50.0f), 0.05f);
    // The float comparison allows a few rounding units only, so even a slight sag fails.
    EXPECT_FLOAT_EQ(kinematic->transform()->position().y, 10.0f);
    EXPECT_FLOAT_EQ(frozen->transform()->position().y, 10.0f);
}

// Checks that a transform written between steps reaches the physics world at the next step, for a
// body and for a collider without one.
TEST_F(PhysicsTest, MovedTransformCarriesItsBodyAndStaticCollider) {
    Rigidbody* rb = Ball(Vector3(0, 10, 0));
    rb->SetUseGravity(false);
    GameObject* wall = Box("Wall", Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Lets the world take in both objects at their first places, so that the later writes are real
    // moves.
    Step();
    rb->transform()->SetPosition(Vector3(3, 4, 5));
    wall->transform()->SetPosition(Vector3(20, 0, 0));
    Step();
    // With no gravity and no velocity the step adds no motion, so the body must be exactly where
    // the transform was put.
    EXPECT_EQ(rb->position(), Vector3(3, 4, 5));
    RaycastHit hit;
    // The wall's top is at y = 0.5, so the ray hits after 4.5 units if the collider followed its
    // transform.
    ASSERT_TRUE(Physics::Raycast(Vector3(20, 5, 0), Vector3::down, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    // The wall's old place must be empty; the ball, now at (3, 4, 5), is clear of this ray too.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, 10.0f));
}

TEST_F(PhysicsTest, MovingAStaticColliderWakesWhatSleepsOnIt) {
    // The top face is at 2 + 0.1 = 2.1, so the crate with half height 0.5 starts at its rest
    // height of 2.6.
    GameObject* shelf = Box("Shelf", Vector3(0, 2, 0), Vector3(2, 0.2f, 2));
    Rigidbody* crate = Box("Crate", Vector3(0, 2.6f, 0), Vector3(1, 1, 1))->AddComponent<Rigidbody>();
    StepSeconds(4.0f);
    // An assertion, because a crate that is still awake would fall anyway and the rest would prove
    // nothing about waking.
    ASSERT_TRUE(crate->IsSleeping());
    shelf->transform()->SetPosition(Vector3(10, 2, 0));
    // There is no ground here: a woken crate falls about 4.9 m in this second, while one left
    // asleep would stay at 2.6.
    StepSeconds(1.0f);
    EXPECT_LT(crate->transform()->position().y, 1.0f);
}

TEST_F(PhysicsTest, ChildCollidersFormTheBodyAndItsCentreOfMass) {
    GameObject* root = GameObject::Create("Car");
    root->transform()->SetPosition(Vector3(0, 10, 0));
    auto* body = root->AddComponent<BoxCollider>();
    body->SetSize(Vector3(2, 1, 4));
    GameObject* roof = GameObject::Create("Roof", root->transform());
    roof->transform()->SetLocalPosition(Vector3(0, 1, 0));
    roof->AddComponent<BoxCollider>()->SetSize(Vector3(2, 1, 4));
    // Added after both colliders, so the body has to pick up the existing ones, including the one
    // on the child.
    Rigidbody* rb = root->AddComponent<Rigidbody>();
    // Two boxes of equal volume at local heights 0 and 1 balance at 0.5.
    EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(roof->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    RaycastHit hit;
    // No step has run in this test, so the query must find newly made colliders without one.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 20, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject(), roof);
    EXPECT_EQ(hit.rigidbody(), rb);
    // The hit's transform is the body's, while the collider still leads to the child that was
    // struck.
    EXPECT_EQ(hit.transform(), root->transform());
    // The roof's centre is at 11 and its half height 0.5, so the ray from 20 stops at 11.5.
    EXPECT_NEAR(hit.distance, 20.0f - 11.5f, 1e-3f);
    // An explicit centre replaces the computed one. It is given in local space: 10 - 0.3 = 9.7 in
    // the world.
    rb->SetCenterOfMass(Vector3(0, -0.3f, 0));
    EXPECT_EQ(rb->worldCenterOfMass(), Vector3(0, 9.7f, 0));
}

TEST_F(PhysicsTest, LayerMatrixLetsIgnoredLayersPassThrough) {
    const int props = LayerMask::NameToLayer("PropsDefault");
    const int ignoreVehicle = LayerMask::NameToLayer("IgnoreVehicle");
    const int vehicle = LayerMask::NameToLayer("Vehicle");
    // The matrix calls and layer changes below need a real layer index, so a negative one ends the
    // test here.
    ASSERT_GE(props, 0);
    // Read before the test changes the matrix, so this pair is already ignored in the world as
    // installed.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(ignoreVehicle, vehicle));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(props, vehicle));

    // The floor sits on a layer that vehicles ignore: the car must fall through it while the prop
    // lands on it.
    Box("Floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100), false, ignoreVehicle);
    Rigidbody* car = Ball(Vector3(0, 2, 0), 0.5f, vehicle);
    Rigidbody* prop = Ball(Vector3(5, 2, 0), 0.5f, props);
    Physics::IgnoreLayerCollision(props, ignoreVehicle);
    Physics::IgnoreLayerCollision(props, ignoreVehicle, false);  // back on: the prop lands
    StepSeconds(2.0f);
    // Two seconds of free fall from y = 2 reach about -17.6, well below the limit.
    EXPECT_LT(car->transform()->position().y, -5.0f);
    EXPECT_NEAR(prop->transform()->position().y, 0.5f, 0.05f);

    // A layer change at run time takes effect at the next step.
    prop->gameObject()->SetLayer(vehicle);
    // A second of falling from rest height 0.5 reaches about -4.4, so -1 shows that the prop
    // passed through the floor.
    StepSeconds(1.0f);
    EXPECT_LT(prop->transform()->position().y, -1.0f);
}

TEST_F(PhysicsTest, RaycastHonoursLayerMasksAndTriggerHandling) {
    const int ignoreRaycast = 2;
    const int water = LayerMask::NameToLayer("Water");
    // A name that is no layer adds no bit to the mask and does not spoil the others.
    EXPECT_EQ(LayerMask::GetMask({"Water", "UI", "NoSuchLayer"}), (1 << 4) | (1 << 5));
    EXPECT_EQ(LayerMask::LayerToName(water), "Water");
    // Along +x from the origin: a trigger at 2, a Water box at 4, an Ignore-Raycast box at 6, a wall at 8.
    Box("Trigger", Vector3(2, 0, 0), Vector3(1, 1, 1), true);
    Box("Pool", Vector3(4, 0, 0), Vector3(1, 1, 1), false, water);
    Box("Hidden", Vector3(6, 0, 0), Vector3(1, 1, 1), false, ignoreRaycast);
    Box("Wall", Vector3(8, 0, 0), Vector3(1, 1, 1));

    // One ray setting and the nearest object it should report.
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        const char* expected;  // first object hit, "" for none
    };
    const int everything = Physics::AllLayers;
    // The first two rows differ only in the global flag, which UseGlobal follows; Ignore and
    // Collide in the next two overrule it. The fifth and sixth rows differ in the base mask: the
    // default one skips the Ignore-Raycast box and reaches the wall, the full one stops at
    // "Hidden". The last mask matches no object here.
    const Case cases[] = {
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, "Trigger"},
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false, "Pool"},
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true, "Pool"},
        {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, false, "Trigger"},
        {Physics::DefaultRaycastLayers & ~(1 << water), QueryTriggerInteraction::Ignore, true, "Wall"},
        {everything & ~(1 << water), QueryTriggerInteraction::Ignore, true, "Hidden"},
        {1 << water, QueryTriggerInteraction::Collide, true, "Pool"},
        {1 << 7, QueryTriggerInteraction::Collide, true, ""},
    };
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool any = Physics::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), hit, 100.0f, c.mask, c.triggers);
        // The hit is read only when the ray reports one, since it has no collider to name
        // otherwise.
        const std::string got = any ? hit.collider->gameObject()->name() : "";
        EXPECT_EQ(got, c.expected) << "mask " << c.mask << " triggers " << static_cast<int>(c.triggers);
    }
    // The flag is global state, so it is put back to a known value whatever the last row used.
    Physics::SetQueriesHitTriggers(true);

    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out in world units, 3.5,
    // not 1.75.
    ASSERT_TRUE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(2, 0, 0)), hit, 100.0f, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_EQ(hit.point, Vector3(3.5f, 0, 0));
    EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
    // Too short to reach, and a ray that starts inside a box does not report it.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), 1.0f));
    // Starts at the wall's centre. The mask leaves out the pool and the hidden box, and the
    // trigger is ignored, so the wall is the one thing that could be reported.
    EXPECT_FALSE(
        Physics::Raycast(Vector3(8, 0, 0), Vector3(-1, 0, 0), hit, 100.0f, 1 << 0, QueryTriggerInteraction::Ignore));

    const auto all = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(1, 0, 0), 100.0f, Physics::AllLayers,
                                         QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.collider->gameObject()->name());
    // Compared as a sequence, from nearest to farthest, with each box listed once.
    EXPECT_EQ(names, (std::vector<std::string>{"Trigger", "Pool", "Hidden", "Wall"}));
}

TEST_F(PhysicsTest, SphereCastAndOverlapFindNearbyColliders) {
    Box("Post", Vector3(5, 0.8f, 0), Vector3(1, 1, 1));
    RaycastHit hit;
    // The ray line misses the post by 0.3; a sphere of radius 0.5 touches it.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), 20.0f));
    // The sphere touches the post's lower edge at (4.5, 0.3) when its centre has travelled 4.5 -
    // sqrt(0.25 - 0.09) = 4.1. The bounds below allow 3.5 to 4.5.
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.5f, Vector3(1, 0, 0), hit, 20.0f));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Post");
    EXPECT_GT(hit.distance, 3.5f);
    EXPECT_LT(hit.distance, 4.5f);
    // A radius of 0.2 is less than the gap of 0.3, so the sphere passes beneath.
    EXPECT_FALSE(Physics::SphereCast(Vector3(0, 0, 0), 0.2f, Vector3(1, 0, 0), hit, 20.0f));

    // The post's underside is 0.3 above this centre, within the radius; the size check also rules
    // out a collider listed twice.
    const auto near = Physics::OverlapSphere(Vector3(5, 0, 0), 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject()->name(), "Post");
    EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 0, 0), 1.0f));
}

TEST_F(PhysicsTest, MeshAndCapsuleCollidersAnswerRays) {
    // A 10 x 10 floor of two triangles facing up, 1 unit below the origin.
    GameObject* floor = GameObject::Create("MeshFloor");
    auto* mc = floor->AddComponent<MeshCollider>();
    Mesh mesh;
    mesh.SetVertices({{-5, -1, -5}, {-5, -1, 5}, {5, -1, 5}, {5, -1, -5}});
    // Both triangles share the diagonal from vertex 0 to 2. The order of the indices sets the
    // facing, so reversing it would turn the floor over.
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    mc->SetSharedMesh(&mesh);
    GameObject* pill = GameObject::Create("Pill");
    pill->transform()->SetPosition(Vector3(3, 0, 0));
    auto* cap = pill->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    // The height includes the round ends: 2 units centred on y = 0 put the top at 1, not at 1.5.
    cap->SetHeight(2.0f);
    RaycastHit hit;
    // At x = 0 the ray passes clear of the pill, which begins at x = 2.5, and falls 6 units from y
    // = 5 to the floor at -1.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vector3(3, 5, 0), Vector3::down, hit));
    EXPECT_EQ(hit.collider, cap);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    // Seen from below, the floor's back faces let rays through.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, -5, 0), Vector3::up, 3.5f));
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExitOncePerVisit) {
    // The zone spans y = 4 to 6. The ball of radius 0.25 touches it at about 0.75 s and leaves it
    // at about 1.03 s, so 2 s cover the whole visit.
    GameObject* zone = Box("Zone", Vector3(0, 5, 0), Vector3(4, 2, 4), true);
    auto* zoneLog = zone->AddComponent<ContactLog>();
    Rigidbody* ball = Ball(Vector3(0, 9, 0), 0.25f);
    ball->gameObject()->SetName("Ball");
    auto* ballLog = ball->gameObject()->AddComponent<ContactLog>();
    StepSeconds(2.0f);  // falls through the zone and below it
    // Both sides are told, although the zone itself has no body.
    EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_EQ(ballLog->events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTest, TriggerOnAChildReportsToTheBodyAndDisablingEndsTheVisit) {
    // A body with a sensor sphere on a child; a static post comes within the sensor's reach.
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<BoxCollider>();
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    auto* carLog = car->AddComponent<ContactLog>();
    GameObject* sensor = GameObject::Create("Sensor", car->transform());
    auto* sphere = sensor->AddComponent<SphereCollider>();
    sphere->SetRadius(3.0f);
    sphere->SetIsTrigger(true);
    // A collider on a child belongs to the nearest body above it, here the car's.
    EXPECT_EQ(sphere->attachedRigidbody(), rb);
    GameObject* post = Box("Post", Vector3(5.5f, 0, 0), Vector3(1, 1, 1));
    auto* postLog = post->AddComponent<ContactLog>();
    Step(3);
    // The sensor reaches x = 3 and the post starts at 5, so no visit may be reported before the
    // car moves.
    EXPECT_TRUE(carLog->events.empty());
    rb->SetVelocity(Vector3(10, 0, 0));
    // The car moves 3 units, which takes the sensor's edge from 3 to 6, past the post's face at 5.
    StepSeconds(0.3f);  // the sensor reaches the post; the box does not
    rb->SetVelocity(Vector3::zero);
    // The overlap goes on for another 0.3 s and must not be reported again.
    StepSeconds(0.3f);
    EXPECT_EQ(carLog->events, (std::vector<std::string>{"enter:Post"}));
    // The two sides see different names: the car's log is told of the post, and the post is told
    // of the child that holds the trigger.
    ASSERT_EQ(postLog->events, (std::vector<std::string>{"enter:Sensor"}));
    // Switching the post's collider off ends the visit for both sides.
    post->GetComponent<BoxCollider>()->SetEnabled(false);
    Step(2);
    EXPECT_EQ(carLog->events, (std::vector<std::string>{"enter:Post", "exit:Post"}));
    EXPECT_EQ(postLog->events, (std::vector<std::string>{"enter:Sensor", "exit:Sensor"}));
    // Switching the collider back on inside the sensor starts a new visit, though neither object
    // has moved.
    post->GetComponent<BoxCollider>()->SetEnabled(true);
    Step(3);
    EXPECT_EQ(carLog->events, (std::vector<std::string>{"enter:Post", "exit:Post", "enter:Post"}));
}

TEST_F(PhysicsTest, CollisionEnterOncePerContactStart) {
    Ground();
    Rigidbody* box = Box("Crate", Vector3(0, 3, 0), Vector3(1, 1, 1))->AddComponent<Rigidbody>();
    auto* crateLog = box->gameObject()->AddComponent<ContactLog>();
    // Added before the first step, so the ground's log sees the same landing as the crate's.
    auto* groundLog = GameObject::Find("Ground")->AddComponent<ContactLog>();
    StepSeconds(2.0f);  // lands and rests
    // The fall takes about 0.7 s; the resting contact after it must add no further event.
    EXPECT_EQ(crateLog->events, (std::vector<std::string>{"hit:Ground"}));
    EXPECT_EQ(groundLog->events, (std::vector<std::string>{"hit:Crate"}));
    // Landing from 2.5 m: about 7 m/s downward relative to the ground.
    EXPECT_NEAR(crateLog->lastRelativeVelocity.y, -std::sqrt(2.0f * 9.81f * 2.5f), 0.5f);
    EXPECT_GE(crateLog->lastContactCount, 1);
    // Lifted off and dropped again: a second contact start.
    box->transform()->SetPosition(Vector3(0, 2, 0));
    // Moving the transform does not by itself promise a body at rest, so the second drop starts
    // from zero speed explicitly.
    box->SetVelocity(Vector3::zero);
    StepSeconds(2.0f);
    EXPECT_EQ(crateLog->events, (std::vector<std::string>{"hit:Ground", "hit:Ground"}));
}

TEST_F(PhysicsTest, WorldGoesWithShutdownAndComesBackWithInstall) {
    Ground();
    Ball(Vector3(0, 1, 0));
    // The ground has a collider but no Rigidbody, so it is not counted as a body.
    EXPECT_EQ(Physics::bodyCount(), 1);
    const int generation = Physics::worldGeneration();
    Engine::Shutdown();
    EXPECT_FALSE(Physics::IsInstalled());
    // Generation 0 stands for no world.
    EXPECT_EQ(Physics::worldGeneration(), 0);
    Engine::Init(MakeConfig());
    Physics::Install();
    // A new world gets a different number, which lets a holder of the old one notice the change.
    EXPECT_NE(Physics::worldGeneration(), generation);
    EXPECT_EQ(Physics::bodyCount(), 0);
    // The old ground must be gone from queries as well as the ball from the count.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3::down));
}

}  // namespace
