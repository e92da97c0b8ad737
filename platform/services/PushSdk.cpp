/*
 * Keeps one process-wide push state and plays the part of the push service by logging, queuing
 * answers and calling handlers. A builder gathers settings that reach the shared state only in
 * EndInit, which also reads or creates the device registration. Permission requests collect in a
 * waiting list, and one queued answer stores the result, saves it and calls the waiting handlers.
 * Receive and Open do nothing until EndInit has succeeded, and Receive also needs a granted
 * permission.
 */
#include "platform/services/PushSdk.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/MainThreadDispatcher.h"

namespace {

constexpr const char* kDeviceFile = "push-device.json";

// The member defaults double as the reset values, because Reset assigns a fresh PushState.
struct PushState {
    bool initialized = false;
    std::string appId;
    PushSdk::OpenedHandler opened;
    bool inAppLaunchURL = true;
    PushDisplayType inFocus = PushDisplayType::InAppAlert;
    bool userAnswer = true;
    // This device's registration, read from the device file at initialisation.
    std::string userId;
    // Empty means never answered, which differs from a stored false: only the empty case lets a
    // prompt be shown.
    std::optional<bool> permission;
    bool promptShowing = false;
    // May hold empty handlers, since the automatic prompt passes nullptr; Answer skips those.
    std::vector<PushSdk::PermissionHandler> waiting;
    bool hooked = false;  // engine shutdown hook installed in this session
};

PushState& S() {
    static PushState s;
    return s;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Checks both app ids and the stored user id. Dashes sit at 8, 13, 18 and 23, because each group's
// length plus one dash gives the next position: 8, then 8+1+4 = 13.
bool IsLowerUuid(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsLowerHex(text[i])) return false;
    }
    return true;
}

std::string DeviceFilePath() { return Application::persistentDataPath() + "/" + kDeviceFile; }

std::string NewUserId() {
    std::random_device rd;
    // Two draws fill the 64-bit seed. The cast comes before the shift because shifting a 32-bit
    // value by 32 is undefined.
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    std::uint64_t hi = gen(), lo = gen();
    // Replaces bits 12 to 15, the first digit of the third group: 0xABCD in the low 16 bits
    // becomes 0x4BCD.
    hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
    // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b: 0xFFFF becomes
    // 0xBFFF.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);  // RFC 4122 variant
    char buf[37];
    // The %x conversions print lower-case digits, so the id passes IsLowerUuid when it is read
    // back.
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

void SaveDevice() {
    nlohmann::ordered_json j;
    j["userId"] = S().userId;
    // An unanswered permission is left out of the file, so loading it leaves the optional empty.
    if (S().permission) j["permission"] = *S().permission;
    const std::string path = DeviceFilePath();
    std::error_code ec;
    // The error code overload does not throw; if the folder cannot be made, the file fails to open
    // and the stream check below reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << j.dump() << "\n";
    if (!out) Debug::LogError("[PushSdk] Cannot write the device registration to " + path);
}

// The stored registration, or a new one when there is none or it cannot be read.
void LoadDevice() {
    auto& s = S();
    s.userId.clear();
    s.permission.reset();
    const std::string path = DeviceFilePath();
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        try {
            const auto j = nlohmann::json::parse(text.str());
            // An id of the wrong type or shape counts as missing, which leads to a new
            // registration below.
            if (j.contains("userId") && j["userId"].is_string() && IsLowerUuid(j["userId"].get<std::string>()))
                s.userId = j["userId"].get<std::string>();
            if (j.contains("permission") && j["permission"].is_boolean()) s.permission = j["permission"].get<bool>();
        } catch (const std::exception&) {
        }
        // Reached only when the file could be opened, so a first run registers without a warning.
        if (s.userId.empty())
            Debug::LogWarning("[PushSdk] Unreadable device registration in " + path + "; registering anew");
    }
    // A stored answer belongs to its user id. If the file holds a bad id with permission true, the
    // true is dropped too and the user is asked again.
    if (s.userId.empty()) {
        s.userId = NewUserId();
        s.permission.reset();
        SaveDevice();
    }
}

// A prompt still on screen when the engine shuts down is never answered: forget it with the run.
void HookRunEnd() {
    auto& s = S();
    // One hook serves a whole engine run; it clears the flag itself so that the next run can
    // install its own.
    if (s.hooked || !Engine::IsInitialized()) return;
    s.hooked = true;
    Engine::AddShutdownHook([] {
        S().promptShowing = false;
        S().waiting.clear();
        S().hooked = false;
    });
}

