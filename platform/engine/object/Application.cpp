/*
 * Answers questions about the running program from two sources: file-level settings here and the
 * engine state behind S(). The settings live outside that state, so platform, memory size and URL
 * handler survive an engine restart, while InitCore resets the frame rate and sets the data path
 * only when its config has one.
 */
#include "engine/object/Application.h"

#include <cstdlib>

#include "engine/object/Debug.h"
#include "internal/EngineState.h"

namespace {
std::string g_dataPath;
RuntimePlatform g_platform = RuntimePlatform::LinuxPlayer;
int g_targetFrameRate = -1;
int g_memoryMb = 0;
std::function<void(const std::string&)> g_openUrl;
std::string g_lastUrl;

int ReadMemoryMb() {
    // /proc/meminfo's MemTotal is in kB.
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        // The widths 63 and 15 in the format leave room for the terminating zero in these buffers.
        char key[64];
        long kb = 0;
        char unit[16];
        while (std::fscanf(f, "%63s %ld %15s", key, &kb, unit) == 3) {
            if (std::string(key) == "MemTotal:") {
                std::fclose(f);
                // 16384000 kB gives 16000 MB.
                return static_cast<int>(kb / 1024);
            }
        }
        std::fclose(f);
    }
    // Used when the file cannot be opened or has no MemTotal entry.
    return 4096;
}
}  // namespace

std::string Application::persistentDataPath() {
    // A path set explicitly wins over the environment; setting an empty one brings the environment
    // lookup back. Variables that are set but empty count as unset, and the last resort is
    // relative to the working directory.
    if (!g_dataPath.empty()) return g_dataPath;
    if (const char* d = std::getenv("BRIMOR_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/brimor";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/brimor";
    return "./brimor-data";
}
void Application::SetPersistentDataPath(const std::string& path) { g_dataPath = path; }

RuntimePlatform Application::platform() { return g_platform; }
void Application::SetPlatform(RuntimePlatform p) { g_platform = p; }
bool Application::isMobilePlatform() {
    return g_platform == RuntimePlatform::Android || g_platform == RuntimePlatform::IPhonePlayer;
}
// Still true while Engine::Shutdown runs its callbacks, because the flag drops near the end.
// isQuitting stays true after shutdown until InitCore rebuilds the state.
bool Application::isPlaying() { return engine_detail::S().initialized; }
bool Application::isQuitting() { return engine_detail::S().quitting; }
std::string Application::version() { return "2.0.0"; }
std::string Application::productName() { return "Brimor"; }
int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
int Application::systemMemorySize() {
    // Read once and cached; setting a size of 0 or less makes the next call read it again.
    if (g_memoryMb <= 0) g_memoryMb = ReadMemoryMb();
    return g_memoryMb;
}
void Application::SetSystemMemorySize(int mb) { g_memoryMb = mb; }

// Only raises a flag. Engine::Tick does not look at it, so the loop that drives Tick has to poll
// Engine::QuitRequested.
void Application::Quit() { engine_detail::S().quitRequested = true; }

void Application::OpenURL(const std::string& url) {
    // Stored before the handler runs, so the handler already sees this address in lastOpenedURL.
    g_lastUrl = url;
    if (g_openUrl)
        g_openUrl(url);
    else
        Debug::Log("[Application] Open URL: " + url);
}
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) { g_openUrl = std::move(handler); }
const std::string& Application::lastOpenedURL() { return g_lastUrl; }
