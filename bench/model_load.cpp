// Reading a car-sized glTF model: a .glb written at start-up with 5 primitives of 1000 triangles each
// (positions, normals, uv, 16-bit indices), 3 named materials and 8 nodes, read by Model::LoadFromFile into
// meshes, materials and the node tree. Target: <= 10 ms per model in Release.
//   BM_ModelLoadGlb: LoadFromFile alone.
//   BM_ModelLoadAndInstantiate: LoadFromFile then one Instantiate (the objects are destroyed outside the
//     timing).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "platform/models/Model.h"

namespace {

constexpr int kPrimitives = 5;
constexpr int kColumns = 20, kRows = 25;  // 2 * 20 * 25 = 1000 triangles per primitive

// A grid bent into a half cylinder, so normals and positions are not trivial.
std::string WriteCarGlb() {
    // Fills the JSON description and the binary buffer side by side, then wraps both as GLB
    // chunks. Each helper returns the index of what it added, because glTF objects refer to each
    // other by position in their arrays.
    nlohmann::json j = {{"asset", {{"version", "2.0"}}}};
    std::string bin;
    // Pads the buffer to a multiple of 4 before noting the offset, so floats start aligned: a
    // length of 5 becomes 8, and 8 stays 8. The padding is not part of byteLength.
    auto view = [&](const void* data, size_t size) {
        bin.resize((bin.size() + 3) & ~size_t(3), '\0');
        j["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", size}});
        bin.append(static_cast<const char*>(data), size);
        return static_cast<int>(j["bufferViews"].size()) - 1;
    };
    auto accessor = [&](int v, int componentType, size_t count, const char* type) {
        j["accessors"].push_back(
            {{"bufferView", v}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(j["accessors"].size()) - 1;
    };
    j["materials"] = {{{"name", "Body_paint"}, {"pbrMetallicRoughness", {{"metallicFactor", 0.6}}}},
                      {{"name", "Glass"}, {"alphaMode", "BLEND"}},
                      {{"name", "Lights"}, {"emissiveFactor", {1.0, 0.9, 0.7}}}};
    for (int p = 0; p < kPrimitives; ++p) {
        std::vector<float> pos, nrm, uv;
        // One more vertex than cells each way, so 26 * 21 = 546 vertices, well within 16-bit
        // indices.
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c <= kColumns; ++c) {
                // Goes from 0 to pi across the columns, so the same cosine and sine serve as
                // position on a unit half circle and as unit normal.
                const float a = 3.14159265f * static_cast<float>(c) / kColumns;
                pos.insert(pos.end(), {std::cos(a), std::sin(a), 4.0f * static_cast<float>(r) / kRows + p});
                nrm.insert(nrm.end(), {std::cos(a), std::sin(a), 0.0f});
                uv.insert(uv.end(), {static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows});
            }
        std::vector<uint16_t> idx;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // The cell's corner and the vertex one row on, 21 further. The first cell gives
                // triangles 0, 1, 21 and 1, 22, 21, both wound the same way.
                const auto i = static_cast<uint16_t>(r * (kColumns + 1) + c);
                const auto up = static_cast<uint16_t>(i + kColumns + 1);
                idx.insert(idx.end(), {i, static_cast<uint16_t>(i + 1), up, static_cast<uint16_t>(i + 1),
                                       static_cast<uint16_t>(up + 1), up});
            }
        const size_t n = pos.size() / 3;
        // In glTF 5126 stands for float and 5123 for unsigned short, which is why the byte sizes
        // use 4 and 2.
        const int aPos = accessor(view(pos.data(), pos.size() * 4), 5126, n, "VEC3");
        const int aNrm = accessor(view(nrm.data(), nrm.size() * 4), 5126, n, "VEC3");
        const int aUv = accessor(view(uv.data(), uv.size() * 4), 5126, n, "VEC2");
        const int aIdx = accessor(view(idx.data(), idx.size() * 2), 5123, idx.size(), "SCALAR");
        // One mesh per primitive. The three materials are reused in turn: 0, 1, 2, 0, 1.
        j["meshes"].push_back({{"name", "Part" + std::to_string(p)},
                               {"primitives",
                                {{{"attributes", {{"POSITION", aPos}, {"NORMAL", aNrm}, {"TEXCOORD_0", aUv}}},
                                  {"indices", aIdx},
                                  {"material", p % 3}}}}});
    }
    // Node 0 is the root and lists the other seven by index, so reordering the nodes means
    // changing its children too. The last two have no mesh and only carry a position.
    j["nodes"] = {{{"name", "Car"}, {"children", {1, 2, 3, 4, 5, 6, 7}}},
                  {{"name", "Body"}, {"mesh", 0}},
                  {{"name", "Glass"}, {"mesh", 1}},
                  {{"name", "Lights"}, {"mesh", 2}},
                  {{"name", "Wheel_FL"}, {"mesh", 3}, {"translation", {0.8, 0.3, 1.3}}},
                  {{"name", "Wheel_FR"}, {"mesh", 4}, {"translation", {-0.8, 0.3, 1.3}}},
                  {{"name", "Exhaust"}, {"translation", {0.3, 0.2, -2.0}}},
                  {{"name", "Seat"}, {"translation", {0.4, 0.6, 0.0}}}};
    j["scenes"] = {{{"nodes", {0}}}};
    // GLB chunks must end on a 4-byte boundary. The buffer is padded before its length goes into
    // the JSON; the JSON is padded with spaces, which leave it valid.
    bin.resize((bin.size() + 3) & ~size_t(3), '\0');
    j["buffers"] = {{{"byteLength", bin.size()}}};
    std::string text = j.dump();
    text.resize((text.size() + 3) & ~size_t(3), ' ');

    std::string out = "glTF";
    // Copies the number in the machine's own byte order; GLB wants little-endian, so this relies
    // on a little-endian host.
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    // The total covers the 12-byte header, an 8-byte length and type in front of each chunk, and
    // the two padded chunks.
    u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(text.size()));
    out += "JSON" + text;
    u32(static_cast<uint32_t>(bin.size()));
    // The explicit length keeps the zero byte that completes the four-byte chunk type; appending
    // the literal as a plain C string would stop before it.
    out.append("BIN\0", 4);
    out += bin;

    // mkdtemp writes the chosen name over the X characters, so this must be a writable array. If
    // no directory can be made, the empty path is returned.
    char dir[] = "/tmp/brimor-bench-model-XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string file = std::string(dir) + "/Car.glb";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // anyone gets its path.
    std::ofstream(file, std::ios::binary) << out;
    return file;
}