// State is updated before any handler runs, so a handler that asks again starts a new round with
// the stored answer.
void Answer(bool accepted) {
    auto& s = S();
    s.promptShowing = false;
    s.permission = accepted;
    if (s.initialized) SaveDevice();
    std::vector<PushSdk::PermissionHandler> handlers;
    // Swapping empties the shared list first; a handler that prompts again would otherwise grow
    // the vector being iterated.
    handlers.swap(s.waiting);
    for (auto& h : handlers)
        if (h) h(accepted);
}

}  // namespace

PushSdk::Builder& PushSdk::Builder::HandleNotificationOpened(OpenedHandler handler) {
    opened_ = std::move(handler);
    return *this;
}
PushSdk::Builder& PushSdk::Builder::SetAutoPrompt(bool autoPrompt) {
    autoPrompt_ = autoPrompt;
    return *this;
}
PushSdk::Builder& PushSdk::Builder::SetInAppLaunchURL(bool inApp) {
    inAppLaunchURL_ = inApp;
    return *this;
}

void PushSdk::Builder::EndInit() {
    auto& s = S();
    if (!IsValidAppId(appId_)) {
        Debug::LogError("[PushSdk] Invalid app id \"" + appId_ + "\"; push notifications are off");
        return;
    }
    s.appId = appId_;
    s.opened = std::move(opened_);
    s.inAppLaunchURL = inAppLaunchURL_;
    // Must precede the automatic prompt, which uses the loaded permission to decide whether to
    // ask.
    LoadDevice();
    s.initialized = true;
    Debug::Log("[PushSdk] Initialised with app id " + s.appId);
    if (autoPrompt_) PromptForPushNotificationsWithUserResponse(nullptr);
}

PushSdk::Builder PushSdk::StartInit(const std::string& appId) { return Builder(appId); }
bool PushSdk::IsInitialized() { return S().initialized; }
std::string PushSdk::AppId() { return S().appId; }
void PushSdk::SetInFocusDisplaying(PushDisplayType type) { S().inFocus = type; }
PushDisplayType PushSdk::InFocusDisplaying() { return S().inFocus; }

PushPermissionSubscriptionState PushSdk::GetPermissionSubscriptionState() {
    const auto& s = S();
    PushPermissionSubscriptionState state;
    // Tells a refusal from no answer yet, as permissionGranted is false in both cases.
    state.hasPrompted = s.permission.has_value();
    state.permissionGranted = s.permission.value_or(false);
    state.subscribed = s.initialized && state.permissionGranted;
    if (s.initialized) state.userId = s.userId;
    return state;
}

void PushSdk::PromptForPushNotificationsWithUserResponse(PermissionHandler handler) {
    auto& s = S();
    HookRunEnd();
    // Queued before the check below, so a request made while a prompt is up still gets its answer.
    s.waiting.push_back(std::move(handler));
    if (s.promptShowing) return;  // one prompt on screen answers every request
    s.promptShowing = true;
    bool answer;
    if (!s.initialized) {
        answer = false;  // nothing to grant before the device is registered
    } else if (s.permission) {
        answer = *s.permission;  // the system does not ask twice
    } else {
        Debug::Log("[PushSdk] Permission prompt shown");
        // Read now and captured by value: a later SetUserAnswer affects the next prompt, not this
        // one.
        answer = s.userAnswer;
    }
    // The user answers on the main thread, never within the frame that asked: the answer is queued
    // from the dispatcher's own pass, so it runs at the next pass.
    MainThreadDispatcher::Enqueue([answer] { MainThreadDispatcher::Enqueue([answer] { Answer(answer); }); });
}

bool PushSdk::IsValidAppId(const std::string& appId) { return IsLowerUuid(appId); }

void PushSdk::SetUserAnswer(bool accept) { S().userAnswer = accept; }

void PushSdk::Receive(const PushNotification& n) {
    const auto& s = S();
    if (!s.initialized) return;
    if (!s.permission.value_or(false)) {
        Debug::Log("[PushSdk] Notification " + n.id + " dropped: device not subscribed");
        return;
    }
    switch (s.inFocus) {
        case PushDisplayType::Notification:
            Debug::Log("[PushSdk] System notification: " + n.title + " - " + n.body);
            break;
        case PushDisplayType::InAppAlert: Debug::Log("[PushSdk] In-app alert: " + n.title + " - " + n.body); break;
        case PushDisplayType::None: Debug::Log("[PushSdk] Notification received silently: " + n.id); break;
    }
}

void PushSdk::Open(const PushNotification& n) {
    const auto& s = S();
    if (!s.initialized) return;
    // The handler runs first, and also for notifications without a launch URL.
    if (s.opened) s.opened(n);
    if (n.launchURL.empty()) return;
    if (s.inAppLaunchURL)
        Debug::Log("[PushSdk] Opening in the app: " + n.launchURL);
    else
        Application::OpenURL(n.launchURL);
}

void PushSdk::Reset() { S() = PushState{}; }
