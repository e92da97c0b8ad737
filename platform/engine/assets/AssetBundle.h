#pragma once
// A bundle of content delivered apart from the built-in resources: a folder
// <root>/StreamingAssets/<name>/ or <root>/AssetPacks/<pack>/<name>/ holding the manifest bundle.json
//
//     {"name": "scene_desert",
//      "scenes": ["Assets/Scenes/Desert.unity"],
//      "assets": [{"name": "Assets/Sprites/Car.png", "file": "Car.png", "type": "Sprite"}]}
//
// and the files it names. Loaded bundles belong to a registry until Unload, UnloadAllAssetBundles or
// Resources::UnloadAll (engine shutdown). A bundle with the same folder or the same name as one already
// loaded is refused, as is a missing or malformed one, each with an error line.
//
// Asset names are the manifest's "name" values; LoadAsset and Contains match them exactly, or else
// ignoring ASCII case. LoadAsset<T> makes T as Resources::Load does (data assets from JSON, TextAsset,
// or the loader registered for T, given the asset file's absolute path) and caches it in the bundle.
//
// Main thread only.
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/object/Object.h"

class AssetBundle : public Object {
public:
    struct AssetEntry {
        std::string name;
        std::string file;
        std::string type;
        BRIMOR_FIELDS(AssetEntry, name, file, type)
    };

    // `path` is the bundle folder (or its bundle.json), absolute or relative to the content root.
    static AssetBundle* LoadFromFile(const std::string& path);
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // Unloads every bundle; with `unloadAllObjects` their loaded assets go too.
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(const std::string& name) const;
    const std::vector<AssetEntry>& assets() const { return assets_; }
    // The bundle's folder, absolute.
    const std::string& folder() const { return folder_; }

    // nullptr when the bundle has no such asset or it cannot be made (logged).
    template <class T>
    T* LoadAsset(const std::string& name) {
        static_assert(std::is_base_of_v<Object, T>, "AssetBundle::LoadAsset<T>: T must derive from Object");
        return static_cast<T*>(LoadObject(typeid(T), name, Resources::MakerFor<T>()));
    }

    // Removes the bundle from the registry and frees it: this pointer is invalid afterwards. Assets
    // loaded from it are freed with `unloadAllLoadedObjects`, else kept until engine shutdown.
    void Unload(bool unloadAllLoadedObjects);

    ~AssetBundle() override;

private:
    friend class Resources;
    AssetBundle(std::string name, std::string folder, std::vector<std::string> scenes, std::vector<AssetEntry> assets);
    const AssetEntry* Find(const std::string& name) const;
    Object* LoadObject(std::type_index type, const std::string& name, Resources::DataAssetMaker maker);
    static void ShutdownAll();

    std::string folder_;
    std::vector<std::string> scenes_;
    std::vector<AssetEntry> assets_;
    struct Loaded {
        std::type_index type;
        std::string name;
        std::unique_ptr<Object> object;
    };
    std::vector<Loaded> loaded_;
};
