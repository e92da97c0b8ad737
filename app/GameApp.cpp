#include "GameApp.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "customization/CarDefaultCustomData.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "models/Model.h"
#include "net/NetClient.h"
#include "physics/Physics.h"
#include "platform/backends/DesktopBackend.h"
#include "sandbox/SandboxScene.h"
#ifdef HAVE_BRIMOR_SCENES
#include "garage/SaveFailureNotice.h"
#include "scenes/Autoplay.h"
#include "scenes/GameScenes.h"
#endif
#include "server/RoomServer.h"

namespace {

void InstallServices() {
    Physics::Install();
    Model::Install();  // Resources::Load<Model> reads glTF content
    // New car records start from the designers' defaults, not blank.
    Orvan::CarCustomization::CarDefaultCustomData::Install();
    // Online play works on one machine: the first connection starts the room service in this process.
    NetClient::SetEmbeddedServerStarter([](ServerSettings& s) { return RoomServer::EnsureEmbedded(s); });
}

void RegisterScenes() {
#ifdef HAVE_BRIMOR_SCENES
    RegisterGameScenes();
    // Lives for the run: tells the player once when progress cannot be saved.
    SaveFailureNotice::Install();
#else
    // Until the boot flow is built the first scene only holds its root.
    SceneManager::RegisterScene(
        "Boot", [](Scene) { GameObject::Create("Boot"); }, 0);
#endif
    RegisterSandboxScene();
}

bool Bounded(const AppOptions& o, long frame) {
    if (o.frames && frame >= *o.frames) return true;
    return o.seconds && Time::unscaledTime() + 1e-6 >= *o.seconds;
}

}  // namespace

int RunGame(const AppOptions& options, volatile std::sig_atomic_t* stopFlag) {
    const bool window = !options.headless && DesktopBackend::DisplayAvailable();
    if (!options.headless && !window) Debug::Log("[brimor] No display found; running headless.");

    EngineConfig config;
    // Headless runs step game time by a fixed 1/60 s per frame, as fast as the machine goes; a window runs
    // on the wall clock, except a run of a given number of frames, which steps them exactly (repeatable
    // pictures whatever the machine's speed).
    config.deterministic = !window || options.frames.has_value();
    config.dataDir = options.dataDir.empty() ? Application::persistentDataPath() : options.dataDir;
    Engine::Init(config);
    InstallServices();
    RegisterScenes();

    if (!options.scene.empty() && !SceneManager::IsRegistered(options.scene)) {
        std::fprintf(stderr, "brimor: no scene named '%s'\n", options.scene.c_str());
        Engine::Shutdown();
        return 2;
    }
    if (window && !DesktopBackend::Start()) {
        Engine::Shutdown();
        return 1;
    }
#ifdef HAVE_BRIMOR_SCENES
    if (options.autoplay) Autoplay::Enable();
#endif
    Engine::StartWith(options.scene);

    // A bounded headless run goes as fast as it can; an open-ended one keeps 60 frames a second.
    const bool paced = !window && !options.frames && !options.seconds && !options.autoplay;
    const auto frameTime = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    long frame = 0;
    while (!Engine::QuitRequested() && !*stopFlag && !Bounded(options, frame)) {
        if (window && !DesktopBackend::PumpEvents()) break;
        Engine::Tick();
        ++frame;
        if (window) {
            DesktopBackend::PaceFrame();
        } else if (paced) {
            next += frameTime;
            std::this_thread::sleep_until(next);
        }
    }
    int code = 0;
    if (window && !options.screenshot.empty() && !DesktopBackend::SaveScreenshot(options.screenshot)) code = 1;
    Debug::Log("[brimor] Stopped after " + std::to_string(frame) + " frames, " + std::to_string(Time::unscaledTime()) +
               " s of game time.");
    Engine::Shutdown();
    if (window) DesktopBackend::Stop();
#ifdef HAVE_BRIMOR_SCENES
    if (options.autoplay && Autoplay::ExitCode() != 0) code = Autoplay::ExitCode();
#endif
    return code;
}
