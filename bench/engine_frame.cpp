// Frame costs of the object model: idle behaviours, routines waiting a frame, and a frame with tweens.
#include <benchmark/benchmark.h>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Routine.h"
#include "engine/ui/TweenShortcuts.h"

namespace {

struct Idle : Behaviour {
    int n = 0;
    void Update() override { ++n; }
};

// Gives each benchmark its own engine run. Declare it first in the function: objects can only be
// made after Init, and Shutdown then comes after the other locals are gone.
struct EngineScope {
    EngineScope() {
        Debug::SetConsoleEnabled(false);
        EngineConfig c;
        c.deterministic = true;
        c.inMemoryPrefs = true;
        Engine::Init(c);
    }
    ~EngineScope() { Engine::Shutdown(); }
};

void MakeBehaviours(int count) {
    for (int i = 0; i < count; ++i) GameObject::Create("Idle")->AddComponent<Idle>();
}

void BM_Frame_IdleBehaviours(benchmark::State& state) {
    EngineScope engine;
    MakeBehaviours(static_cast<int>(state.range(0)));
    Engine::Tick();  // Start them all
    for (auto _ : state) Engine::Tick();
    // Counts one item per behaviour and frame, so the report shows behaviours updated per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_IdleBehaviours)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Never finishes, so the number of waiting routines stays the same in each timed frame.
Routine Forever() {
    for (;;) co_await NextFrame{};
}

void BM_Frame_RoutinesWaitingAFrame(benchmark::State& state) {
    EngineScope engine;
    auto* host = GameObject::Create("Host")->AddComponent<Idle>();
    for (int i = 0; i < state.range(0); ++i) host->StartCoroutine(Forever());
    // Takes first-frame work out of the timing.
    Engine::Tick();
    for (auto _ : state) Engine::Tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_RoutinesWaitingAFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Frame_BehavioursAndTweens(benchmark::State& state) {
    EngineScope engine;
    MakeBehaviours(10000);
    std::vector<float> values(1000, 0.0f);
    for (size_t i = 0; i < values.size(); ++i) {
        // The tweens hold pointers into values, so the vector must not grow or move after this.
        // The huge duration and endless loops keep all 1000 tweens running throughout the
        // measurement.
        float* v = &values[i];
        TweenShortcuts::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f).SetLoops(-1, LoopType::Yoyo);
    }
    Engine::Tick();
    for (auto _ : state) Engine::Tick();
}
BENCHMARK(BM_Frame_BehavioursAndTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
