// Saving the player profile: JSON of the whole record, AES-256-CBC, Base64, one write to the store.
// A profile of 30 owned cars, each customized (paint, wheels, writing, plate), with and without decals.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/assets/PlayerPrefs.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "profile/Encryption.h"
#include "profile/PlayerDataManager.h"

namespace {

using Orvan::CarCustomization::CarCustomData;
using Orvan::CarCustomization::DecalInfo;

void MakeProfile(int cars, int decalsPerCar) {
    PlayerDataManager::Data = PlayerDataManager::CreateNewProfile();
    auto& list = PlayerDataManager::Data->Cars.CarsList;
    list.clear();
    for (int i = 0; i < cars; ++i) {
        CarData car;
        car.Id = "Car_Model_" + std::to_string(i);
        CarCustomData& d = *car.CustomData;
        d.CarId = car.Id;
        d.BodyPaint[0] = {"A1B2C3FF", 0.35f, 0.8f};
        d.WheelCustoms[0].RimSize = 22;
        d.WheelCustoms[1].TireWidth = 315;
        d.Suspension = {0.12f, 0.18f};
        d.FrontGlassWritingValue = "الملك " + std::to_string(i);
        d.LicensePlateValue = "3_12345_A";
        for (int k = 0; k < decalsPerCar; ++k) {
            DecalInfo decal;
            decal.Index = k;
            decal.Position = {0.41f, 1.2f, -0.77f};
            decal.Rotation = {0.1f, 0.7f, 0.1f, 0.7f};
            decal.Scale = {0.8f, 3.0f, 0.45f};
            decal.HexColor = "FFCC00FF";
            decal.CameraPosition.Distance = 6.5f;
            d.Decals.DecalsList.push_back(decal);
        }
        list.push_back(std::move(car));
    }
}

struct Session {
    Session() {
        Debug::SetConsoleEnabled(false);
        EngineConfig c;
        c.deterministic = true;
        c.inMemoryPrefs = true;
        Engine::Init(c);
        PlayerDataManager::ResetState();
        Orvan::Encryption::IsReady();  // the key is derived once per run, not per save
    }
    ~Session() {
        PlayerDataManager::ResetState();
        Engine::Shutdown();
    }
};

void RunSaves(benchmark::State& state) {
    MakeProfile(30, static_cast<int>(state.range(0)));
    PlayerDataManager::SaveData();
    const std::size_t stored = PlayerPrefs::GetString("PPR").size();
    for (auto _ : state) PlayerDataManager::SaveData();
    state.counters["stored_bytes"] = static_cast<double>(stored);
    if (!PlayerPrefs::HasKey("PPR")) state.SkipWithError("nothing was stored");
}

// Store in memory: the cost of the save itself.
void BM_SaveData30Cars(benchmark::State& state) {
    Session session;
    RunSaves(state);
}
BENCHMARK(BM_SaveData30Cars)->Arg(0)->Arg(5)->ArgName("decals_per_car")->Unit(benchmark::kMicrosecond);

// Store on disk (SQLite, WAL): what a player's save costs on the main thread.
void BM_SaveData30CarsToFile(benchmark::State& state) {
    Session session;
    char tmpl[] = "/tmp/brimor-bench-profile-XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "";
    if (dir.empty() || !PlayerPrefs::Open(dir)) {
        state.SkipWithError("cannot open a file store");
        return;
    }
    RunSaves(state);
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveData30CarsToFile)
    ->Arg(0)
    ->Arg(5)
    ->ArgName("decals_per_car")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
