/*
 * Finds asset packs in a local folder and hands out their bundles through requests that advance
 * frame by frame, as if a pack had to be downloaded first. RetrieveAssetBundleAsync creates a
 * shared state that the caller's request object reads and the frame hook Tick moves from Pending
 * through Retrieving and Loading to Loaded or Failed. Without a running engine the same steps run
 * to the end inside the call. The pack list is scanned when needed and cached per folder, while
 * the record of what is downloaded outlives a rescan. Nothing here locks, so calls must come from
 * one thread.
 */
#include "platform/services/AssetPackDelivery.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"

namespace fs = std::filesystem;

// Shared between the caller's request and the pending list, so either may go first: a dropped
// request still completes, and a finished one stays readable after the list lets go of it.
struct AssetBundlePackRequestState {
    std::string packName;
    float progress = 0.0f;
    bool isDone = false;
    AssetDeliveryStatus status = AssetDeliveryStatus::Pending;
    AssetDeliveryErrorCode error = AssetDeliveryErrorCode::NoError;
    AssetBundle* bundle = nullptr;
    // Set when the request is made: the failure it will end in, if any.
    AssetDeliveryErrorCode injectedFailure = AssetDeliveryErrorCode::NoError;
    // Tick skips a request until a later frame than this one, so the caller sees it as Pending for
    // the rest of the frame that made it.
    int madeInFrame = 0;
};

namespace {

struct PackManifest {
    std::string deliveryMode = "install-time";
    float downloadSeconds = 0.0f;
    BRIMOR_FIELDS(PackManifest, deliveryMode, downloadSeconds)
};

// The initial values describe a pack folder without a pack.json: installed with the application,
// with no download time.
struct PackInfo {
    std::string name;
    AssetPackDeliveryMode mode = AssetPackDeliveryMode::InstallTime;
    float downloadSeconds = 0.0f;
    std::string bundleFolder;  // empty when the pack holds no bundle
};

// The two sets hold exceptions to a pack's default. An install-time pack counts as present unless
// it is in notDownloaded, and the other modes count as absent unless they are in downloaded.
struct DeliveryState {
    std::string folderOverride;
    bool scanned = false;
    std::string scannedFolder;
    std::map<std::string, PackInfo> packs;
    std::set<std::string> downloaded;     // fast-follow and on-demand packs on the device
    std::set<std::string> notDownloaded;  // install-time packs taken off by SetDownloaded
    int failuresLeft = 0;
    AssetDeliveryErrorCode failureCode = AssetDeliveryErrorCode::NetworkError;
    bool envRead = false;
    std::vector<std::shared_ptr<AssetBundlePackRequestState>> pending;
    bool hooked = false;
};

DeliveryState& S() {
    static DeliveryState s;
    return s;
}

// Takes a number of failures to simulate from the environment, once. With "2" the next two
// requests are set to fail with NetworkError; text that is not a number reads as 0 and changes
// nothing. The functions that use or set the counter call this first, so a late read cannot
// overwrite a count set in code.
void ReadEnvironmentOnce() {
    auto& s = S();
    if (s.envRead) return;
    s.envRead = true;
    if (const char* env = std::getenv("BRIMOR_ASSET_DELIVERY_FAILURES")) {
        const int n = std::atoi(env);
        if (n > 0) {
            s.failuresLeft = n;
            s.failureCode = AssetDeliveryErrorCode::NetworkError;
        }
    }
}

// Leaves the mode untouched when the text is unknown; matching is exact, including case.
bool ParseMode(const std::string& text, AssetPackDeliveryMode& mode) {
    if (text == "install-time")
        mode = AssetPackDeliveryMode::InstallTime;
    else if (text == "fast-follow")
        mode = AssetPackDeliveryMode::FastFollow;
    else if (text == "on-demand")
        mode = AssetPackDeliveryMode::OnDemand;
    else
        return false;
    return true;
}

// Prefers the subfolder that carries the pack's own name, then any direct subfolder with a
// bundle.json. An empty result means the pack has no bundle, which Advance turns into
// BundleUnavailable.
std::string FindBundleFolder(const fs::path& packFolder, const std::string& packName) {
    std::error_code ec;
    if (fs::is_regular_file(packFolder / packName / "bundle.json", ec)) return (packFolder / packName).string();
    std::vector<fs::path> candidates;
    for (const auto& entry : fs::directory_iterator(packFolder, ec))
        if (entry.is_directory(ec) && fs::is_regular_file(entry.path() / "bundle.json", ec))
            candidates.push_back(entry.path());
    if (candidates.empty()) return {};
    // Directory iteration has no fixed order, so sorting makes the choice the same on every run.
    std::sort(candidates.begin(), candidates.end());
    return candidates.front().string();
}

// Rebuilds the pack list when the folder differs from the last one scanned or SetPacksFolder has
// cleared the flag. Packs added to an unchanged folder are therefore not noticed until then. A
// pack with an invalid manifest is logged and left out, so it looks the same to callers as one
// that does not exist.
void Scan() {
    auto& s = S();
    const std::string folder = AssetPackDelivery::PacksFolder();
    if (s.scanned && s.scannedFolder == folder) return;
    // Set before the folder is checked, so a missing folder is also remembered as an empty list
    // and not tried again on each call.
    s.scanned = true;
    s.scannedFolder = folder;
    s.packs.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_directory(ec)) continue;
        PackInfo info;
        info.name = entry.path().filename().string();
        const fs::path manifestFile = entry.path() / "pack.json";
        if (fs::is_regular_file(manifestFile, ec)) {
            PackManifest manifest;
            try {
                auto text = Resources::ReadFile(manifestFile.string());
                if (!text) throw JsonException("the file cannot be read");
                JsonUtility::FromJsonOverwrite(*text, manifest);
            } catch (const JsonException& e) {
                Debug::LogError("[AssetPackDelivery] Invalid pack manifest " + manifestFile.string() + ": " + e.what());
                continue;
            }
            if (!ParseMode(manifest.deliveryMode, info.mode)) {
                Debug::LogError("[AssetPackDelivery] Unknown delivery mode '" + manifest.deliveryMode + "' in " +
                                manifestFile.string());
                continue;
            }
            // A negative time counts as 0, which Advance treats as a download that completes in
            // one step.
            info.downloadSeconds = std::max(0.0f, manifest.downloadSeconds);
        }
        info.bundleFolder = FindBundleFolder(entry.path(), info.name);
        s.packs[info.name] = std::move(info);
    }
}

