/*
 * Answers lookups of text values from a JSON document held in a function-local static. A lookup
 * calls Document(), which compares the current path with the cached one and reads the file only
 * when they differ. A failed read or parse leaves an empty object, so lookups then find nothing.
 */
#include "profile/BuildSettings.h"

#include <nlohmann/json.hpp>

#include "engine/object/Debug.h"
#include "engine/assets/Resources.h"

namespace Orvan {

namespace {

struct SettingsFile {
    std::string path;  // the file `doc` was read from; empty before the first read
    nlohmann::json doc = nlohmann::json::object();
};

SettingsFile& Cache() {
    static SettingsFile file;
    return file;
}

// Read once per path: the content root may change between runs (tests, tools), the file within one never.
const nlohmann::json& Document() {
    SettingsFile& cache = Cache();
    const std::string path = BuildSettings::FilePath();
    if (cache.path == path) return cache.doc;
    // The path is noted before the read, so a file that fails is not tried, or logged, again until
    // the path changes.
    cache.path = path;
    cache.doc = nlohmann::json::object();
    std::optional<std::string> text = Resources::ReadFile(path);
    if (!text) {
        Debug::LogError("[BuildSettings]: Cannot read " + path);
        return cache.doc;
    }
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    try {
        // Parsed into a local first: an exception or a non-object leaves cache.doc the empty
        // object set above.
        nlohmann::json doc = nlohmann::json::parse(*text);
        if (doc.is_object())
            cache.doc = std::move(doc);
        else
            Debug::LogError("[BuildSettings]: " + path + " does not hold an object.");
    } catch (const nlohmann::json::exception& e) {
        Debug::LogError("[BuildSettings]: " + path + " is not valid JSON: " + e.what());
    }
    return cache.doc;
}

}  // namespace

std::string BuildSettings::FilePath() { return Resources::ContentRoot() + "/Settings/build-settings.json"; }

std::optional<std::string> BuildSettings::GetString(const std::string& section, const std::string& key) {
    const nlohmann::json& doc = Document();
    auto s = doc.find(section);
    if (s == doc.end() || !s->is_object()) return std::nullopt;
    auto v = s->find(key);
    if (v == s->end() || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

}  // namespace Orvan
