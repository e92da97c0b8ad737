#pragma once
#include <functional>
#include <string>

enum class RuntimePlatform { LinuxPlayer = 0, Android = 1, IPhonePlayer = 2, WindowsPlayer = 3 };

class Application {
public:
    // The user's data folder: BRIMOR_DATA_DIR, else $XDG_DATA_HOME/brimor, else ~/.local/share/brimor
    // (or the folder the program was given with --data-dir).
    static std::string persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);

    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);  // tests and bots pretend to be a phone
    static bool isMobilePlatform();
    static bool isPlaying();
    static bool isQuitting();
    static std::string version();
    static std::string productName();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Total device memory in megabytes (settable for tests).
    static int systemMemorySize();
    static void SetSystemMemorySize(int mb);

    // Ends the run after the current frame: OnApplicationQuit reaches every behaviour first.
    static void Quit();
    // Opens a web address through the platform's handler (the desktop client logs and hands it to the OS).
    static void OpenURL(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
    static const std::string& lastOpenedURL();
};
