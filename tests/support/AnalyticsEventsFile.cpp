/*
 * Turns a file of JSON lines into short strings that tests can compare directly.
 */
#include "support/AnalyticsEventsFile.h"

#include <fstream>
#include <nlohmann/json.hpp>

std::vector<std::string> ReadAnalyticsEvents(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Throws on a line that is not JSON, an empty one included.
        const auto e = nlohmann::json::parse(line);
        std::string text = e["name"].get<std::string>();
        for (const auto& p : e["parameters"]) {
            const auto& value = p["value"];
            // Strings are taken raw because dump() would put quotes round them.
            text += ":" + p["name"].get<std::string>() + "=" +
                    (value.is_string() ? value.get<std::string>() : value.dump());
        }
        out.push_back(text);
    }
    return out;
}
