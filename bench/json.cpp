// Record serializer: a profile-sized record with a list of 30 entries, written and read back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace {

struct Entry {
    std::string Id;
    std::string Label;
    std::string Hex = "4D4D4DFF";
    float Metallic = 0.195f;
    float Smoothness = 1.0f;
    float Scale = 0.65f;
    int Level = 1;
    Vector3 Position;
    Color Tint{1, 1, 1, 1};
    BRIMOR_FIELDS(Entry, Id, Label, Hex, Metallic, Smoothness, Scale, Level, Position, Tint)
};

struct Holder {
    std::string Name = "holder";
    int Coins = 5000;
    bool Flag = true;
    std::vector<Entry> Entries;
    BRIMOR_FIELDS(Holder, Name, Coins, Flag, Entries)
};

// Gives the entries differing ids, labels and numbers so the text is not one repeated block. The
// Arabic labels put multi-byte UTF-8 through the string handling as well.
Holder Make() {
    Holder h;
    for (int i = 0; i < 30; ++i) {
        Entry e;
        e.Id = "Car_" + std::to_string(i);
        e.Label = "سيارة رقم " + std::to_string(i);
        e.Metallic = 0.01f * static_cast<float>(i);
        e.Position = {0.1f * static_cast<float>(i), 1.5f, -2.25f};
        e.Tint = {0.2f, 0.4f, 0.6f, 1.0f};
        h.Entries.push_back(e);
    }
    return h;
}

void BM_ToJson30(benchmark::State& state) {
    const Holder h = Make();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string json = JsonUtility::ToJson(h);
        bytes = json.size();
        // Keeps the compiler from dropping a result that is otherwise hardly used.
        benchmark::DoNotOptimize(json);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToJson30)->Unit(benchmark::kMicrosecond);

void BM_FromJson30(benchmark::State& state) {
    // Written once before the loop, so only the reading is timed.
    const std::string json = JsonUtility::ToJson(Make());
    for (auto _ : state) {
        Holder h = JsonUtility::FromJson<Holder>(json);
        benchmark::DoNotOptimize(h);
    }
    // Throughput is counted in bytes of JSON read, not in the size of the records in memory.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_FromJson30)->Unit(benchmark::kMicrosecond);

void BM_RoundTrip30(benchmark::State& state) {
    Holder h = Make();
    for (auto _ : state) {
        // Each pass starts from the previous pass's result, so an entry lost in any round stays
        // lost and shows up in the count after the loop.
        h = JsonUtility::FromJson<Holder>(JsonUtility::ToJson(h));
        benchmark::DoNotOptimize(h);
    }
    if (h.Entries.size() != 30) state.SkipWithError("round trip lost entries");
}
BENCHMARK(BM_RoundTrip30)->Unit(benchmark::kMicrosecond);

}  // namespace
