/*
 * Turns one snapshot of the build settings file into the two service ids. Load starts from the
 * defaults and overwrites an id only when the file holds an acceptable value, so each early return
 * hands back a complete object.
 */
#include "services/ServicesBuildSettings.h"

#include "core/BuildSettings.h"
#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "platform/services/PushSdk.h"

namespace {
constexpr const char* kTag = "[ServicesBuildSettings] ";
// Appended to the messages of the early returns, where neither id has been read yet.
constexpr const char* kBothDefaults = "; using the default analytics and push application ids";
}  // namespace

std::string ServicesBuildSettings::FilePath() { return Orvan::BuildSettings::FilePath(); }

ServicesBuildSettings ServicesBuildSettings::Load() {
    using Orvan::BuildSettings;
    ServicesBuildSettings settings;
    const BuildSettings::Snapshot file = BuildSettings::Read();
    const std::string& path = file.path;
    switch (file.state) {
        case BuildSettings::FileState::Missing:
            Debug::LogWarning(kTag + path + " not found" + kBothDefaults);
            return settings;
        case BuildSettings::FileState::Malformed:
            Debug::LogError(kTag + path + " is not valid JSON" + kBothDefaults);
            return settings;
        // A file whose top level is not an object gets no message of its own here; it goes on to
        // the section test with the readable ones.
        case BuildSettings::FileState::NotAnObject:
        case BuildSettings::FileState::Ok: break;
    }
    if (!file.HasSection("Services")) {
        Debug::LogWarning(kTag + path + " has no \"Services\" section" + kBothDefaults);
        return settings;
    }

    const auto analytics = file.GetString("Services", "AnalyticsAppId");
    // The ids are judged separately, so a bad one does not discard the other. This one only has to
    // be non-empty.
    if (analytics && !analytics->empty())
        settings.AnalyticsAppId = *analytics;
    else
        Debug::LogWarning(
            std::string(kTag) +
            "\"Services.AnalyticsAppId\" is missing or empty; using the default analytics application id");

    const auto push = file.GetString("Services", "PushAppId");
    // Stricter than the analytics id: the text must also pass the SDK's own format check.
    if (push && PushSdk::IsValidAppId(*push))
        settings.PushAppId = *push;
    else
        Debug::LogWarning(std::string(kTag) +
                          "\"Services.PushAppId\" is not a lower-case UUID; using the default push application id");
    return settings;
}
