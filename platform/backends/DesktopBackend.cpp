/*
 * Opens an SDL window with an OpenGL context, plugs the render, input and audio backends into the
 * engine, and takes them out again. Everything hangs on one static State, so there is one window
 * per process. Start fills it; PumpEvents, the engine's frame and PaceFrame then run in turn on
 * it; Stop undoes Start in an order that keeps the GL context alive until the renderer is gone.
 * Frames reach the window through Present, which the renderer calls at the end of each finished
 * frame.
 */
#include "backends/DesktopBackend.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backends/GLRenderBackend.h"
#include "backends/GlyphAtlas.h"
#include "backends/SdlAudioBackend.h"
#include "backends/SdlInputBackend.h"
#include "engine/audio/AudioBackend.h"
#include "engine/input/Input.h"
#include "engine/input/TouchControls.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

struct State {
    bool running = false;
    // Set by a quit or close event and cleared by the next Start, so PumpEvents goes on returning
    // false once the window was closed.
    bool closed = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLRenderBackend* renderer = nullptr;  // owned by the render backend slot
    SdlAudioBackend* audio = nullptr;     // owned by the audio backend slot
    std::unique_ptr<SdlInputBackend> input;
    DesktopOptions options;
    // What the driver granted, not what the options asked for; PaceFrame sleeps only when this is
    // false.
    bool vsync = false;
    bool fullScreen = false;
    int reportedWidth = 0, reportedHeight = 0;  // the size we last gave Screen
    std::chrono::steady_clock::time_point nextFrame;
};

State& S() {
    static State s;
    return s;
}

// Where an on-screen control listens: its rect on screen, for controls under screen-space canvases.
bool ControlRect(const Component* control, Rect& out) {
    auto* rt = dynamic_cast<RectTransform*>(control->transform());
    if (!rt) return false;
    // The root canvas decides the mode, because a nested canvas is drawn as part of its root.
    // World-space rects are not in screen pixels, so such controls get no rect.
    Canvas* canvas = control->GetComponentInParent<Canvas>();
    if (!canvas || canvas->rootCanvas()->renderMode() == RenderMode::WorldSpace) return false;
    out = rt->worldRect();
    return true;
}

void SyncWindowSize() {
    State& s = S();
    int dw = 0, dh = 0, ww = 0, wh = 0;
    // The drawable size is in pixels and the window size in the units of mouse events. They differ
    // on high-density displays, so Screen gets the first and the input backend the second.
    SDL_GL_GetDrawableSize(s.window, &dw, &dh);
    SDL_GetWindowSize(s.window, &ww, &wh);
    if (s.input) s.input->SetWindowSize(ww, wh);
    // A size the game chose (Screen::SetResolution) stays; the frame is scaled to the window.
    const bool followsWindow = Screen::width() == s.reportedWidth && Screen::height() == s.reportedHeight;
    // Example: the window reported 1280 x 720 and the game then chose 800 x 600. Screen no longer
    // matches the reported size, so growing the window to 1920 x 1080 leaves Screen at 800 x 600.
    // A reported width of 0 means the first call after Start, which takes the window's size
    // whatever Screen held.
    if (followsWindow || s.reportedWidth == 0) Screen::SetSize(dw, dh);
    // At least 1, since 0 is kept for "nothing reported yet".
    s.reportedWidth = std::max(1, dw);
    s.reportedHeight = std::max(1, dh);
}

void Present(GLRenderBackend& r) {
    State& s = S();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    // The copy must come before the swap: it fills the back buffer that the swap then shows.
    r.BlitToWindow(w, h);
    SDL_GL_SwapWindow(s.window);
}

void Teardown() {
    State& s = S();
    // The context goes before the window it was made for. Both tests let Start call this after a
    // failure halfway through.
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    // SDL's video stays up for the rest of the process: shutting it down unloads the X and GL libraries,
    // which gains nothing for a process that may open the next window a moment later.
}

}  // namespace

