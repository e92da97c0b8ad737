#pragma once
// The app store's asset-pack delivery service, simulated over a folder of packs (by default
// content/AssetPacks). Each pack is a folder <packs>/<pack>/ holding
//
//     pack.json      {"deliveryMode": "install-time" | "fast-follow" | "on-demand", "downloadSeconds": 1.5}
//     <pack>/        the pack's asset bundle (engine/AssetBundle.h: bundle.json and its files)
//
// (pack.json is optional: install-time, no download). A pack without a folder named after it uses its
// first subfolder that holds a bundle.json.
//
// Install-time packs are on the device from the start. Fast-follow and on-demand packs are downloaded by
// the first retrieval (taking downloadSeconds of unscaled game time) and then stay on the device for the
// rest of the process, as an installed app keeps them; Reset forgets that.
//
// A retrieval is an AssetBundlePackRequest that the engine's frame advances (input stage): it is never
// done in the frame it was made. Without a running engine it completes at once.
//
// Simulated failures: FailNextRetrievals(n, code) makes the next n retrievals fail with `code` after one
// frame; the environment variable BRIMOR_ASSET_DELIVERY_FAILURES=n does the same for the first n of the
// process (a bot or a person trying the retry path by hand).
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

class AssetBundle;

enum class AssetPackDeliveryMode { InstallTime = 0, FastFollow = 1, OnDemand = 2 };

enum class AssetDeliveryErrorCode {
    NoError = 0,
    AppUnavailable = 1,
    BundleUnavailable = 2,  // no such pack, or it holds no bundle
    NetworkError = 3,
    AccessDenied = 4,
    InsufficientStorage = 5,
    InternalError = 6,  // the pack is there but its bundle cannot be loaded
};
// The code's name ("NetworkError", ...).
const char* ToString(AssetDeliveryErrorCode code);

enum class AssetDeliveryStatus { Pending = 0, Retrieving = 1, Loading = 2, Loaded = 3, Failed = 4 };

struct AssetBundlePackRequestState;

// One retrieval of a pack's bundle. A value handle: copies share one request.
class AssetBundlePackRequest {
public:
    AssetBundlePackRequest() = default;

    bool IsValid() const { return state_ != nullptr; }
    const std::string& packName() const;
    // 0..1: the download, then 1 when done.
    float progress() const;
    bool isDone() const;
    AssetDeliveryStatus status() const;
    AssetDeliveryErrorCode error() const;
    // The loaded bundle once done without an error, else nullptr. It belongs to the engine's bundle
    // registry (AssetBundle::Unload, engine shutdown).
    AssetBundle* assetBundle() const;

private:
    friend class AssetPackDelivery;
    explicit AssetBundlePackRequest(std::shared_ptr<AssetBundlePackRequestState> state) : state_(std::move(state)) {}
    std::shared_ptr<AssetBundlePackRequestState> state_;
};

class AssetPackDelivery {
public:
    // The folder of packs; an empty path goes back to Resources::AssetPacksFolder().
    static std::string PacksFolder();
    static void SetPacksFolder(const std::string& folder);

    // The packs of one delivery mode, by name.
    static std::vector<std::string> GetPackNames(AssetPackDeliveryMode mode);
    static bool HasPack(const std::string& packName);
    static AssetPackDeliveryMode GetDeliveryMode(const std::string& packName);
    // On the device: install-time packs always, the others once downloaded. Unknown packs: false.
    static bool IsPackDownloaded(const std::string& packName);

    // Downloads the pack if needed and loads its bundle. A bundle already loaded from the same folder is
    // handed out again.
    static AssetBundlePackRequest RetrieveAssetBundleAsync(const std::string& packName);

    // Simulation settings (tests, bots).
    static void FailNextRetrievals(int count, AssetDeliveryErrorCode code = AssetDeliveryErrorCode::NetworkError);
    static int PendingFailures();
    // Puts a pack on the device (or takes it off) without a download.
    static void SetDownloaded(const std::string& packName, bool downloaded);
    // Forgets downloads, failures, the folder and every pending request.
    static void Reset();
};
