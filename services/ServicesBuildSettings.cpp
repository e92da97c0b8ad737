#include "services/ServicesBuildSettings.h"

#include <nlohmann/json.hpp>

#include "engine/object/Debug.h"
#include "engine/assets/Resources.h"
#include "platform/services/PushSdk.h"

namespace {
constexpr const char* kTag = "[ServicesBuildSettings] ";
constexpr const char* kBothDefaults = "; using the default analytics and push application ids";
}  // namespace

std::string ServicesBuildSettings::FilePath() { return Resources::ContentRoot() + "/Settings/build-settings.json"; }

ServicesBuildSettings ServicesBuildSettings::Load() {
    ServicesBuildSettings settings;
    const std::string path = FilePath();
    const auto text = Resources::ReadFile(path);
    if (!text) {
        Debug::LogWarning(kTag + path + " not found" + kBothDefaults);
        return settings;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(*text);
    } catch (const std::exception&) {
        Debug::LogError(kTag + path + " is not valid JSON" + kBothDefaults);
        return settings;
    }
    if (!root.is_object() || !root.contains("Services") || !root["Services"].is_object()) {
        Debug::LogWarning(kTag + path + " has no \"Services\" section" + kBothDefaults);
        return settings;
    }
    const auto& section = root["Services"];

    const auto analytics = section.find("AnalyticsAppId");
    if (analytics != section.end() && analytics->is_string() && !analytics->get<std::string>().empty())
        settings.AnalyticsAppId = analytics->get<std::string>();
    else
        Debug::LogWarning(std::string(kTag) + "\"Services.AnalyticsAppId\" is missing or empty; using the default analytics application id");

    const auto push = section.find("PushAppId");
    if (push != section.end() && push->is_string() && PushSdk::IsValidAppId(push->get<std::string>()))
        settings.PushAppId = push->get<std::string>();
    else
        Debug::LogWarning(std::string(kTag) + "\"Services.PushAppId\" is not a lower-case UUID; using the default push application id");
    return settings;
}
