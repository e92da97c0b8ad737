#pragma once
// The desktop client's platform layer: an SDL2 window with an OpenGL 3.3 core context (GLRenderBackend),
// the keyboard, mouse and game controller (SdlInputBackend), the sound device (SdlAudioBackend) and the
// glyph atlas that Text measures with. The client's main loop:
//
//     Engine::Init(config);
//     if (!headless && DesktopBackend::DisplayAvailable() && DesktopBackend::Start(options)) ...
//     Engine::StartWith(scene);
//     while (!Engine::QuitRequested()) {
//         if (!DesktopBackend::PumpEvents()) break;   // window closed
//         Engine::Tick();                             // draws and presents the frame
//         DesktopBackend::PaceFrame();
//     }
//     DesktopBackend::SaveScreenshot(path);           // optional: the last frame as PNG
//     Engine::Shutdown();
//     DesktopBackend::Stop();                         // before or after Shutdown
//
// F11 switches full screen; so does Screen::SetFullScreen from the game (when allowed by the options).
// Screen's size follows the window unless the game asked for another with Screen::SetResolution: the
// frame is then drawn at that size and scaled to the window.
#include <memory>
#include <string>

class GLRenderBackend;
class SdlAudioBackend;
class SdlInputBackend;
class Texture2D;

struct DesktopOptions {
    int width = 1280;
    int height = 720;
    std::string title = "brimor";
    bool fullScreen = false;
    // Follow Screen::fullScreen() when the game changes it.
    bool allowGameFullScreen = true;
    bool vsync = true;
    // Frames per second PaceFrame keeps when vsync is off or unavailable; 0 follows
    // Application::targetFrameRate() (60 when that is unset); negative does not wait at all.
    int targetFrameRate = 0;
    bool audio = true;
    bool hidden = false;  // no visible window (tests)
};

class DesktopBackend {
public:
    // A display to open a window on: DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
    static bool DisplayAvailable();

    // After Engine::Init. Opens the window and context and installs the render, input and audio backends
    // (audio failing only logs a warning). False, with an error logged and nothing installed, when there
    // is no window or no OpenGL 3.3 core context.
    static bool Start(const DesktopOptions& options = DesktopOptions());
    static bool running();

    // Handles the window's events (input, resize, close, F11). False once the window was closed.
    static bool PumpEvents();
    // Waits for the next frame time unless vsync already paced the swap.
    static void PaceFrame();

    // The last drawn frame.
    static std::unique_ptr<Texture2D> CaptureScreen();
    // The last drawn frame as a PNG file (folders are made); false, with an error logged, on failure.
    static bool SaveScreenshot(const std::string& pngPath);

    static void SetFullScreen(bool fullScreen);
    static bool fullScreen();

    // Puts the null backends back and closes the window. Safe to call when not started.
    static void Stop();

    // For tests and benchmarks; null when not started.
    static GLRenderBackend* renderer();
    static SdlInputBackend* input();
    static SdlAudioBackend* audio();
};
