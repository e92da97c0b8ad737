// brimor-content: writes the generated models (docs/models.md) and checks the committed ones.
//   brimor-content [--out DIR]        write every model under DIR (default content/Resources/Models)
//   brimor-content --check DIR        fail if any file under DIR differs from what the generator writes
//   brimor-content --stats PATH       triangles, size, bounds, node and material names of a glb or a folder
//   brimor-content --preview OUT.png FILE.glb
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include "Generators.h"
#include "Glb.h"
#include "Preview.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Pairs a file with the function that makes its model. Nothing is built until build is called, so
// listing the outputs is cheap and the models are made one at a time.
struct Output {
    std::string path;  // relative to the models folder
    std::function<Model()> build;
};

// The single list behind both writing and checking, so a new family of models added here is
// covered by both. The lambdas capture the name by value because the loop variable is gone when
// they run.
std::vector<Output> Outputs() {
    std::vector<Output> out;
    for (const std::string& id : CarIds()) out.push_back({"Cars/" + id + ".glb", [id] { return BuildCar(id); }});
    for (const std::string& n : InteriorNames())
        out.push_back({"Interiors/" + n + ".glb", [n] { return BuildInterior(n); }});
    for (const std::string& n : RimNames()) out.push_back({"Rims/" + n + ".glb", [n] { return BuildRim(n); }});
    return out;
}

// Returns false only when the file cannot be opened; an empty file succeeds with no bytes.
bool ReadFile(const fs::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    // Throws on failure instead of returning false, as this overload takes no error code.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Stops at the first file that cannot be written, leaving the earlier ones in place. Files that
// are not in the list are not removed.
int Generate(const fs::path& dir) {
    for (const Output& o : Outputs()) {
        if (!WriteFile(dir / o.path, WriteGlb(o.build()))) {
            std::cerr << "cannot write " << (dir / o.path).string() << "\n";
            return 1;
        }
        std::cout << "wrote " << o.path << "\n";
    }
    return 0;
}

// Rebuilds each model in memory and compares it byte for byte, so it relies on WriteGlb giving the
// same bytes for the same model. It leaves dir untouched and goes on after a mismatch, so one run
// reports all of them.
int Check(const fs::path& dir) {
    const fs::path fresh = fs::temp_directory_path() / "brimor-content-check";
    int bad = 0;
    std::set<std::string> expected;
    for (const Output& o : Outputs()) {
        expected.insert(o.path);
        const std::vector<uint8_t> bytes = WriteGlb(o.build());
        std::vector<uint8_t> committed;
        if (!ReadFile(dir / o.path, committed)) {
            std::cerr << "missing: " << o.path << "\n";
            ++bad;
        } else if (committed != bytes) {
            // Only a differing model is written out, to the temporary folder, so that it can be
            // compared with the committed one.
            WriteFile(fresh / o.path, bytes);
            std::cerr << "differs: " << o.path << " (generated copy: " << (fresh / o.path).string() << ")\n";
            ++bad;
        }
    }
    // A glb under a generated folder that the generator does not write would never be checked.
    for (const char* sub : {"Cars", "Interiors", "Rims"}) {
        // directory_iterator would throw on an absent folder, whose files have already been
        // counted as missing.
        if (!fs::is_directory(dir / sub)) continue;
        for (const auto& e : fs::directory_iterator(dir / sub)) {
            // Joined with "/" by hand so that it matches the form of Output::path on any platform.
            const std::string rel = std::string(sub) + "/" + e.path().filename().string();
            if (e.path().extension() == ".glb" && !expected.count(rel)) {
                std::cerr << "not generated: " << rel << "\n";
                ++bad;
            }
        }
    }
    if (bad) {
        std::cerr << bad << " model file(s) out of step with the generator; run brimor-content --out " << dir.string()
                  << "\n";
        return 1;
    }
    std::cout << expected.size() << " model files match the generator\n";
    return 0;
}

// Problems go to the normal output as that file's entry, so a folder listing carries on past a bad
// file.
void StatsOf(const fs::path& p) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(p, bytes)) {
        std::cout << p.string() << ": cannot read\n";
        return;
    }
    const LoadedGlb g = ReadGlb(bytes);
    if (!g.error.empty()) {
        std::cout << p.string() << ": " << g.error << "\n";
        return;
    }
    V3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const auto& t : g.triangles)
        for (const V3& v : t.p) {
            // Back to the engine's axes (x right) for reading.
            const V3 e = MirrorX(v);
            // Each point is mirrored before it is compared, because mirroring swaps the ends: x
            // from -0.9 to 0.4 in the file reads as -0.4 to 0.9.
            lo = V3(std::min(lo.x, e.x), std::min(lo.y, e.y), std::min(lo.z, e.z));
            hi = V3(std::max(hi.x, e.x), std::max(hi.y, e.y), std::max(hi.z, e.z));
        }
    char line[256];
    // snprintf cuts off anything beyond 255 characters, so a very long name cannot overrun the
    // buffer.
    std::snprintf(line, sizeof line, "%s: %zu triangles, %zu bytes, bounds (%.3f %.3f %.3f)..(%.3f %.3f %.3f)\n",
                  p.filename().string().c_str(), g.triangles.size(), bytes.size(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    std::cout << line << "  materials:";
    for (const auto& m : g.materials) std::cout << " " << m.name;
    std::cout << "\n  nodes:";
    for (const auto& n : g.nodes) {
        const V3 e = MirrorX(n.world);
        std::snprintf(line, sizeof line, " %s%s(%.2f %.2f %.2f)", n.name.c_str(), n.hasMesh ? "[mesh]" : "", e.x, e.y,
                      e.z);
        std::cout << line;
    }
    std::cout << "\n";
}

// Returns 0 even if a file could not be read; the listing is informative, not a check.
int Stats(const fs::path& p) {
    if (fs::is_directory(p)) {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(p))
            if (e.path().extension() == ".glb") files.push_back(e.path());
        // Directory iteration has no fixed order, so sorting keeps the listing the same between
        // runs.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) StatsOf(f);
        return 0;
    }
    StatsOf(p);
    return 0;
}

int Preview(const fs::path& png, const fs::path& glb) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(glb, bytes)) {
        std::cerr << "cannot read " << glb.string() << "\n";
        return 1;
    }
    const LoadedGlb g = ReadGlb(bytes);
    if (!g.error.empty()) {
        std::cerr << glb.string() << ": " << g.error << "\n";
        return 1;
    }
    // A glb that reads fine but holds no triangles also ends up here.
    if (!WritePreview(g, png.string())) {
        std::cerr << "cannot write " << png.string() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Exit status is 0 for success, 1 for a failed task and 2 for wrong usage.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const fs::path defaultDir = fs::path(BRIMOR_SOURCE_CONTENT_DIR) / "Resources" / "Models";
    // No arguments means writing, so a bare call overwrites the models in the source tree.
    if (args.empty()) return Generate(defaultDir);
    // The argument counts must match exactly: --out without a folder prints the usage and does not
    // fall back to the default one.
    if (args[0] == "--out" && args.size() == 2) return Generate(args[1]);
    if (args[0] == "--check" && args.size() == 2) return Check(args[1]);
    if (args[0] == "--stats" && args.size() == 2) return Stats(args[1]);
    if (args[0] == "--preview" && args.size() == 3) return Preview(args[1], args[2]);
    std::cerr << "usage: brimor-content [--out DIR] | --check DIR | --stats PATH | --preview OUT.png FILE.glb\n";
    return 2;
}