// Writes the file on the first call and hands the same path to both benchmarks. They call it
// before their loops, so the writing is not timed.
const std::string& CarFile() {
    static const std::string file = WriteCarGlb();
    return file;
}

void StartEngine() {
    Debug::SetConsoleEnabled(false);
    EngineConfig c;
    c.deterministic = true;
    c.inMemoryPrefs = true;
    Engine::Init(c);
}

void BM_ModelLoadGlb(benchmark::State& state) {
    StartEngine();
    const std::string& file = CarFile();
    size_t triangles = 0;
    for (auto _ : state) {
        auto model = Model::LoadFromFile(file);
        if (!model) {
            state.SkipWithError("the model did not load");
            break;
        }
        // Reset on each pass, so the counter reports one model's triangles, 5 * 1000 = 5000,
        // however many passes run.
        triangles = 0;
        for (const auto& m : model->meshes()) triangles += m->triangles().size() / 3;
        benchmark::DoNotOptimize(model.get());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    Engine::Shutdown();
}
BENCHMARK(BM_ModelLoadGlb)->Unit(benchmark::kMillisecond);

void BM_ModelLoadAndInstantiate(benchmark::State& state) {
    StartEngine();
    const std::string& file = CarFile();
    for (auto _ : state) {
        auto model = Model::LoadFromFile(file);
        if (!model) {
            state.SkipWithError("the model did not load");
            break;
        }
        GameObject* car = model->Instantiate();
        benchmark::DoNotOptimize(car);
        // Destroying the objects on each pass keeps them from piling up and slowing later passes;
        // the pause keeps that cost out of the result.
        state.PauseTiming();
        Object::DestroyImmediate(car);
        state.ResumeTiming();
    }
    Engine::Shutdown();
}
BENCHMARK(BM_ModelLoadAndInstantiate)->Unit(benchmark::kMillisecond);

}  // namespace
