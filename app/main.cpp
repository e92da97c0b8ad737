// brimor: the game client.
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "AppOptions.h"
#include "GameApp.h"

namespace {
// A volatile sig_atomic_t is what a signal handler may portably write. The handler does nothing
// else; RunGame reads the flag through its pointer between frames and leaves its loop normally, so
// shutdown still runs.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AppOptions options;
    std::string error;
    if (!ParseAppOptions(args, options, error)) {
        std::fprintf(stderr, "brimor: %s\n%s", error.c_str(), AppUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(AppUsage(), stdout);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    return RunGame(options, &g_stop);
}
