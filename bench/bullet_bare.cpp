// The sandbox's bodies stepped by Bullet alone: the same ground, walls, ramp, block, 30 loose cones, a
// capsule, and 1, 8 or 20 cars of the sandbox template's size and mass, steered round the same loop by the
// same pursuit rule as BM_PhysicsLayerCars in bench_vehicles. The ratio of the two is what our physics and
// vehicle layers cost over the bare engine.
//   BM_BareBulletCars: the cars on Bullet's own ray-cast vehicle (btRaycastVehicle).
//   BM_BareBulletRayCars: four world ray tests per car and step with a spring, a damper and a grip force
//     per wheel, applied straight to the chassis: the same queries our wheels make, without our layer.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kLoopRadius = 120.0f;
// At 0.02 s a step, 50 steps make one simulated second.
constexpr float kDt = 0.02f;

// Degrees run from +z towards +x: 0 gives (0, 0, 120) and 90 gives (120, 0, 0). The drivers
// recover the angle with atan2(x, z), so both must keep this convention.
btVector3 LoopPoint(float degrees) {
    const float a = degrees * kPi / 180.0f;
    return btVector3(kLoopRadius * std::sin(a), 0.0f, kLoopRadius * std::cos(a));
}

// A ray that passes through the car it starts in.
struct NotSelf : public btCollisionWorld::ClosestRayResultCallback {
    NotSelf(const btVector3& a, const btVector3& b, const btCollisionObject* self)
        : ClosestRayResultCallback(a, b), self_(self) {}
    // The wheel rays start at the mounts, which lie inside the car's own body box, so the chassis
    // is filtered out here before any shape is tested.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self_ && ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};

// Owns a whole Bullet world. Bullet keeps raw pointers, so the lists here hold the objects. Member
// order matters: the world is built from the four members above it, and the lists declared after
// it are destroyed before it.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    btRaycastVehicle::btVehicleTuning tuning;

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    }
    // Runs before the members are destroyed, so the world lets go of vehicles and bodies while
    // they still exist.
    ~BareWorld() {
        for (auto& c : cars) world.removeVehicle(c.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // Mass 0 makes a static body, which needs no inertia. There is no motion state, so the start
    // pose goes in through the construction info and later poses are read from the body itself.
    btRigidBody* Body(btCollisionShape* shape, float mass, const btTransform& t) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = t;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    // Neither a rigid body nor a compound shape frees the shapes it uses, so each shape made with
    // new must pass through here.
    btCollisionShape* Keep(btCollisionShape* s) {
        shapes.emplace_back(s);
        return s;
    }
    // Takes full edge lengths, while btBoxShape wants half extents, hence the 0.5.
    void Box(const btVector3& pos, const btVector3& size, float mass = 0.0f,
             const btQuaternion& rot = btQuaternion::getIdentity()) {
        Body(Keep(new btBoxShape(size * 0.5f)), mass, btTransform(rot, pos));
    }

    void BuildScene() {
        // One metre thick and centred at -0.5, so the driving surface is at y = 0. The walls'
        // inner faces stand 200 m from the centre.
        Box(btVector3(0, -0.5f, 0), btVector3(400, 1, 400));
        Box(btVector3(0, 1.5f, 200.5f), btVector3(402, 3, 1));
        Box(btVector3(0, 1.5f, -200.5f), btVector3(402, 3, 1));
        Box(btVector3(200.5f, 1.5f, 0), btVector3(1, 3, 402));
        Box(btVector3(-200.5f, 1.5f, 0), btVector3(1, 3, 402));
        // The ramp's tilt about x lifts its +z end: half the 14 m length times sin 10 degrees is
        // about 1.2 m, so the ends of its centre plane sit near 2.2 m and -0.2 m.
        Box(btVector3(60, 1.0f, -60), btVector3(8, 0.4f, 14), 0.0f,
            btQuaternion(btVector3(1, 0, 0), -10.0f * kPi / 180));
        Box(btVector3(0, 2, 40), btVector3(30, 4, 6));
        for (int i = 0; i < 30; ++i)
            Box(btVector3(-60.0f + i * 4.0f, 0.35f, (i % 2) ? -18.0f : -22.0f), btVector3(0.4f, 0.7f, 0.4f), 4.0f);
        // The capsule's height argument leaves out the round ends: 1.1 + 2 * 0.35 = 1.8 m in all,
        // so a centre at 0.9 just touches the ground.
        auto* capsule = Keep(new btCapsuleShape(0.35f, 1.1f));
        btRigidBody* figure = Body(capsule, 70.0f, btTransform(btQuaternion::getIdentity(), btVector3(-20, 0.9f, -30)));
        // No rotation about any axis, so the figure slides when pushed but cannot topple.
        figure->setAngularFactor(btVector3(0, 0, 0));
    }

    // A car of the sandbox template: body and cabin boxes around a centre of mass at (0, 0.45, 0.05),
    // 1350 kg, four wheels of radius 0.326 on 0.2 m of travel, rear-wheel drive.
    void AddCar(float at) {
        // Bullet puts a body's origin at its centre of mass. Child shapes and wheel mounts are
        // therefore shifted by -com, and the start position gets com added back.
        const btVector3 com(0, 0.45f, 0.05f);
        auto* compound = new btCompoundShape();
        Keep(compound);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.65f, 0) - com),
                                Keep(new btBoxShape(btVector3(0.9f, 0.35f, 2.15f))));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.25f, -0.2f) - com),
                                Keep(new btBoxShape(btVector3(0.75f, 0.25f, 1.1f))));
        const float a = at * kPi / 180.0f;
        // Tangent to the loop in the direction of growing angle. At 0 degrees it is +x, and a 90
        // degree turn about y brings the car's +z nose onto it.
        const btVector3 heading(std::cos(a), 0, -std::sin(a));
        const btQuaternion rot(btVector3(0, 1, 0), std::atan2(heading.x(), heading.z()));
        btRigidBody* chassis = Body(compound, 1350.0f, btTransform(rot, LoopPoint(at) + btVector3(0, 0.3f, 0) + com));
        // Keeps the solver from putting a slow car to sleep, which would stop it from answering
        // engine force.
        chassis->setActivationState(DISABLE_DEACTIVATION);
        auto car = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        // Right is x, up is y, forward is z; the steering and the wheel layout below count on
        // that.
        car->setCoordinateSystem(0, 1, 2);
        world.addVehicle(car.get());
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear; even numbers sit at negative x.
        // Drive steers and powers wheels by these numbers.
        for (int w = 0; w < 4; ++w) {
            const bool front = w < 2;
            const float x = (w % 2) ? 0.8f : -0.8f;
            const btVector3 mount = btVector3(x, 0.5f, front ? 1.3f : -1.3f) - com;
            btWheelInfo& info =
                car->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.2f, 0.326f, tuning, front);
            // Bullet multiplies the suspension force by the chassis mass, so a spring of 35000 N/m
            // is given per kilogram, about 25.9.
            info.m_suspensionStiffness = 35000.0f / 1350.0f;
            info.m_wheelsDampingRelaxation = 2.3f;
            info.m_wheelsDampingCompression = 4.4f;
            info.m_frictionSlip = 1.0f;
            info.m_rollInfluence = 0.1f;
        }
        cars.push_back(std::move(car));
    }

    // Head for the loop point 15 degrees ahead and hold 80 km/h.
    void Drive() {
        for (auto& car : cars) {
            const btTransform& t = car->getChassisWorldTransform();
            const btVector3 p = t.getOrigin();
            const float at = std::atan2(p.x(), p.z()) * 180.0f / kPi;
            // The target moves with the car because it is measured from the car's own angle on the
            // loop, so no progress along the loop has to be stored.
            btVector3 to = LoopPoint(at + 15.0f) - p;
            to.setY(0);
            btVector3 fwd = car->getForwardVector();
            fwd.setY(0);
            const float cross = fwd.z() * to.x() - fwd.x() * to.z();  // positive: target to the right
            const float angle = std::atan2(cross, fwd.dot(to)) * 180.0f / kPi;
            // Clamps the steering to 35 degrees either way, then converts to radians: an error of
            // 10 degrees steers 10, an error of 70 steers 35.
            const float steer = std::fmax(-1.0f, std::fmin(1.0f, angle / 35.0f)) * 35.0f * kPi / 180.0f;
            car->setSteeringValue(steer, 0);
            car->setSteeringValue(steer, 1);
            const float kmh = car->getRigidBody()->getLinearVelocity().length() * 3.6f;
            // Full throttle up to 70 km/h, fading to none at 80: at 75 km/h gas is 0.5, which puts
            // 2000 N on each rear wheel. There is no braking above that.
            const float gas = std::fmax(0.0f, std::fmin(1.0f, (80.0f - kmh) / 10.0f));
            car->applyEngineForce(gas * 4000.0f, 2);
            car->applyEngineForce(gas * 4000.0f, 3);
        }
    }
    void Step() {
        Drive();
        // With zero substeps Bullet advances by exactly the time given, in one step, with no
        // leftover time carried over. Each call thus costs one full step.
        world.stepSimulation(kDt, 0, kDt);
    }

    // Chassis without Bullet's vehicle: our wheels' work done by hand on bare Bullet.
    std::vector<btRigidBody*> chassis;
    // Same chassis and start as AddCar, so keep the two in line. It adds one entry each to chassis
    // and lastCompression, which RayStep reads with the same index.
    void AddRayCar(float at) {
        const btVector3 com(0, 0.45f, 0.05f);
        auto* compound = new btCompoundShape();
        Keep(compound);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.65f, 0) - com),
                                Keep(new btBoxShape(btVector3(0.9f, 0.35f, 2.15f))));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.25f, -0.2f) - com),
                                Keep(new btBoxShape(btVector3(0.75f, 0.25f, 1.1f))));
        const float a = at * kPi / 180.0f;
        const btVector3 heading(std::cos(a), 0, -std::sin(a));
        const btQuaternion rot(btVector3(0, 1, 0), std::atan2(heading.x(), heading.z()));
        btRigidBody* body = Body(compound, 1350.0f, btTransform(rot, LoopPoint(at) + btVector3(0, 0.3f, 0) + com));
        body->setActivationState(DISABLE_DEACTIVATION);
        chassis.push_back(body);
        // -1 marks a wheel that had no ground contact on the previous step.
        lastCompression.push_back({-1, -1, -1, -1});
    }
    std::vector<std::array<float, 4>> lastCompression;
    void RayStep() {
        const btVector3 com(0, 0.45f, 0.05f);
        for (size_t c = 0; c < chassis.size(); ++c) {
            btRigidBody* body = chassis[c];
            const btTransform& t = body->getWorldTransform();
            const btVector3 p = t.getOrigin();
            const btVector3 up = t.getBasis() * btVector3(0, 1, 0);
            btVector3 fwd = t.getBasis() * btVector3(0, 0, 1);
            const float at = std::atan2(p.x(), p.z()) * 180.0f / kPi;
            btVector3 to = LoopPoint(at + 15.0f) - p;
            to.setY(0);
            btVector3 flat = fwd;
            flat.setY(0);
            const float cross = flat.z() * to.x() - flat.x() * to.z();
            const float angle = std::atan2(cross, flat.dot(to)) * 180.0f / kPi;
            const float steer = std::fmax(-1.0f, std::fmin(1.0f, angle / 35.0f)) * 35.0f * kPi / 180.0f;
            const float kmh = body->getLinearVelocity().length() * 3.6f;
            const float gas = std::fmax(0.0f, std::fmin(1.0f, (80.0f - kmh) / 10.0f));
            for (int w = 0; w < 4; ++w) {
                const bool front = w < 2;
                const btVector3 mount = t * (btVector3((w % 2) ? 0.8f : -0.8f, 0.5f, front ? 1.3f : -1.3f) - com);
                // 0.2 m of travel plus the 0.326 m wheel radius, the furthest the tyre can reach
                // below its mount.
                const btVector3 end = mount - up * 0.526f;
                NotSelf ray(mount, end, body);
                world.rayTest(mount, end, ray);
                if (!ray.hasHit()) {
                    // Forgetting the old compression keeps the damper out of the first step after
                    // landing, when there is no earlier contact to compare with.
                    lastCompression[c][w] = -1;
                    continue;
                }
                const float dist = ray.m_closestHitFraction * 0.526f;
                // Compression runs from 0 with the wheel fully extended to 0.2 fully pressed: a
                // hit at 0.526 m gives 0, at 0.426 m gives 0.1, and at 0.326 m or nearer 0.2.
                const float comp = std::fmax(0.0f, 0.2f - std::fmax(0.0f, dist - 0.326f));
                const float last = lastCompression[c][w];
                lastCompression[c][w] = comp;
                // Spring plus damper, never pulling down. Going from 0.098 to 0.1 in one step
                // gives 3500 N from the spring and 3500 * 0.1 = 350 N from the damper.
                const float fz = std::fmax(0.0f, 35000.0f * comp + 3500.0f * (last < 0 ? 0.0f : (comp - last) / kDt));
                btVector3 wf = front ? fwd.rotate(up, steer) : fwd;
                const btVector3 side = up.cross(wf).normalized();
                const btVector3 rel = ray.m_hitPointWorld - p;
                const btVector3 v = body->getVelocityInLocalPoint(rel);
                // The mass this wheel carries at its present load. The side force is what would
                // stop that mass's sideways slip in one step, capped at the load itself, a grip of
                // 1. With 3311 N of load, about 337.5 kg, a slip of 0.1 m/s asks for some 1690 N.
                const float share = fz / 9.81f;
                const float lat = -v.dot(side) * share / kDt;
                const float latMax = fz;
                btVector3 force = up * fz + side * std::fmax(-latMax, std::fmin(latMax, lat));
                if (!front) force += wf * (gas * 4000.0f);
                // Forces only add up here; velocities change in stepSimulation below, so the order
                // of the wheels does not affect the slip they read. rel is the offset from the
                // centre of mass, as applyForce expects.
                body->applyForce(force, rel);
            }
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

void BM_BareBulletCars(benchmark::State& state) {
    BareWorld w;
    w.BuildScene();
    const int n = static_cast<int>(state.range(0));
    // Spreads the cars evenly round the loop: 8 cars start 45 degrees apart.
    for (int i = 0; i < n; ++i) w.AddCar(360.0f * i / n);
    // Three simulated seconds outside the timing, so the cars drop onto their wheels and gather
    // speed before measuring starts.
    for (int i = 0; i < 150; ++i) w.Step();
    double simulated = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) w.Step();
        simulated += 50 * kDt;
    }
    // A rate counter is divided by the measured time, which UseRealTime makes wall time, so 100
    // means a hundred simulated seconds per real one.
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    double speed = 0.0, radius = 0.0;
    // Shows whether the cars really drove: compare the means with the 80 km/h target and the 120 m
    // loop. A stuck or straying car would make the timing meaningless.
    for (auto& car : w.cars) {
        speed += car->getRigidBody()->getLinearVelocity().length() * 3.6;
        const btVector3 p = car->getChassisWorldTransform().getOrigin();
        radius += std::sqrt(p.x() * p.x() + p.z() * p.z());
    }
    state.counters["mean_kmh"] = n ? speed / n : 0.0;
    state.counters["mean_radius"] = n ? radius / n : 0.0;
}
BENCHMARK(BM_BareBulletCars)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the warm-up, batch size and counters of BM_BareBulletCars so that the two results can be
// compared directly; change them together.
void BM_BareBulletRayCars(benchmark::State& state) {
    BareWorld w;
    w.BuildScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) w.AddRayCar(360.0f * i / n);
    for (int i = 0; i < 150; ++i) w.RayStep();
    double simulated = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) w.RayStep();
        simulated += 50 * kDt;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    double speed = 0.0, radius = 0.0;
    for (btRigidBody* b : w.chassis) {
        speed += b->getLinearVelocity().length() * 3.6;
        const btVector3 p = b->getWorldTransform().getOrigin();
        radius += std::sqrt(p.x() * p.x() + p.z() * p.z());
    }
    state.counters["mean_kmh"] = n ? speed / n : 0.0;
    state.counters["mean_radius"] = n ? radius / n : 0.0;
}
BENCHMARK(BM_BareBulletRayCars)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