// The pointer leads into the cached map and is good only until a rescan or Reset clears it, so it
// should not be stored.
const PackInfo* Find(const std::string& packName) {
    Scan();
    auto it = S().packs.find(packName);
    return it == S().packs.end() ? nullptr : &it->second;
}

bool Downloaded(const PackInfo& pack) {
    auto& s = S();
    if (pack.mode == AssetPackDeliveryMode::InstallTime) return s.notDownloaded.count(pack.name) == 0;
    return s.downloaded.count(pack.name) != 0;
}

// A failure keeps the progress reached so far; success sets it to 1 even when nothing had to be
// downloaded.
void Finish(AssetBundlePackRequestState& r, AssetDeliveryErrorCode error, AssetBundle* bundle) {
    r.error = error;
    r.bundle = bundle;
    r.status = error == AssetDeliveryErrorCode::NoError ? AssetDeliveryStatus::Loaded : AssetDeliveryStatus::Failed;
    r.progress = error == AssetDeliveryErrorCode::NoError ? 1.0f : r.progress;
    r.isDone = true;
}

// Reuses a bundle that is already loaded from this folder. Both the given and the canonical
// spelling are compared, since the loaded bundle may have been opened under either.
AssetBundle* LoadBundle(const std::string& folder) {
    std::error_code ec;
    const std::string canonical = fs::weakly_canonical(folder, ec).string();
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->folder() == folder || b->folder() == canonical) return b;
    return AssetBundle::LoadFromFile(folder);
}

