/*
 * Turns the command-line words into an AppOptions record and holds the help text. ParseAppOptions
 * walks the words once, left to right: a flag sets a bool, and an option with a value takes the
 * following word too. Numbers go through the two strict parsers first, so frames and seconds stay
 * unset unless a valid figure was given. The first bad word stops the walk, and fields set by
 * earlier words keep their values.
 */
#include "AppOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {
// The whole string must be a number: end has to land on the terminator, so "12x" fails. errno is
// cleared first because strtol sets it on overflow but leaves an old value alone on success.
// Negative numbers are refused, and v may have been written even when the result is false.
bool ParseLong(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && v >= 0;
}
// Same checks as ParseLong, but "1.5" and "1e3" pass. The v >= 0 test also turns away "nan", since
// comparisons with it are false.
bool ParseDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0' && v >= 0;
}
}  // namespace

const char* AppUsage() {
    return "Usage: brimor [options]\n"
           "  --headless          run without a window (the simulation steps 1/60 s per frame, unthrottled)\n"
           "  --frames N          stop after N frames, each stepping exactly 1/60 s of game time\n"
           "  --seconds S         stop after S seconds of game time\n"
           "  --data-dir DIR      keep the save and settings in DIR (default: $BRIMOR_DATA_DIR,\n"
           "                      else $XDG_DATA_HOME/brimor, else ~/.local/share/brimor)\n"
           "  --scene NAME        start on the named scene instead of the boot scene\n"
           "  --autoplay          let a scripted player play a launch and print what happened\n"
           "  --screenshot FILE   write the last frame as a PNG when the run ends (window runs)\n"
           "  --help              show this text\n"
           "With a display and without --headless the game opens a window.\n";
}

bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures i by reference: taking the value advances the loop's own index, so the value is
        // not then read as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--autoplay") {
            out.autoplay = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            if (!ParseLong(v, n)) {
                error = "--frames needs a whole number, not '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            if (!ParseDouble(v, s)) {
                error = "--seconds needs a number of seconds, not '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}
