/*
 * Loads the content at boot in one chain of coroutines: bundles are registered in the
 * GameAssetManager first, then the sprites they list are queued, loaded one at a time and
 * registered too. The two bundle loaders report back through the state alone: LOADING_DISCRETE
 * means that every expected bundle was counted, and LoadContent turns anything else into
 * LOADING_ERROR. Both phases share the counters, so each resets them before it begins. A missing
 * bundle ends the try until RetryLoading, while a missing sprite does not keep the load from
 * completing.
 */
#include "scenes/LoadingAssetPacks.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/render/Sprite.h"
#include "platform/services/AssetPackDelivery.h"
#include "scenes/GameAssetManager.h"
#include "scenes/SceneRun.h"

namespace fs = std::filesystem;

namespace {

bool g_loadingComplete = false;
bool g_armed = false;

// A total of 0 gives 1 instead of a division by zero. The stream prints the short form: 3 of 4
// gives "0.75", where std::to_string would give "0.750000".
std::string Fraction(int count, int total) {
    std::ostringstream out;
    out << (total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 1.0f);
    return out.str();
}

// A bundle file already loaded from the same folder (a retry) is used again instead of being refused.
AssetBundle* FetchBundle(const std::string& folder) {
    std::error_code ec;
    const std::string canonical = fs::weakly_canonical(folder, ec).string();
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->folder() == folder || b->folder() == canonical) return b;
    std::string manifest = (fs::path(folder) / "bundle.json").string();
    if (!fs::is_regular_file(manifest, ec)) return nullptr;  // "not found": no error line of the engine's
    return AssetBundle::LoadFromFile(folder);
}

