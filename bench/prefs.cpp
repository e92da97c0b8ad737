// Preferences store: cost of a written-through SetInt on a file store, and of reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/PlayerPrefs.h"

namespace {

// Owns a scratch folder and the store opened in it for one benchmark. PlayerPrefs is reached
// through static calls, so the destructor closes whichever store is open at that moment.
class TempStore {
public:
    TempStore() {
        char tmpl[] = "/tmp/brimor-bench-prefs-XXXXXX";
        // mkdtemp replaces the X characters in place, so tmpl has to be a writable array. On
        // failure dir stays empty, and the && below then skips Open.
        dir = mkdtemp(tmpl) ? tmpl : "";
        ok = !dir.empty() && PlayerPrefs::Open(dir);
    }
    ~TempStore() {
        // Closed first, so the folder is not deleted under an open store. The error_code overload
        // reports a failed delete without throwing out of the destructor.
        PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    bool ok = false;
};

std::vector<std::string> Keys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("setting-" + std::to_string(i));
    return keys;
}

// 1,000 writes per iteration, each a committed row in the file; the counter is the time of one write.
void BM_SetInt1000ToFile(benchmark::State& state) {
    TempStore store;
    if (!store.ok) {
        state.SkipWithError("cannot open a file store");
        return;
    }
    const std::vector<std::string> keys = Keys(1000);
    int value = 0;
    for (auto _ : state) {
        // The counter runs on across iterations: "setting-0" gets 1, then 1001, then 2001, so no
        // key is handed the value it already holds.
        for (const std::string& key : keys) PlayerPrefs::SetInt(key, ++value);  // always a new value
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // kIsRate divides the writes by the elapsed time and kInvert turns that over into seconds per
    // write: 10,000 writes in 0.05 s give 200,000 per second, shown as 5 microseconds.
    state.counters["per_write"] = benchmark::Counter(static_cast<double>(state.iterations() * 1000),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Checked after the loop, because figures taken from a memory store would not be the cost of
    // file writes.
    if (!PlayerPrefs::IsPersistent()) state.SkipWithError("store fell back to memory");
}
BENCHMARK(BM_SetInt1000ToFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetInt1000(benchmark::State& state) {
    TempStore store;
    const std::vector<std::string> keys = Keys(1000);
    for (const std::string& key : keys) PlayerPrefs::SetInt(key, 1);
    for (auto _ : state) {
        int sum = 0;
        for (const std::string& key : keys) sum += PlayerPrefs::GetInt(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GetInt1000)->Unit(benchmark::kMicrosecond);

// Opening an existing store of 1,000 keys (start-up cost).
void BM_OpenStoreOf1000(benchmark::State& state) {
    TempStore store;
    for (const std::string& key : Keys(1000)) PlayerPrefs::SetString(key, "some text value");
    // The seeding store is closed so that the first timed Open also starts from a closed store.
    // The folder stays until store goes out of scope.
    PlayerPrefs::Close();
    for (auto _ : state) {
        PlayerPrefs::Open(store.dir);
        PlayerPrefs::Close();
    }
}
BENCHMARK(BM_OpenStoreOf1000)->Unit(benchmark::kMicrosecond);

}  // namespace
