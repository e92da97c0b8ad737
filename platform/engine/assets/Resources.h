#pragma once
// Built-in content by resource path: content/Resources/<path>, the extension left out.
//
// The content root is, in order: the environment variable BRIMOR_CONTENT_DIR, the folder given to
// SetContentRoot, the source tree's content/ (compile definition BRIMOR_SOURCE_CONTENT_DIR), ./content.
// Resources live in <root>/Resources, bundles in <root>/StreamingAssets and <root>/AssetPacks.
//
// Load<T>(path) by the kind of T:
// - a data asset (derived from ScriptableObject, with BRIMOR_FIELDS): a new T filled from the JSON file
//   <path>, <path>.json or <path>.txt. A missing file gives nullptr without a log line (callers log
//   their own); malformed JSON logs an error naming the path and gives nullptr.
// - Prefab: the prefab registered under that name (Prefab::Find).
// - TextAsset: the file <path>, <path>.json, <path>.txt or <path>.bytes.
// - any other type: the loader registered for it (sprites, textures, clips, fonts, meshes).
// Loaded objects are cached by type and path and belong to Resources until UnloadAll, which the engine
// calls at shutdown; a missing asset is not remembered, so a later Load looks again. Paths that leave
// the Resources folder (absolute, or with a ".." part) are refused with an error line.
//
// Main thread only.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/object/Object.h"
#include "engine/object/ScriptableObject.h"

class Prefab;

class Resources {
public:
    // Makes an asset from a file. `path` is the absolute path of the file without its extension for
    // Resources (the loader tries its own extensions, FindFile helps) and with it for a bundle's file.
    // Returns nullptr when there is nothing to load (the loader logs decoding errors itself).
    using Loader = std::function<std::unique_ptr<Object>(const std::string& path)>;

    static std::string ContentRoot();
    // An empty path forgets the folder given before.
    static void SetContentRoot(const std::string& path);
    static std::string ResourcesFolder();
    static std::string StreamingAssetsFolder();
    static std::string AssetPacksFolder();

    // The text of <path>, <path>.json or <path>.txt under the Resources folder (a leading UTF-8
    // byte-order mark removed), or nothing.
    static std::optional<std::string> LoadText(const std::string& path);

    template <class T>
    static T* Load(const std::string& path) {
        if constexpr (std::is_same_v<T, Prefab>) {
            return FindPrefab(path);
        } else {
            static_assert(std::is_base_of_v<Object, T>, "Resources::Load<T>: T must derive from Object");
            return static_cast<T*>(LoadObject(typeid(T), path, MakerFor<T>()));
        }
    }

    // Every data asset of type T in the folder and its subfolders, in order of their paths; files that
    // do not read as T are logged and left out.
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        static_assert(std::is_base_of_v<ScriptableObject, T>, "Resources::LoadAll<T> is for data assets");
        std::vector<T*> out;
        for (const std::string& path : DataAssetPaths(folder))
            if (T* asset = Load<T>(path)) out.push_back(asset);
        return out;
    }

    // Replaces the loader of a type (an empty one removes it). TextAsset has one from the start.
    static void RegisterLoader(std::type_index type, Loader loader);
    static bool HasLoader(std::type_index type);

    // Frees every loaded object, unloads every asset bundle (with its objects), and forgets the cache.
    static void UnloadAll();
    // Called by Engine::Init: UnloadAll when the engine shuts down.
    static void Install();

    // Helpers for loaders: the first regular file among base + each extension, in order; a file's bytes.
    static std::optional<std::string> FindFile(const std::string& base,
                                               std::initializer_list<std::string_view> extensions);
    static std::optional<std::string> ReadFile(const std::string& file);

private:
    friend class AssetBundle;
    using DataAssetMaker = std::unique_ptr<Object> (*)(const std::string& text);

    template <class T>
    static DataAssetMaker MakerFor() {
        if constexpr (std::is_base_of_v<ScriptableObject, T>) {
            static_assert(JsonRecord<T>, "a data asset lists its fields with BRIMOR_FIELDS");
            return [](const std::string& text) -> std::unique_ptr<Object> {
                auto asset = std::make_unique<T>();
                JsonUtility::FromJsonOverwrite(text, *asset);
                return asset;
            };
        } else {
            return nullptr;
        }
    }

    static Object* LoadObject(std::type_index type, const std::string& path, DataAssetMaker maker);
    static Prefab* FindPrefab(const std::string& path);
    static std::vector<std::string> DataAssetPaths(const std::string& folder);
    // Makes one asset of `type` from a file: through `maker` for data assets, else the loader registry.
    // `file` is exact for data assets; `label` names the asset in log lines.
    static std::unique_ptr<Object> MakeAsset(std::type_index type, const std::string& file, DataAssetMaker maker,
                                             const std::string& label);
};
