#pragma once
// The build's service identifiers: the "Services" section of content/Settings/build-settings.json,
//
//     "Services": { "AnalyticsAppId": "1:482915736204:android:5c1e9a7f3b2d4e60",
//                   "PushAppId": "6f1d2c3b-4a59-4e87-9b0c-d1e2f3a4b5c6" }
//
// read through Resources::ContentRoot(). A missing file, section or value falls back to the development
// default below with one log line; nothing here fails.
#include <string>

class ServicesBuildSettings {
public:
    static constexpr const char* DefaultAnalyticsAppId = "1:000000000000:android:0000000000000000";
    static constexpr const char* DefaultPushAppId = "00000000-0000-4000-8000-000000000000";

    std::string AnalyticsAppId = DefaultAnalyticsAppId;
    // A lower-case UUID (8-4-4-4-12 hexadecimal digits).
    std::string PushAppId = DefaultPushAppId;

    static std::string FilePath();
    static ServicesBuildSettings Load();
};
