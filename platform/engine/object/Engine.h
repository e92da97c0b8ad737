#pragma once
// The engine: owns every game object and runs the frame.
//
// One Tick is one frame, in this order (tests rely on it):
//   1. time advances (deltaTime = real delta clamped to 1/3 s, times timeScale; in deterministic mode a
//      fixed frame delta, by default 1/60 s)
//   2. input (FrameStage::Input hooks: the backend's events, then Input's per-frame state)
//   3. fixed steps while the accumulator holds fixedDeltaTime (0.02 s): FixedUpdate of every behaviour,
//      FrameStage::Physics hooks (physics step, then trigger and collision callbacks), routines waiting
//      for the fixed update
//   4. Start of behaviours that have not started
//   5. MainThreadDispatcher's queue, then Update of every behaviour
//   6. routines waiting for the next frame, for seconds, for a condition or for an operation
//   7. Invoke timers that are due
//   8. FrameStage::Tween hooks (tweens)
//   9. LateUpdate of every behaviour
//  10. pending scene loads (LoadScene, then async loads: progress, activation, sceneLoaded)
//  11. FrameStage::PreRender hooks (UI layout), FrameStage::Render hooks (the backend draws)
//  12. routines waiting for the end of the frame
//  13. deferred destroys (Destroy calls of this frame and due delayed ones)
// Behaviours are called in creation order within each stage.
#include <functional>
#include <string>

enum class FrameStage {
    Input,
    Physics,
    Tween,
    PreRender,
    Render,
};

// Shutdown runs OnApplicationQuit, then the Quit hooks (platform layers release their state), then the
// Teardown hooks (tweens die), stops every routine, destroys every object, runs the Teardown hooks and
// stops the routines again (OnDisable/OnDestroy may have started some), and last the Release hooks
// (resources unloaded, preferences closed). Hooks of one phase run in the order they were added.
enum class ShutdownPhase {
    Quit,
    Teardown,
    Release,
};

struct EngineConfig {
    // Deterministic mode: every Tick advances time by exactly `frameDelta`, the wall clock is never read.
    bool deterministic = false;
    float frameDelta = 1.0f / 60.0f;
    // Preferences: an empty folder keeps them in memory (tests); otherwise the folder holds prefs.sqlite3.
    std::string dataDir;
    bool inMemoryPrefs = false;
    // Seed of the shared Random; 0 seeds from the clock.
    int randomSeed = 0;
};

class Engine {
public:
    // Creates the engine state (empty scene registry aside, nothing loaded, time at zero) and installs
    // every module's hooks. Defined by the runtime module, which knows the modules.
    static void Init(const EngineConfig& config);
    // Quits (OnApplicationQuit), destroys every object, unloads resources and clears every hook.
    static void Shutdown();
    static bool IsInitialized();
    static const EngineConfig& Config();

    // Loads the scene with build index 0 (or `name`) at once, as the player does at start.
    static void StartWith(const std::string& sceneName = "");

    // One frame.
    static void Tick();
    // Deterministic helpers for tests and bots.
    static void Step(int frames = 1);
    static void StepSeconds(float seconds);  // ticks until this many seconds of unscaled time have passed

    // The application asked to quit (Application::Quit). The run loop stops after the current frame.
    static bool QuitRequested();
    static void ClearQuitRequest();
    // Pause and focus notices to every behaviour (the window or OS tells us).
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);

    // Platform layers plug into the frame here. Hooks are kept until removed or Shutdown.
    static int AddStageHook(FrameStage stage, std::function<void()> hook, int order = 0);
    static void RemoveStageHook(int id);
    // Called during Shutdown at `phase` (see ShutdownPhase); kept until Shutdown.
    static int AddShutdownHook(std::function<void()> hook, ShutdownPhase phase = ShutdownPhase::Quit);

    // Counts for benchmarks and diagnostics.
    static int LiveGameObjectCount();
    static int LiveBehaviourCount();
};
