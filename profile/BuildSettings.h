#pragma once
// Values fixed for a build (the save cipher's, service identifiers), read from one file:
// <content root>/Settings/build-settings.json, an object of sections, each an object of values.
//
// The file is read once per path and kept. A missing or malformed file logs one error line and reads as
// empty. Main thread only.
#include <optional>
#include <string>

namespace Orvan {

class BuildSettings {
public:
    static std::string FilePath();
    // The text value `key` of the section `section`; nothing when the file, the section or the key is
    // missing, or the value is not text.
    static std::optional<std::string> GetString(const std::string& section, const std::string& key);
};

}  // namespace Orvan
