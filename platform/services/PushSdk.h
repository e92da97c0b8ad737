#pragma once
// The push-notification SDK, simulated: it logs what the real service would do ("[PushSdk] ...") and
// keeps this device's registration in Application::persistentDataPath()/push-device.json (the user id,
// made once per device, and the permission answer once given).
//
//     PushSdk::StartInit(appId).HandleNotificationOpened(fn).SetAutoPrompt(false).SetInAppLaunchURL(false).EndInit();
//
// The permission prompt is answered by the simulated user (SetUserAnswer, default yes) on the main thread
// in a later frame; once answered, later prompts are not shown again and get the stored answer.
// Main thread only. Include it as "platform/services/PushSdk.h".
#include <functional>
#include <string>

enum class PushDisplayType { None = 0, InAppAlert = 1, Notification = 2 };

struct PushNotification {
    std::string id;
    std::string title;
    std::string body;
    std::string launchURL;  // empty when the notification opens no web page
};

struct PushPermissionSubscriptionState {
    bool hasPrompted = false;
    bool permissionGranted = false;
    bool subscribed = false;  // initialised, permission granted and registered
    std::string userId;       // empty until the SDK is initialised
};

class PushSdk {
public:
    using OpenedHandler = std::function<void(const PushNotification&)>;
    using PermissionHandler = std::function<void(bool accepted)>;

    class Builder {
    public:
        Builder& HandleNotificationOpened(OpenedHandler handler);
        Builder& SetAutoPrompt(bool autoPrompt);
        Builder& SetInAppLaunchURL(bool inApp);
        // Registers the device. An app id that is not a lower-case UUID is refused with an error line.
        void EndInit();

    private:
        friend class PushSdk;
        explicit Builder(std::string appId) : appId_(std::move(appId)) {}
        std::string appId_;
        OpenedHandler opened_;
        bool autoPrompt_ = true;
        bool inAppLaunchURL_ = true;
    };

    static Builder StartInit(const std::string& appId);
    static bool IsInitialized();
    static std::string AppId();
    // How a notification that arrives while the game is in front is shown (default InAppAlert).
    static void SetInFocusDisplaying(PushDisplayType type);
    static PushDisplayType InFocusDisplaying();
    static PushPermissionSubscriptionState GetPermissionSubscriptionState();
    static void PromptForPushNotificationsWithUserResponse(PermissionHandler handler);

    // A 36-character UUID: groups of 8, 4, 4, 4 and 12 lower-case hexadecimal digits joined by "-".
    static bool IsValidAppId(const std::string& appId);

    // Simulation (tests, bots): what the user answers to the prompt; a notification arriving while the
    // game is in front; the user tapping a notification.
    static void SetUserAnswer(bool accept);
    static void Receive(const PushNotification& notification);
    static void Open(const PushNotification& notification);
    // Forgets the initialisation and the simulation settings (the device file stays).
    static void Reset();
};