// One frame of one request.
void Advance(AssetBundlePackRequestState& r, float dt) {
    if (r.isDone) return;
    const PackInfo* pack = Find(r.packName);
    // Tested before the injected failure, so a request for an unknown pack ends in
    // BundleUnavailable even when it has used up a simulated failure.
    if (!pack || pack->bundleFolder.empty()) {
        Finish(r, AssetDeliveryErrorCode::BundleUnavailable, nullptr);
        return;
    }
    if (r.injectedFailure != AssetDeliveryErrorCode::NoError) {
        Finish(r, r.injectedFailure, nullptr);
        return;
    }
    if (r.status == AssetDeliveryStatus::Pending)
        r.status = Downloaded(*pack) ? AssetDeliveryStatus::Loading : AssetDeliveryStatus::Retrieving;
    if (r.status == AssetDeliveryStatus::Retrieving) {
        r.progress = pack->downloadSeconds > 0.0f ? std::min(1.0f, r.progress + dt / pack->downloadSeconds) : 1.0f;
        if (r.progress < 1.0f) return;
        // Both sets are updated so that the pack counts as present whatever its mode, and a later
        // request for it skips the download.
        S().downloaded.insert(pack->name);
        S().notDownloaded.erase(pack->name);
        r.status = AssetDeliveryStatus::Loading;
        return;  // the bundle loads in the next frame
    }
    AssetBundle* bundle = LoadBundle(pack->bundleFolder);
    Finish(r, bundle ? AssetDeliveryErrorCode::NoError : AssetDeliveryErrorCode::InternalError, bundle);
}

void Tick() {
    auto& s = S();
    const float dt = Time::unscaledDeltaTime();
    const int frame = Time::frameCount();
    // Iterating over a copy keeps the loop valid when the list grows, and the shared pointers keep
    // each state alive meanwhile.
    auto pending = s.pending;  // a request's work may make another
    for (auto& r : pending)
        if (r->madeInFrame < frame) Advance(*r, dt);
    std::erase_if(s.pending, [](const auto& r) { return r->isDone; });
}

// Does nothing if the hooks are in place or no engine runs. At shutdown unfinished requests are
// dropped without being marked done, and the flag is cleared so that the next session hooks in
// again.
void HookIntoEngine() {
    auto& s = S();
    if (s.hooked || !Engine::IsInitialized()) return;
    s.hooked = true;
    Engine::AddStageHook(FrameStage::Input, Tick);
    Engine::AddShutdownHook([] {
        S().pending.clear();
        S().hooked = false;
    });
}

}  // namespace

const char* ToString(AssetDeliveryErrorCode code) {
    switch (code) {
        case AssetDeliveryErrorCode::NoError: return "NoError";
        case AssetDeliveryErrorCode::AppUnavailable: return "AppUnavailable";
        case AssetDeliveryErrorCode::BundleUnavailable: return "BundleUnavailable";
        case AssetDeliveryErrorCode::NetworkError: return "NetworkError";
        case AssetDeliveryErrorCode::AccessDenied: return "AccessDenied";
        case AssetDeliveryErrorCode::InsufficientStorage: return "InsufficientStorage";
        case AssetDeliveryErrorCode::InternalError: return "InternalError";
    }
    // Reached for a value outside the enumerators.
    return "InternalError";
}

// ---- request ---------------------------------------------------------------------------------------

const std::string& AssetBundlePackRequest::packName() const {
    static const std::string none;
    return state_ ? state_->packName : none;
}
float AssetBundlePackRequest::progress() const { return state_ ? state_->progress : 0.0f; }
bool AssetBundlePackRequest::isDone() const { return state_ && state_->isDone; }
// A request without state reads as Failed with InternalError, although its isDone stays false.
AssetDeliveryStatus AssetBundlePackRequest::status() const {
    return state_ ? state_->status : AssetDeliveryStatus::Failed;
}
AssetDeliveryErrorCode AssetBundlePackRequest::error() const {
    return state_ ? state_->error : AssetDeliveryErrorCode::InternalError;
}
// Looks for the stored pointer among the loaded bundles and compares addresses only, because the
// pointer must not be dereferenced once its bundle has been unloaded.
AssetBundle* AssetBundlePackRequest::assetBundle() const {
    if (!state_ || !state_->isDone || state_->error != AssetDeliveryErrorCode::NoError) return nullptr;
    // The bundle may have been unloaded since.
    for (AssetBundle* b : AssetBundle::GetAllLoadedAssetBundles())
        if (b == state_->bundle) return b;
    return nullptr;
}

