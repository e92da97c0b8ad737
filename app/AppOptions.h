#pragma once
// Command line of the brimor client.
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    bool headless = false;
    bool help = false;
    bool autoplay = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string dataDir;
    std::string scene;
    std::string screenshot;
};

// Parses argv (without the program name). On a bad argument returns false and sets `error`.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* AppUsage();
