#include "GameApp.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#if defined(HAVE_BRIMOR_NET) && defined(HAVE_BRIMOR_SERVER)
#include "net/NetClient.h"
#include "server/RoomServer.h"
#endif
#ifdef HAVE_BRIMOR_PHYSICS
#include "physics/Physics.h"
#endif
#ifdef HAVE_BRIMOR_SANDBOX
#include "sandbox/SandboxScene.h"
#endif

namespace {

void InstallServices() {
#ifdef HAVE_BRIMOR_PHYSICS
    Physics::Install();
#endif
#if defined(HAVE_BRIMOR_NET) && defined(HAVE_BRIMOR_SERVER)
    // Online play works on one machine: the first connection starts the room service in this process.
    NetClient::SetEmbeddedServerStarter([](ServerSettings& s) { return RoomServer::EnsureEmbedded(s); });
#endif
}

void RegisterScenes() {
    // The first scene the player sees. The boot flow fills it; until then it only holds its root.
    if (!SceneManager::IsRegistered("Boot"))
        SceneManager::RegisterScene("Boot", [](Scene) { GameObject::Create("Boot"); }, 0);
#ifdef HAVE_BRIMOR_SANDBOX
    RegisterSandboxScene();
#endif
}

}  // namespace

int RunGame(const AppOptions& options, volatile std::sig_atomic_t* stopFlag) {
    if (!options.headless) {
        // No window backend is built into this client yet: the game runs headless.
        Debug::Log("[brimor] No window backend available; running headless.");
    }
    EngineConfig config;
    // Headless runs step game time by a fixed 1/60 s per frame, as fast as the machine goes.
    config.deterministic = true;
    config.dataDir = options.dataDir.empty() ? Application::persistentDataPath() : options.dataDir;
    Engine::Init(config);
    InstallServices();
    RegisterScenes();

    if (!options.scene.empty() && !SceneManager::IsRegistered(options.scene)) {
        std::fprintf(stderr, "brimor: no scene named '%s'\n", options.scene.c_str());
        Engine::Shutdown();
        return 2;
    }
    Engine::StartWith(options.scene);

    // A bounded run goes as fast as it can; an open-ended one keeps 60 frames a second.
    const bool paced = !options.frames && !options.seconds;
    const auto frameTime = std::chrono::microseconds(16667);
    auto next = std::chrono::steady_clock::now();
    long frame = 0;
    while (!Engine::QuitRequested() && !*stopFlag) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && Time::unscaledTime() + 1e-6 >= *options.seconds) break;
        Engine::Tick();
        ++frame;
        if (paced) {
            next += frameTime;
            std::this_thread::sleep_until(next);
        }
    }
    Debug::Log("[brimor] Stopped after " + std::to_string(frame) + " frames, " +
               std::to_string(Time::unscaledTime()) + " s of game time.");
    Engine::Shutdown();
    return 0;
}
