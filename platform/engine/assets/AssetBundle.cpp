/*
 * Loads bundle folders described by a JSON manifest and keeps them in a static registry that owns
 * them. LoadFromFile checks the whole manifest before it registers a bundle, so a refused one
 * leaves no trace but a log line. LoadObject then makes assets on demand and caches them in the
 * bundle. Unloading either frees those assets with the bundle or moves them to the orphan list,
 * which keeps pointers to them usable until ShutdownAll.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <filesystem>

#include "engine/object/Debug.h"

namespace fs = std::filesystem;

namespace {

struct Manifest {
    std::string name;
    std::vector<std::string> scenes;
    std::vector<AssetBundle::AssetEntry> assets;
    BRIMOR_FIELDS(Manifest, name, scenes, assets)
};

std::vector<std::unique_ptr<AssetBundle>>& Registry() {
    static std::vector<std::unique_ptr<AssetBundle>> bundles;
    return bundles;
}

// Assets kept alive after their bundle was unloaded without its objects; freed at shutdown.
std::vector<std::unique_ptr<Object>>& Orphans() {
    static std::vector<std::unique_ptr<Object>> orphans;
    return orphans;
}

// Works on the text alone, without touching the disk. ".." is refused only as a whole path part:
// "a/../b.png" fails, while "a..b.png" passes.
bool InsideBundle(const std::string& file) {
    if (file.empty() || file[0] == '/' || file[0] == '\\' || file.find('\0') != std::string::npos) return false;
    for (const auto& part : fs::path(file))
        if (part == "..") return false;
    return file.find('\\') == std::string::npos;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

AssetBundle::AssetBundle(std::string name, std::string folder, std::vector<std::string> scenes,
                         std::vector<AssetEntry> assets)
    : Object(std::move(name)), folder_(std::move(folder)), scenes_(std::move(scenes)), assets_(std::move(assets)) {}

AssetBundle::~AssetBundle() = default;

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    fs::path where = path;
    if (where.is_relative()) where = fs::path(Resources::ContentRoot()) / where;
    if (where.filename() == "bundle.json") where = where.parent_path();
    std::error_code ec;
    // Resolves links and dot parts so that two spellings of one folder compare equal in the
    // registry check below. On an error the path stays as it was.
    fs::path canonical = fs::weakly_canonical(where, ec);
    if (!ec) where = canonical;
    const std::string folder = where.string();
    const std::string manifestFile = (where / "bundle.json").string();

    if (path.empty() || !fs::is_regular_file(manifestFile, ec)) {
        Debug::LogError("[AssetBundle] Unable to open bundle '" + path + "': no " + manifestFile);
        return nullptr;
    }
    Manifest manifest;
    try {
        auto text = Resources::ReadFile(manifestFile);
        if (!text) throw JsonException("the file cannot be read");
        JsonUtility::FromJsonOverwrite(*text, manifest);
    } catch (const JsonException& e) {
        Debug::LogError("[AssetBundle] Invalid bundle manifest '" + manifestFile + "': " + e.what());
        return nullptr;
    }
    for (size_t i = 0; i < manifest.assets.size(); ++i) {
        const AssetEntry& a = manifest.assets[i];
        if (a.name.empty() || !InsideBundle(a.file)) {
            Debug::LogError("[AssetBundle] Invalid bundle manifest '" + manifestFile + "': asset " + std::to_string(i) +
                            " needs a name and a file inside the bundle folder.");
            return nullptr;
        }
    }
    // The fallback must come before the registry check, which compares names.
    if (manifest.name.empty()) manifest.name = where.filename().string();

    for (const auto& loaded : Registry()) {
        if (loaded->folder_ == folder || loaded->name() == manifest.name) {
            Debug::LogError("[AssetBundle] The AssetBundle '" + path +
                            "' can't be loaded because another AssetBundle with the same files is already loaded.");
            return nullptr;
        }
    }
    // The constructor is private, so std::make_unique could not call it.
    Registry().push_back(std::unique_ptr<AssetBundle>(
        new AssetBundle(manifest.name, folder, std::move(manifest.scenes), std::move(manifest.assets))));
    return Registry().back().get();
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (const auto& b : Registry()) out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // The registry is emptied before any bundle is destroyed, so code run by the destructors finds
    // no half-destroyed bundles in it. The clear() is there because a moved-from vector's contents
    // are unspecified.
    auto bundles = std::move(Registry());
    Registry().clear();
    if (!unloadAllObjects)
        for (auto& b : bundles)
            for (auto& l : b->loaded_) Orphans().push_back(std::move(l.object));
    bundles.clear();
}

// Bundles go first, together with their assets; the orphans are freed when the local vector leaves
// scope.
void AssetBundle::ShutdownAll() {
    UnloadAllAssetBundles(true);
    auto orphans = std::move(Orphans());
    Orphans().clear();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const AssetEntry& a : assets_) names.push_back(a.name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const { return scenes_; }

bool AssetBundle::Contains(const std::string& name) const { return Find(name) != nullptr; }

// Searches the whole list for an exact match before ignoring case: with entries "Car" and "car",
// asking for "car" gives the second and "CAR" the first. The result points into assets_, which the
// bundle keeps.
const AssetBundle::AssetEntry* AssetBundle::Find(const std::string& name) const {
    for (const AssetEntry& a : assets_)
        if (a.name == name) return &a;
    for (const AssetEntry& a : assets_)
        if (EqualsIgnoringCase(a.name, name)) return &a;
    return nullptr;
}

// The cache key is the type plus the manifest's spelling of the name, so "CAR" and "car" can share
// one object, while the same entry loaded as two types gives two. An unknown name returns null
// without a log line.
Object* AssetBundle::LoadObject(std::type_index type, const std::string& name, Resources::DataAssetMaker maker) {
    const AssetEntry* entry = Find(name);
    if (!entry) return nullptr;
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
        if (it->type != type || it->name != entry->name) continue;
        if (Object::IsAlive(it->object.get())) return it->object.get();
        loaded_.erase(it);  // destroyed by someone: load it afresh
        break;
    }
    const std::string file = folder_ + "/" + entry->file;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        Debug::LogError("[AssetBundle] Bundle '" + this->name() + "' lists '" + entry->name + "' but " + file +
                        " is missing.");
        return nullptr;
    }
    std::unique_ptr<Object> asset = Resources::MakeAsset(type, file, maker, this->name() + "/" + entry->name);
    if (!asset) return nullptr;
    // An asset still unnamed takes the file name without folder or extension:
    // "Assets/Sprites/Car.png" becomes "Car".
    if (asset->name().empty()) asset->SetName(fs::path(entry->name).stem().string());
    // Taken before the move below, which leaves `asset` null.
    Object* raw = asset.get();
    loaded_.push_back({type, entry->name, std::move(asset)});
    return raw;
}

// Does nothing when the registry does not hold this bundle. Otherwise `self` takes ownership
// before the erase, since erasing the owning entry would destroy the bundle while loaded_ is still
// needed.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    auto& bundles = Registry();
    auto it = std::find_if(bundles.begin(), bundles.end(), [this](const auto& b) { return b.get() == this; });
    if (it == bundles.end()) return;
    std::unique_ptr<AssetBundle> self = std::move(*it);
    bundles.erase(it);
    if (!unloadAllLoadedObjects)
        for (auto& l : loaded_) Orphans().push_back(std::move(l.object));
    self.reset();  // frees this bundle; nothing may touch `this` after it
}
