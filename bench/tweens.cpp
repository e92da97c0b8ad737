// Tween engine: the cost of one TweenManager::Update with 1,000 running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/TweenShortcuts.h"

namespace {

constexpr int kTweens = 1000;
// The tweens below last 1 second, so one leg of a yoyo loop takes about 60 updates.
constexpr float kFrame = 1.0f / 60.0f;

// Floats through caller-given getter and setter functions (the generic form).
void BM_Update1000FloatTweens(benchmark::State& state) {
    // The lambdas below keep references to these elements, so the vector must not be resized while
    // the tweens run, and it has to outlive them.
    std::vector<float> values(kTweens, 0.0f);
    for (float& v : values)
        TweenShortcuts::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    TweenManager::Update(kFrame, kFrame);  // every tween started
    for (auto _ : state) {
        TweenManager::Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
    }
    // Counted before KillAll, which would leave nothing to count. The endless loops keep tweens
    // from finishing, so the number shows that the full load was still running at the end.
    state.counters["tweens"] = static_cast<double>(TweenManager::PlayingCount());
    // Needed before values is destroyed, as the tweens still write into it, and it keeps them out
    // of the next benchmark.
    TweenManager::KillAll();
}
BENCHMARK(BM_Update1000FloatTweens)->Unit(benchmark::kMicrosecond);

// World positions of 1,000 root transforms.
void BM_Update1000PositionTweens(benchmark::State& state) {
    EngineConfig config;
    config.deterministic = true;
    config.inMemoryPrefs = true;
    Engine::Init(config);
    for (int i = 0; i < kTweens; ++i) {
        GameObject* go = GameObject::Create("Mover");
        TweenShortcuts::MoveTo(go->transform(), Vector3(static_cast<float>(i), 5.0f, 2.0f), 1.0f)
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    // An untimed first update, so that starting the tweens is not measured.
    TweenManager::Update(kFrame, kFrame);
    for (auto _ : state) TweenManager::Update(kFrame, kFrame);
    state.counters["tweens"] = static_cast<double>(TweenManager::PlayingCount());
    Engine::Shutdown();
}
BENCHMARK(BM_Update1000PositionTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