bool DesktopBackend::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. Without either one the answer is false before SDL is
    // touched.
    if (!(x && *x) && !(w && *w)) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool ok = SDL_GetNumVideoDisplays() > 0;
    // SDL counts the users of a subsystem, so this ends the probe's own use and leaves video up if
    // a window already runs.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool DesktopBackend::Start(const DesktopOptions& options) {
    State& s = S();
    // A second Start keeps the running window and ignores the new options.
    if (s.running) return true;
    if (!Engine::IsInitialized()) {
        Debug::LogError("[Desktop] Start needs an initialised engine.");
        return false;
    }
    // The client handles its own signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Video is left up by Teardown, so a later Start finds it running and does not start it again.
    if (SDL_WasInit(kSubsystems) != kSubsystems && SDL_InitSubSystem(kSubsystems) != 0) {
        Debug::LogError(std::string("[Desktop] No video: ") + SDL_GetError());
        return false;
    }
    // The result is not checked: the window works without a controller.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, options.width), std::max(1, options.height), flags);
    if (!s.window) {
        Debug::LogError(std::string("[Desktop] No window: ") + SDL_GetError());
        Teardown();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context || SDL_GL_MakeCurrent(s.window, s.context) != 0) {
        Debug::LogError(std::string("[Desktop] No OpenGL 3.3 core context: ") + SDL_GetError());
        Teardown();
        return false;
    }
    // A swap interval of -1 asks for adaptive sync, which lets a late frame swap at once. Drivers
    // without it refuse, and plain sync is tried instead.
    if (options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Asks for the interval in force: if the driver refused both requests this is 0, and PaceFrame
    // does the waiting instead.
    s.vsync = SDL_GL_GetSwapInterval() != 0;

    // The constructor creates GL objects, so the context must be current by now.
    auto renderer = std::make_unique<GLRenderBackend>();
    if (!renderer->ok()) {
        // The renderer's destructor deletes GL objects, so it has to run before Teardown removes
        // the context.
        renderer.reset();
        Teardown();
        return false;
    }
    s.options = options;
    s.closed = false;
    s.fullScreen = options.fullScreen;
    // Zero makes SyncWindowSize below hand the window's size to Screen, even after an earlier
    // session with another size.
    s.reportedWidth = s.reportedHeight = 0;
    renderer->SetPresenter(Present);
    // The raw pointer is taken before the move; from then on the backend slot owns the renderer.
    s.renderer = renderer.get();
    RenderBackend::SetActive(std::move(renderer));

    s.input = std::make_unique<SdlInputBackend>();
    SyncWindowSize();
    Screen::SetFullScreen(s.fullScreen);
    SDL_DisplayMode mode;
    // SDL gives a refresh rate of 0 when it does not know it; 60 is reported then.
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) == 0)
        Screen::SetCurrentResolution({mode.w, mode.h, mode.refresh_rate > 0 ? mode.refresh_rate : 60});
    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(s.window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f)
        Screen::SetDpi(ddpi);
    Input::AddBackend(s.input.get());
    SDL_StartTextInput();

    GlyphAtlas& atlas = GlyphAtlas::Shared();
    if (atlas.loaded()) atlas.InstallTextMetrics();
    TouchControls::SetScreenRectProvider(ControlRect);

    s.audio = nullptr;
    if (options.audio) {
        auto audio = std::make_unique<SdlAudioBackend>();
        s.audio = audio.get();
        AudioBackend::SetActive(std::move(audio));
    }
    // PaceFrame counts from here, so the time spent starting up is not made up for.
    s.nextFrame = std::chrono::steady_clock::now();
    s.running = true;
    return true;
}

bool DesktopBackend::running() { return S().running; }

bool DesktopBackend::PumpEvents() {
    State& s = S();
    if (!s.running) return false;
    // A new engine session forgets the input backends; being listed again costs nothing.
    Input::AddBackend(s.input.get());
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Closing sets a flag and the loop goes on, so the remaining events of this round are
            // still handled.
            case SDL_QUIT: s.closed = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: SyncWindowSize(); break;
                    case SDL_WINDOWEVENT_CLOSE: s.closed = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::SendApplicationFocus(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: Engine::SendApplicationFocus(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED: Engine::SendApplicationPause(true); break;
                    case SDL_WINDOWEVENT_RESTORED: Engine::SendApplicationPause(false); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, or holding F11 would flip the mode over and over.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullScreen(!s.fullScreen);
                break;
            default: break;
        }
        // Input sees every event, including those handled above. After a resize it already has the
        // new window size.
        s.input->HandleEvent(e);
    }
    // F11 sets Screen's flag too, so a difference here means that the game changed it.
    if (s.options.allowGameFullScreen && Screen::fullScreen() != s.fullScreen) SetFullScreen(Screen::fullScreen());
    return !s.closed;
}