// ---- service ---------------------------------------------------------------------------------------

std::string AssetPackDelivery::PacksFolder() {
    const auto& s = S();
    return s.folderOverride.empty() ? Resources::AssetPacksFolder() : s.folderOverride;
}

// Only the scan is invalidated; packs already marked as downloaded keep that mark if the new
// folder has packs of the same name.
void AssetPackDelivery::SetPacksFolder(const std::string& folder) {
    S().folderOverride = folder;
    S().scanned = false;
}

// Names come out in alphabetical order, the order of the map's keys.
std::vector<std::string> AssetPackDelivery::GetPackNames(AssetPackDeliveryMode mode) {
    Scan();
    std::vector<std::string> names;
    for (const auto& [name, info] : S().packs)
        if (info.mode == mode) names.push_back(name);
    return names;
}

bool AssetPackDelivery::HasPack(const std::string& packName) { return Find(packName) != nullptr; }

// An unknown pack also answers OnDemand; HasPack tells the two cases apart.
AssetPackDeliveryMode AssetPackDelivery::GetDeliveryMode(const std::string& packName) {
    const PackInfo* pack = Find(packName);
    return pack ? pack->mode : AssetPackDeliveryMode::OnDemand;
}

bool AssetPackDelivery::IsPackDownloaded(const std::string& packName) {
    const PackInfo* pack = Find(packName);
    return pack && Downloaded(*pack);
}

AssetBundlePackRequest AssetPackDelivery::RetrieveAssetBundleAsync(const std::string& packName) {
    ReadEnvironmentOnce();
    auto& s = S();
    auto state = std::make_shared<AssetBundlePackRequestState>();
    state->packName = packName;
    state->madeInFrame = Engine::IsInitialized() ? Time::frameCount() : 0;
    // The failure is used up when the request is made, not when it ends, so simultaneous requests
    // fail in the order they were made.
    if (s.failuresLeft > 0) {
        --s.failuresLeft;
        state->injectedFailure = s.failureCode;
    }
    if (!Engine::IsInitialized()) {
        // No frames to wait for: the whole retrieval happens now.
        while (!state->isDone) Advance(*state, 1.0e6f);
        return AssetBundlePackRequest(state);
    }
    HookIntoEngine();
    s.pending.push_back(state);
    return AssetBundlePackRequest(state);
}

// Replaces any count still left over. NoError is turned into NetworkError because in a request's
// state it means that no failure is planned.
void AssetPackDelivery::FailNextRetrievals(int count, AssetDeliveryErrorCode code) {
    ReadEnvironmentOnce();
    S().failuresLeft = std::max(0, count);
    S().failureCode = code == AssetDeliveryErrorCode::NoError ? AssetDeliveryErrorCode::NetworkError : code;
}

int AssetPackDelivery::PendingFailures() {
    ReadEnvironmentOnce();
    return S().failuresLeft;
}

// Accepts any name, even one not scanned yet, and keeps the name in exactly one of the two sets so
// that the answer holds for every delivery mode.
void AssetPackDelivery::SetDownloaded(const std::string& packName, bool downloaded) {
    auto& s = S();
    if (downloaded) {
        s.downloaded.insert(packName);
        s.notDownloaded.erase(packName);
    } else {
        s.downloaded.erase(packName);
        s.notDownloaded.insert(packName);
    }
}

// Requests still pending are dropped and never finish, though callers can go on reading them. The
// hooked flag stays as it is because the engine still holds the hooks.
void AssetPackDelivery::Reset() {
    auto& s = S();
    s.folderOverride.clear();
    s.scanned = false;
    s.packs.clear();
    s.downloaded.clear();
    s.notDownloaded.clear();
    s.failuresLeft = 0;
    s.failureCode = AssetDeliveryErrorCode::NetworkError;
    s.envRead = true;  // a reset run does not take the environment's failures again
    s.pending.clear();
}
