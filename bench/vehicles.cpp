// Simulated seconds per wall second of the driving sandbox with 1, 8 and 20 cars, on one core.
//   BM_SandboxCars: the whole client frame loop (60 frames a second, drivers with navigation agents,
//     wheel visuals, cameras) over the sandbox scene.
//   BM_PhysicsLayerCars: our physics and vehicle layers alone stepping the same scene, each car steered
//     round the loop by the same pursuit rule bench_bullet_bare uses, so the two compare like for like.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "physics/Physics.h"
#include "sandbox/SandboxDriver.h"
#include "sandbox/SandboxScene.h"
#include "vehicle/VehiclePhysics.h"

namespace {

void StartSandbox(int cars) {
    Debug::SetConsoleEnabled(false);
    EngineConfig c;
    c.deterministic = true;
    c.inMemoryPrefs = true;
    c.randomSeed = 1;
    Engine::Init(c);
    RegisterSandboxScene();
    SandboxScene::SetCarCount(cars);
    Engine::StartWith(SandboxScene::kSceneName);
}

void BM_SandboxCars(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    StartSandbox(cars);
    Engine::StepSeconds(3.0f);  // up to speed
    double simulated = 0.0;
    for (auto _ : state) {
        Engine::StepSeconds(1.0f);
        simulated += 1.0;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    Engine::Shutdown();
}
BENCHMARK(BM_SandboxCars)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rule both layer benchmarks steer by: head for the loop point 15 degrees ahead, hold 80 km/h.
void Pursue(VehiclePhysics* car) {
    const Vector3 p = car->transform()->position();
    const float at = std::atan2(p.x, p.z) * Mathf::Rad2Deg;
    const Vector3 target = SandboxScene::LoopPoint(at + 15.0f);
    Vector3 to = target - p;
    to.y = 0.0f;
    Vector3 fwd = car->transform()->forward();
    fwd.y = 0.0f;
    const float angle = Vector3::SignedAngle(fwd, to, Vector3::up);
    car->SetSteerInput(Mathf::Clamp(angle / 35.0f, -1.0f, 1.0f));
    car->SetGasInput(Mathf::Clamp01((80.0f - car->speed()) / 10.0f));
}

void BM_PhysicsLayerCars(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    StartSandbox(cars);
    Engine::Step();  // the scene loads in the first frame
    std::vector<VehiclePhysics*> list = FindObjectsOfType<VehiclePhysics>();
    // The game's drivers stay out: the rule above steers instead.
    for (auto* d : FindObjectsOfType<SandboxDriver>()) d->SetEnabled(false);
    const float dt = Time::fixedDeltaTime();
    auto step = [&] {
        for (VehiclePhysics* v : list) Pursue(v);
        Physics::Simulate(dt);
    };
    for (int i = 0; i < 150; ++i) step();  // up to speed
    double simulated = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) step();
        simulated += 50 * dt;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    double speed = 0.0;
    for (VehiclePhysics* v : list) speed += v->speed();
    state.counters["mean_kmh"] = list.empty() ? 0.0 : speed / list.size();
    Engine::Shutdown();
}
BENCHMARK(BM_PhysicsLayerCars)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
