#include "core/BuildSettings.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"

namespace Orvan {

namespace {

struct Cached {
    bool read = false;
    BuildSettings::Snapshot snapshot;
};

Cached& Cache() {
    static Cached cache;
    return cache;
}

}  // namespace

std::optional<std::string> BuildSettings::Snapshot::GetString(const std::string& section,
                                                              const std::string& key) const {
    auto s = sections.find(section);
    if (s == sections.end()) return std::nullopt;
    auto v = s->second.find(key);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

std::string BuildSettings::FilePath() { return Resources::ContentRoot() + "/Settings/build-settings.json"; }

BuildSettings::Snapshot BuildSettings::Read() {
    Snapshot snap;
    snap.path = FilePath();
    std::optional<std::string> text = Resources::ReadFile(snap.path);
    if (!text) return snap;
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        snap.state = FileState::Malformed;
        snap.error = e.what();
        return snap;
    }
    if (!doc.is_object()) {
        snap.state = FileState::NotAnObject;
        return snap;
    }
    snap.state = FileState::Ok;
    for (auto& [name, section] : doc.items()) {
        if (!section.is_object()) continue;
        auto& values = snap.sections[name];
        for (auto& [key, value] : section.items())
            if (value.is_string()) values[key] = value.get<std::string>();
    }
    return snap;
}

std::optional<std::string> BuildSettings::GetString(const std::string& section, const std::string& key) {
    // Read once per path: the content root may change between runs (tests, tools), the file within one never.
    Cached& cache = Cache();
    const std::string path = FilePath();
    if (!cache.read || cache.snapshot.path != path) {
        cache.read = true;
        cache.snapshot = Read();
        switch (cache.snapshot.state) {
            case FileState::Ok: break;
            case FileState::Missing: Debug::LogError("[BuildSettings] Cannot read " + path); break;
            case FileState::NotAnObject:
                Debug::LogError("[BuildSettings] " + path + " does not hold an object.");
                break;
            case FileState::Malformed:
                Debug::LogError("[BuildSettings] " + path + " is not valid JSON: " + cache.snapshot.error);
                break;
        }
    }
    return cache.snapshot.GetString(section, key);
}

}  // namespace Orvan
