/*
 * Turns a relative content path into a live object. The path is checked, joined to the current
 * content root and read, and the result goes into a cache that owns it while callers get a raw
 * pointer. Data assets come with a maker that parses JSON text; other types go through a registry
 * of loaders keyed by type. The given root, the registry and the cache are function-local statics
 * built at first use. UnloadAll destroys the cached objects, so pointers handed out earlier must
 * not be used after it.
 */
#include "engine/assets/Resources.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Prefab.h"

namespace fs = std::filesystem;

namespace {

#ifndef BRIMOR_SOURCE_CONTENT_DIR
#define BRIMOR_SOURCE_CONTENT_DIR ""
#endif

std::string& GivenRoot() {
    static std::string root;
    return root;
}

std::map<std::type_index, Resources::Loader>& Loaders() {
    // The initialiser runs once, at the first access, so the TextAsset loader is in place before a
    // RegisterLoader call can replace or remove it.
    static std::map<std::type_index, Resources::Loader> loaders = [] {
        std::map<std::type_index, Resources::Loader> m;
        m.emplace(typeid(TextAsset), [](const std::string& path) -> std::unique_ptr<Object> {
            // The empty extension comes first, so an exact file name wins: for "Texts/Tips", a
            // file Tips is taken before Tips.json.
            auto file = Resources::FindFile(path, {"", ".json", ".txt", ".bytes"});
            auto bytes = file ? Resources::ReadFile(*file) : std::nullopt;
            if (!bytes) return nullptr;
            return std::make_unique<TextAsset>(std::move(*bytes));
        });
        return m;
    }();
    return loaders;
}

// Keyed by type, content root and path, so a test that moves the root never sees another root's asset.
using CacheKey = std::pair<std::type_index, std::string>;
std::map<CacheKey, std::unique_ptr<Object>>& Cache() {
    static std::map<CacheKey, std::unique_ptr<Object>> cache;
    return cache;
}

// The demangler returns a malloc'd buffer, hence the copy into a string and the free. If it fails,
// the raw type name is used, and freeing null does nothing.
std::string TypeName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Resource paths are relative and stay below the Resources folder.
bool SafeRelativePath(const std::string& path) {
    // File calls stop at a NUL, so the name opened could differ from the name checked here.
    if (path.find('\0') != std::string::npos) return false;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter
    size_t start = 0;
    // Compares each part between slashes of either kind. "a/../b" is refused, but "a..b" passes
    // because only a whole part equal to ".." counts. An empty path passes too and stands for the
    // Resources folder itself.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool CheckPath(const std::string& path) {
    if (SafeRelativePath(path)) return true;
    Debug::LogError("[Resources] Refused path '" + path + "': resource paths must stay inside the Resources folder.");
    return false;
}

// An asset is named after the last part of its path, as files are.
std::string LastPart(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

std::string Resources::ContentRoot() {
    // Worked out afresh on each call, so a change of root applies to the next load. A variable
    // that is set but empty is skipped.
    if (const char* env = std::getenv("BRIMOR_CONTENT_DIR"); env && *env) return env;
    if (!GivenRoot().empty()) return GivenRoot();
    if (*BRIMOR_SOURCE_CONTENT_DIR) return BRIMOR_SOURCE_CONTENT_DIR;
    return "./content";
}

// Cached assets stay alive under their old root, since the root is part of their key.
void Resources::SetContentRoot(const std::string& path) { GivenRoot() = path; }

std::string Resources::ResourcesFolder() { return ContentRoot() + "/Resources"; }
std::string Resources::StreamingAssetsFolder() { return ContentRoot() + "/StreamingAssets"; }
std::string Resources::AssetPacksFolder() { return ContentRoot() + "/AssetPacks"; }

std::optional<std::string> Resources::FindFile(const std::string& base,
                                               std::initializer_list<std::string_view> extensions) {
    for (std::string_view ext : extensions) {
        std::string candidate = base + std::string(ext);
        std::error_code ec;
        // With the error_code overload, a path that cannot be examined counts as not found instead
        // of throwing.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty string, not nullopt.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    if (!CheckPath(path)) return std::nullopt;
    auto file = FindFile(ResourcesFolder() + "/" + path, {"", ".json", ".txt"});
    if (!file) return std::nullopt;
    auto text = ReadFile(*file);
    // Text shorter than three bytes simply compares unequal, so it needs no length check.
    if (text && text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
    return text;
}

void Resources::RegisterLoader(std::type_index type, Loader loader) {
    if (loader)
        Loaders()[type] = std::move(loader);
    else
        Loaders().erase(type);
}

bool Resources::HasLoader(std::type_index type) { return Loaders().count(type) != 0; }

std::unique_ptr<Object> Resources::MakeAsset(std::type_index type, const std::string& file, DataAssetMaker maker,
                                             const std::string& label) {
    if (maker) {
        auto text = ReadFile(file);
        if (!text) return nullptr;
        // Only JsonException is turned into a log line and nullptr; other exceptions pass on to
        // the caller of Load.
        try {
            return maker(*text);
        } catch (const JsonException& e) {
            Debug::LogError("[Resources] Cannot read data asset '" + label + "': " + e.what());
            return nullptr;
        }
    }
    auto& loaders = Loaders();
    auto it = loaders.find(type);
    if (it == loaders.end()) {
        Debug::LogError("[Resources] No loader is registered for " + TypeName(type) + ": cannot load '" + label + "'.");
        return nullptr;
    }
    return it->second(file);
}

Object* Resources::LoadObject(std::type_index type, const std::string& path, DataAssetMaker maker) {
    if (!CheckPath(path)) return nullptr;
    auto& cache = Cache();
    // The newline keeps root and path apart: without it, root "/a" with path "bc" and root "/ab"
    // with path "c" would share a key.
    CacheKey key{type, ContentRoot() + "\n" + path};
    auto it = cache.find(key);
    if (it != cache.end()) {
        if (Object::IsAlive(it->second.get())) return it->second.get();
        cache.erase(it);  // destroyed by someone: load it afresh
    }

    const std::string base = ResourcesFolder() + "/" + path;
    std::string file = base;
    // A maker needs the exact file, so the extension is settled here. Loaders get the base path
    // and try their own extensions.
    if (maker) {
        auto found = FindFile(base, {"", ".json", ".txt"});
        if (!found) return nullptr;
        file = *found;
    }
    std::unique_ptr<Object> asset = MakeAsset(type, file, maker, path);
    if (!asset) return nullptr;
    // A name set by the loader is kept; otherwise "Enemies/Boss" is named "Boss".
    if (asset->name().empty()) asset->SetName(LastPart(path));
    Object* raw = asset.get();
    cache[key] = std::move(asset);
    return raw;
}

Prefab* Resources::FindPrefab(const std::string& path) { return Prefab::Find(path); }

std::vector<std::string> Resources::DataAssetPaths(const std::string& folder) {
    std::vector<std::string> out;
    if (!CheckPath(folder)) return out;
    const fs::path dir = fs::path(ResourcesFolder()) / folder;
    std::set<std::string> paths;  // sorted, and a.json beside a.txt is one asset
    std::error_code ec;
    // A missing folder sets ec and gives an empty list. An error while stepping ends the walk but
    // keeps the paths already found.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        fs::path p = it->path();
        std::string ext = p.extension().string();
        if (ext != ".json" && ext != ".txt") continue;
        // Gives the form Load accepts: Items/Sword.json under Resources becomes "Items/Sword",
        // with forward slashes on every platform.
        std::string rel = p.lexically_relative(ResourcesFolder()).replace_extension().generic_string();
        paths.insert(rel);
    }
    out.assign(paths.begin(), paths.end());
    return out;
}

void Resources::Install() {
    Engine::AddShutdownHook([] { UnloadAll(); }, ShutdownPhase::Release);
}

void Resources::UnloadAll() {
    AssetBundle::ShutdownAll();
    // Moved out first: an asset's destructor may itself ask Resources for something.
    auto cache = std::move(Cache());
    // A moved-from map is valid but its contents are unspecified, so it is cleared explicitly. A
    // destructor run by the next line then finds an empty cache, not one being torn down.
    Cache().clear();
    cache.clear();
}
