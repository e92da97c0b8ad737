#pragma once
// Boot-time content loading: every available asset bundle (from the asset-pack delivery service, or
// from bundle files in streaming assets) goes into the GameAssetManager, then every asset they hold is
// loaded as a sprite. LoadingComplete is raised once that is done; the boot flow waits on it.
//
// A bundle that cannot be delivered or fetched leaves the loader in LOADING_ERROR ("Error loading
// assets") instead of waiting for ever; RetryLoading runs the content loading again, keeping what was
// already registered.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

class AssetBundle;
class GameAssetManager;

// One entry of the asset queue: a sprite to load from a bundle, from a span of a file, or (neither) from
// streaming assets by name.
struct GameAssetReference {
    std::string assetName;
    std::string assetLocation;  // a file path, empty when none
    Ref<AssetBundle> assetBundle;
    std::int64_t assetSize = 0;
    std::int64_t assetOffset = 0;
};

enum class LoadingSceneState {
    LOADING_STARTUP = 0,
    LOADING_ASSETBUNDLES = 1,
    LOADING_DISCRETE = 2,
    LOADING_ASSETS = 3,
    LOADING_COMPLETE = 4,
    LOADING_ERROR = 5,
};

class LoadingAssetPacks : public MonoBehaviour {
public:
    bool usingAssetPacks = true;
    Ref<GameAssetManager> gameAssetManager;
    std::string sceneToLoad;  // kept with the scene; nothing reads it
    // Where bundle files and loose sprites are fetched from without asset packs (empty: the content's
    // StreamingAssets folder).
    std::string streamingAssetsPath;

    // Set once per run, when the content is loaded.
    static bool LoadingComplete();

    LoadingSceneState CurrentState() const { return loadingSceneState; }
    const std::string& CurrentStateText() const { return loadingState; }
    float LoadingPercent() const { return loadingPercent; }
    bool HasFailed() const { return loadingSceneState == LoadingSceneState::LOADING_ERROR; }
    // From LOADING_ERROR only (false otherwise): starts the content loading again. Bundles and sprites
    // registered by the failed run are kept and not asked for again.
    bool RetryLoading();

    // The text logged on entering a state ("Loading AssetBundles", ...).
    static const char* StateText(LoadingSceneState state);

    void Start() override;

private:
    void SetState(LoadingSceneState state);
    GameAssetManager* Manager();
    std::string StreamingAssets() const;
    Routine LoadContent();
    Routine LoadAssetBundlesFromAssetPacks();
    Routine LoadAssetBundlesFromStreamingAssets();
    Routine LoadAssets();
    void CountAsset();

    std::string loadingState;
    float loadingPercent = 0.0f;
    LoadingSceneState loadingSceneState = LoadingSceneState::LOADING_STARTUP;
    std::int32_t totalItemsToLoad = 0;
    std::int32_t currentItemsLoaded = 0;
    std::deque<GameAssetReference> assetQueue;
    Coroutine running_;
};
