/*
 * Initialises the push SDK first, then sets the display mode, logs the user id and asks for
 * permission.
 */
#include "services/PushInit.h"

#include <string>

#include "engine/object/Debug.h"
#include "platform/services/PushSdk.h"
#include "services/ServicesBuildSettings.h"

void PushInit::Start() {
    // The automatic prompt is switched off because the explicit request below asks the question.
    // Opened notifications get an empty handler.
    PushSdk::StartInit(ServicesBuildSettings::Load().PushAppId)
        .HandleNotificationOpened([](const PushNotification&) {})
        .SetAutoPrompt(false)
        .SetInAppLaunchURL(false)
        .EndInit();
    PushSdk::SetInFocusDisplaying(PushDisplayType::Notification);
    Debug::Log("[PushInit] PushSdk user id: " + PushSdk::GetPermissionSubscriptionState().userId);
    PushSdk::PromptForPushNotificationsWithUserResponse([](bool accepted) {
        Debug::Log(std::string("[PushInit] PushSdk permission prompt answered: ") + (accepted ? "True" : "False"));
    });
}