// Gives the whole span or nothing: a negative offset, a size below 1, a file that cannot be opened
// or one that ends early yields nullopt. In a file of 100 bytes, offset 90 with size 20 fails
// because the read comes up short.
std::optional<std::string> ReadSpan(const std::string& file, std::int64_t offset, std::int64_t size) {
    if (offset < 0 || size <= 0) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(offset);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

std::unique_ptr<Sprite> SpriteFromBytes(const std::string& bytes) {
    return GameAssetManager::GenerateSpriteFromRawImage(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The bundle's image file for `name` decoded here, for when the engine's sprite loader does not take it.
std::unique_ptr<Sprite> DecodeBundleImage(const AssetBundle& bundle, const std::string& name) {
    for (const AssetBundle::AssetEntry& entry : bundle.assets()) {
        if (entry.name != name) continue;
        if (auto bytes = Resources::ReadFile((fs::path(bundle.folder()) / entry.file).string())) {
            auto sprite = SpriteFromBytes(*bytes);
            // The sprite is named after the file without folder or extension:
            // "Sprites/Loading-Background.png" becomes "Loading-Background".
            if (sprite) sprite->SetName(fs::path(entry.name).stem().string());
            return sprite;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool LoadingAssetPacks::LoadingComplete() { return g_loadingComplete; }

const char* LoadingAssetPacks::StateText(LoadingSceneState state) {
    switch (state) {
        case LoadingSceneState::LOADING_STARTUP: return "Starting up";
        case LoadingSceneState::LOADING_ASSETBUNDLES: return "Loading AssetBundles";
        case LoadingSceneState::LOADING_DISCRETE: return "Loading discrete pack";
        case LoadingSceneState::LOADING_ASSETS: return "Loading assets";
        case LoadingSceneState::LOADING_COMPLETE: return "Loading complete";
        case LoadingSceneState::LOADING_ERROR: return "Error loading assets";
    }
    return "Error loading assets";
}

void LoadingAssetPacks::Start() {
    OnRunEnd(g_armed, [] { g_loadingComplete = false; });
    running_ = StartCoroutine(LoadContent());
}

bool LoadingAssetPacks::RetryLoading() {
    if (!HasFailed()) return false;
    // HasFailed can turn true while the streaming-assets loop is still going through the remaining
    // bundles, so the old coroutine is stopped first. Otherwise two of them would change the same
    // counters and state.
    StopCoroutine(running_);
    running_ = StartCoroutine(LoadContent());
    return true;
}

void LoadingAssetPacks::SetState(LoadingSceneState state) {
    loadingState = StateText(state);
    Debug::Log(loadingState);
    // Entering the current state again renews the text and the log line but skips the effects
    // below.
    if (state == loadingSceneState) return;
    loadingSceneState = state;
    if (state == LoadingSceneState::LOADING_COMPLETE) g_loadingComplete = true;
    if (state == LoadingSceneState::LOADING_ERROR) loadingPercent = 0.0f;
}

// Searches again whenever the reference is empty, and can still return null. The loading loops ask
// anew after a suspension instead of keeping a pointer across frames.
GameAssetManager* LoadingAssetPacks::Manager() {
    if (!gameAssetManager) gameAssetManager = GameAssetManager::Find();
    return gameAssetManager.get();
}

std::string LoadingAssetPacks::StreamingAssets() const {
    return streamingAssetsPath.empty() ? Resources::StreamingAssetsFolder() : streamingAssetsPath;
}

Routine LoadingAssetPacks::LoadContent() {
    assetQueue.clear();
    SetState(LoadingSceneState::LOADING_ASSETBUNDLES);
    if (!Manager()) {
        Debug::LogError("[LoadingAssetPacks] No " + std::string(GameAssetManager::kObjectName) +
                        " to register the content in.");
        SetState(LoadingSceneState::LOADING_ERROR);
        co_return;
    }
    if (usingAssetPacks)
        co_await LoadAssetBundlesFromAssetPacks();
    else
        co_await LoadAssetBundlesFromStreamingAssets();
    // Both loaders return normally even on failure, so the state is the only sign of success. One
    // that fell short is either still in LOADING_ASSETBUNDLES or already in LOADING_ERROR.
    if (loadingSceneState != LoadingSceneState::LOADING_DISCRETE) {
        // Something was not delivered: say so instead of waiting for a count that cannot be reached.
        if (loadingSceneState != LoadingSceneState::LOADING_ERROR) SetState(LoadingSceneState::LOADING_ERROR);
        co_return;
    }
    // Loose sprites go in ahead of the bundles' assets. With neither location nor bundle they take
    // the last branch in LoadAssets. If a bundle lists the same name, its later entry finds the
    // sprite registered and is just counted.
    if (!usingAssetPacks)
        for (const std::string& name : Manager()->GetDiscreteAssetNameList())
            assetQueue.push_back(GameAssetReference{name, "", nullptr, 0, 0});
    SetState(LoadingSceneState::LOADING_ASSETS);
    co_await LoadAssets();
}

Routine LoadingAssetPacks::LoadAssetBundlesFromAssetPacks() {
    GameAssetManager* manager = Manager();
    const std::vector<std::string> names = manager->GetAssetPackNameList();
    Debug::Log("Start LoadingAssetBundlesFromAssetPacks :" + std::to_string(names.size()));
    // The whole total is gathered before the first pack is requested. Counting while loading could
    // let the two counters meet early and report success with packs still to come.
    totalItemsToLoad = 0;
    currentItemsLoaded = 0;
    std::deque<std::string> packs;
    // Fast-follow packs are fetched whatever their state (the request waits for the download);
    // the others only when they are already on the device.
    for (const std::string& name : manager->fastfollowAssetPackNameList) {
        packs.push_back(name);
        ++totalItemsToLoad;
    }
    for (const std::string& name : manager->installtimeAssetPackNameList)
        if (AssetPackDelivery::IsPackDownloaded(name)) {
            packs.push_back(name);
            ++totalItemsToLoad;
        }
    for (const std::string& name : manager->ondemandAssetPackNameList)
        if (AssetPackDelivery::IsPackDownloaded(name)) {
            packs.push_back(name);
            ++totalItemsToLoad;
        }
    Debug::Log("Finished LoadingAssetBundlesFromAssetPacks :" + std::to_string(totalItemsToLoad));

    // Runs for each pack that ends up registered. With 4 packs, the third sets the percentage to
    // 0.75 and the fourth moves the state to LOADING_DISCRETE. A failed pack is not counted, so
    // the state stays put and LoadContent reports the error.
    auto counted = [this] {
        ++currentItemsLoaded;
        loadingPercent = static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad);
        if (currentItemsLoaded == totalItemsToLoad) SetState(LoadingSceneState::LOADING_DISCRETE);
    };
    for (const std::string& name : packs) {
        Debug::Log("LoadAssetBundlesFromAssetPacks :" + name);
        if (Manager() && Manager()->GetAssetBundleForName(name)) {
            counted();  // delivered by an earlier try
            continue;
        }
        AssetBundlePackRequest request = AssetPackDelivery::RetrieveAssetBundleAsync(name);
        while (!request.isDone()) co_await NextFrame();
        if (request.error() != AssetDeliveryErrorCode::NoError || !request.assetBundle()) {
            const AssetDeliveryErrorCode code = request.error() != AssetDeliveryErrorCode::NoError
                                                    ? request.error()
                                                    : AssetDeliveryErrorCode::InternalError;
            Debug::LogError("Couldn't load bundle " + name + " : " + ToString(code));
            continue;
        }
        if (Manager() && Manager()->AddAssetBundle(name, request.assetBundle())) counted();
    }
    // Without packs the loop never calls `counted`, so the empty case has to signal success
    // itself.
    if (totalItemsToLoad == 0) SetState(LoadingSceneState::LOADING_DISCRETE);
}

Routine LoadingAssetPacks::LoadAssetBundlesFromStreamingAssets() {
    const std::vector<std::string> names = Manager()->GetAssetBundleNameList();
    totalItemsToLoad = static_cast<std::int32_t>(names.size());
    currentItemsLoaded = 0;
    for (const std::string& name : names) {
        GameAssetManager* manager = Manager();
        if (!manager) break;
        if (manager->GetAssetBundleForName(name)) {
            ++currentItemsLoaded;  // fetched by an earlier try
        } else {
            AssetBundle* bundle = FetchBundle((fs::path(StreamingAssets()) / name).string());
            co_await NextFrame();  // a fetch is never done in the frame it starts
            if (!bundle) {
                Debug::LogError("[LoadingAssetPacks] Couldn't fetch asset bundle " + name);
                // The loop goes on, but later bundles are fetched without being registered. Say
                // the second of three is missing: the first stays registered and the third is
                // merely loaded. On a retry the first is counted at once and FetchBundle finds the
                // third among the loaded bundles.
                SetState(LoadingSceneState::LOADING_ERROR);
                continue;
            }
            if (loadingSceneState == LoadingSceneState::LOADING_ERROR) continue;  // fetched, not registered
            if (!Manager() || !Manager()->AddAssetBundle(name, bundle)) continue;
            ++currentItemsLoaded;
            Debug::Log("Loaded asset bundle: " + bundle->name());
        }
        loadingPercent = static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad);
        Debug::Log("AssetBundleLoad Progress: " + std::to_string(currentItemsLoaded) + " / " +
                   std::to_string(totalItemsToLoad) + " = " + Fraction(currentItemsLoaded, totalItemsToLoad));
        if (currentItemsLoaded == totalItemsToLoad) {
            Debug::Log("All asset bundles loaded");
            SetState(LoadingSceneState::LOADING_DISCRETE);
        }
    }
    if (totalItemsToLoad == 0) SetState(LoadingSceneState::LOADING_DISCRETE);
}

// Counts one finished sprite, freshly loaded or kept from an earlier try. Of 10 sprites, the ninth
// sets 0.9 and the tenth enters LOADING_COMPLETE, which raises the flag behind LoadingComplete.
void LoadingAssetPacks::CountAsset() {
    ++currentItemsLoaded;
    loadingPercent = static_cast<float>(currentItemsLoaded) / static_cast<float>(totalItemsToLoad);
    Debug::Log("Asset Load Progress: " + std::to_string(currentItemsLoaded) + " / " + std::to_string(totalItemsToLoad) +
               " = " + Fraction(currentItemsLoaded, totalItemsToLoad));
    if (currentItemsLoaded == totalItemsToLoad) {
        Debug::Log("All assets loaded");
        SetState(LoadingSceneState::LOADING_COMPLETE);
    }
}

Routine LoadingAssetPacks::LoadAssets() {
    totalItemsToLoad = 0;
    currentItemsLoaded = 0;
    Debug::Log("StartLoadingAssets:Start");
    for (const auto& [bundleName, bundle] : Manager()->assetBundles) {
        if (!bundle) continue;
        for (const std::string& asset : bundle->GetAllAssetNames()) {
            Debug::Log("Loading " + asset + " from bundle " + bundleName);
            assetQueue.push_back(GameAssetReference{asset, "", bundle, 0, 0});
        }
    }
    // Taken after both sources are queued, so 3 loose sprites and 7 bundled ones give 10. It must
    // be set before the first CountAsset, which divides by it.
    totalItemsToLoad = static_cast<std::int32_t>(assetQueue.size());
    Debug::Log("StartLoadingAssets:" + std::to_string(totalItemsToLoad));
    Debug::Log("StartLoadingAssets:Finished");

    while (!assetQueue.empty()) {
        // Copied out, since pop_front destroys the element and the entry is still needed after the
        // next suspension.
        GameAssetReference entry = assetQueue.front();
        assetQueue.pop_front();
        GameAssetManager* manager = Manager();
        if (!manager) break;
        if (manager->HasSpriteAsset(entry.assetName)) {
            CountAsset();  // registered by an earlier try
            continue;
        }
        co_await NextFrame();  // one asynchronous load at a time
        manager = Manager();
        if (!manager) break;
        if (entry.assetBundle) {
            // The engine's loader is tried first, then the image file is decoded here. If neither
            // gives a sprite, nothing is counted and the loop moves on.
            if (Sprite* sprite = entry.assetBundle->LoadAsset<Sprite>(entry.assetName)) {
                if (manager->AddSpriteAsset(entry.assetName, sprite)) CountAsset();
            } else if (auto decoded = DecodeBundleImage(*entry.assetBundle, entry.assetName)) {
                if (manager->AddSpriteAsset(entry.assetName, std::move(decoded))) CountAsset();
            }
        } else if (!entry.assetLocation.empty()) {
            if (auto bytes = ReadSpan(entry.assetLocation, entry.assetOffset, entry.assetSize))
                if (auto sprite = SpriteFromBytes(*bytes))
                    if (manager->AddSpriteAsset(entry.assetName, std::move(sprite))) CountAsset();
        } else {
            const std::string file = (fs::path(StreamingAssets()) / entry.assetName).string();
            if (auto bytes = Resources::ReadFile(file)) {
                if (auto sprite = SpriteFromBytes(*bytes))
                    if (manager->AddSpriteAsset(entry.assetName, std::move(sprite))) CountAsset();
            } else {
                Debug::LogError("[LoadingAssetPacks] Couldn't fetch " + file);
            }
        }
    }
    // The state is still LOADING_ASSETS here when the queue was empty, the manager was gone or
    // some sprites were not counted. With 9 of 10 loaded, the load still completes and the
    // percentage stays at 0.9.
    if (loadingSceneState != LoadingSceneState::LOADING_COMPLETE) {
        // Sprites that failed do not hold the game back.
        Debug::Log("All assets loaded");
        SetState(LoadingSceneState::LOADING_COMPLETE);
    }
}
