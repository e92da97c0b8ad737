#pragma once
// Values fixed for a build (the save cipher's, service identifiers), read from one file:
// <content root>/Settings/build-settings.json, an object of sections, each an object of values.
//
// GetString reads the file once per path and keeps it; a missing or malformed file logs one error line and
// reads as empty. Read gives a fresh reading without logging, for callers that report problems in their
// own words. Main thread only.
#include <map>
#include <optional>
#include <string>

namespace Orvan {

class BuildSettings {
public:
    enum class FileState { Ok, Missing, Malformed, NotAnObject };

    // One reading of the file. Only text values are kept; a key holding another type reads as nothing.
    struct Snapshot {
        FileState state = FileState::Missing;
        std::string path;
        // The parser's message when Malformed.
        std::string error;
        // The sections that are objects, by name: their text values by key.
        std::map<std::string, std::map<std::string, std::string>> sections;

        bool HasSection(const std::string& section) const { return sections.count(section) != 0; }
        std::optional<std::string> GetString(const std::string& section, const std::string& key) const;
    };

    static std::string FilePath();
    static Snapshot Read();
    // The text value `key` of the section `section`; nothing when the file, the section or the key is
    // missing, or the value is not text.
    static std::optional<std::string> GetString(const std::string& section, const std::string& key);
};

}  // namespace Orvan