void DesktopBackend::PaceFrame() {
    State& s = S();
    if (!s.running || s.vsync) return;
    int fps = s.options.targetFrameRate;
    if (fps < 0) return;
    if (fps == 0) fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
    // At 60 frames per second this is 1000000000 / 60 = 16666666 ns.
    const auto period = std::chrono::nanoseconds(1000000000LL / fps);
    const auto now = std::chrono::steady_clock::now();
    // Adding to the planned time, not to the current one, keeps small oversleeps from piling up.
    // Example at 60 fps: arriving 10 ms after the last planned time leaves about 6.7 ms to sleep;
    // arriving 50 ms after it leaves the plan 33 ms behind, so it restarts at now and there is no
    // wait.
    s.nextFrame += period;
    // Behind by more than a frame: start counting again rather than rushing to catch up.
    if (s.nextFrame < now - period) s.nextFrame = now;
    std::this_thread::sleep_until(s.nextFrame);
}

std::unique_ptr<Texture2D> DesktopBackend::CaptureScreen() {
    const int w = Screen::width(), h = Screen::height();
    std::vector<Color32> pixels;
    // The count is checked as well, so a backend that reports success without filling the whole
    // frame gives null, not a broken texture.
    if (!RenderBackend::Active().ReadPixels(0, 0, w, h, pixels) ||
        pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
        return nullptr;
    auto tex = std::make_unique<Texture2D>(w, h, TextureFormat::RGBA32, false);
    tex->SetName("Screenshot");
    tex->SetPixels32(pixels);
    tex->Apply();
    return tex;
}

bool DesktopBackend::SaveScreenshot(const std::string& pngPath) {
    std::unique_ptr<Texture2D> shot = CaptureScreen();
    if (!shot) {
        Debug::LogError("[Desktop] No frame to save to " + pngPath + ".");
        return false;
    }
    const std::vector<std::uint8_t> png = shot->EncodeToPNG();
    std::error_code ec;
    const std::filesystem::path path(pngPath);
    // An error here is not reported by itself: if the folder is missing the stream fails to open,
    // and the write below fails and logs it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (png.empty() ||
        !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
        Debug::LogError("[Desktop] Cannot write the screenshot " + pngPath + ".");
        return false;
    }
    return true;
}

void DesktopBackend::SetFullScreen(bool fullScreen) {
    State& s = S();
    if (!s.running) return;
    if (fullScreen != s.fullScreen &&
        SDL_SetWindowFullscreen(s.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Debug::LogWarning(std::string("[Desktop] Full screen switch failed: ") + SDL_GetError());
        // Puts Screen's flag back to the real state. Otherwise PumpEvents would see a difference
        // and try the failing switch again every frame.
        Screen::SetFullScreen(s.fullScreen);
        return;
    }
    s.fullScreen = fullScreen;
    Screen::SetFullScreen(fullScreen);
    SyncWindowSize();
}

bool DesktopBackend::fullScreen() { return S().fullScreen; }

void DesktopBackend::Stop() {
    State& s = S();
    if (!s.running) return;
    s.running = false;
    // The renderer frees its GL objects, so it goes while the context is still current.
    if (&RenderBackend::Active() == static_cast<RenderBackend*>(s.renderer)) RenderBackend::SetActive(nullptr);
    if (s.audio && &AudioBackend::Active() == static_cast<AudioBackend*>(s.audio)) AudioBackend::SetActive(nullptr);
    s.renderer = nullptr;
    s.audio = nullptr;
    // Input holds a plain pointer, so it has to forget the backend before that is destroyed.
    Input::RemoveBackend(s.input.get());
    s.input.reset();
    TouchControls::SetScreenRectProvider(nullptr);
    Text::ResetFontMetrics();
    SDL_StopTextInput();
    // Last, because the renderer needed the context until it was gone.
    Teardown();
}

GLRenderBackend* DesktopBackend::renderer() { return S().renderer; }
SdlInputBackend* DesktopBackend::input() { return S().input.get(); }
SdlAudioBackend* DesktopBackend::audio() { return S().audio; }
