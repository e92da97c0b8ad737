#pragma once
// State shared by the engine's own .cpp files. Not part of the public interface.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Engine.h"
#include "engine/object/Event.h"
#include "engine/object/Routine.h"
#include "engine/object/SceneManager.h"

class Behaviour;
class Component;
class GameObject;
class Transform;

namespace engine_detail {

struct SceneDef {
    std::string name;
    std::string path;
    int buildIndex = -1;
    SceneManager::Builder builder;
    int prepareFrames = 3;
};

struct SceneRecord {
    int handle = -1;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool loaded = false;
};

struct PendingLoad {
    int defIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::shared_ptr<AsyncOperationState> op;
    bool async = false;
    int framesPrepared = 0;
    bool unload = false;
    int unloadHandle = -1;
};

struct TimerEntry {
    std::shared_ptr<ObjectLife> owner;
    Behaviour* behaviour = nullptr;
    std::string name;
    double due = 0.0;
    float rate = 0.0f;
    bool repeating = false;
    bool cancelled = false;
};

struct RoutineEntry {
    int id = 0;
    std::vector<routine_detail::Frame> stack;  // outermost first; the last one is waiting
    std::shared_ptr<ObjectLife> ownerLife;
    const Behaviour* owner = nullptr;
    bool owned = false;
    bool dead = false;
    bool running = false;
};

struct DelayedDestroy {
    std::shared_ptr<ObjectLife> life;
    double due = 0.0;
};

struct StageHook {
    int id;
    FrameStage stage;
    int order;
    std::function<void()> fn;
};

enum HookBits : unsigned { kFixedUpdateBit = 1, kUpdateBit = 2, kLateUpdateBit = 4 };

struct State {
    EngineConfig config;
    bool initialized = false;

    // time
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1.0f;
    double accumulator = 0;
    int frameCount = 0;
    bool inFixedStep = false;
    std::chrono::steady_clock::time_point startClock, lastClock;

    // objects
    std::vector<std::unique_ptr<GameObject>> objects;  // creation order; null holes until compaction
    size_t liveObjects = 0;
    std::vector<Behaviour*> behaviours;  // creation order; null holes until compaction
    size_t liveBehaviours = 0;
    // Per hook, the indices into `behaviours` that may still use it (dropped once the base hook ran).
    std::vector<size_t> hookLists[3];
    std::vector<std::shared_ptr<ObjectLife>> pendingStart;  // behaviours waiting for Start
    std::vector<std::shared_ptr<ObjectLife>> destroyQueue;
    std::vector<DelayedDestroy> delayedDestroys;
    int buildDepth = 0;
    std::vector<std::shared_ptr<ObjectLife>> pendingAwake;

    // scenes
    std::vector<SceneRecord> scenes;  // loaded scenes; [0] is the persistent scene
    int activeScene = -1;             // handle
    int buildTargetScene = -1;        // handle of the scene whose builder is running
    int nextSceneHandle = 0;
    std::deque<PendingLoad> loads;
    Event<Scene, LoadSceneMode> sceneLoaded;
    Event<Scene> sceneUnloaded;
    Event<Scene, Scene> activeSceneChanged;

    // routines and timers
    std::vector<std::unique_ptr<RoutineEntry>> routines;  // stable addresses while routines start routines
    int nextRoutineId = 1;
    std::vector<TimerEntry> timers;

    // hooks
    std::vector<StageHook> hooks;
    struct ShutdownHook {
        ShutdownPhase phase;
        std::function<void()> fn;
    };
    std::vector<ShutdownHook> shutdownHooks;
    int nextHookId = 1;

    bool quitRequested = false;
    bool quitting = false;
};

State& S();

// Scene definitions outlive Engine::Shutdown (they are program data registered once).
std::vector<SceneDef>& SceneDefs();

SceneRecord* FindScene(int handle);
// Moves a root object (and its hierarchy) to another loaded scene.
void MoveToScene(GameObject* root, int sceneHandle);
// Index of a root among its scene's roots.
int RootSiblingIndex(const Transform* root);
int DefaultSceneForNewObjects();
void ProcessSceneLoads();
void UnloadAllScenes();

void RegisterGameObject(std::unique_ptr<GameObject> go);
void RegisterBehaviour(Behaviour* b);
void CallAwakeAndEnable(Component* c);
void BeginBuild();
void EndBuild();

void DestroyNow(Object* obj);
void ProcessDestroys();

void RunRoutines(WaitKind stage);
void StopRoutinesOf(const Behaviour* owner);
void DestroyAllRoutines();
void RunTimers();

void RunHooks(FrameStage stage);
void RunShutdownHooks(ShutdownPhase phase);
// The object module's part of Engine::Init: the state, the first scenes, time, random, the data path.
void InitCore(const EngineConfig& config);

// Calls a hook, logging anything it throws.
void SafeCall(Object* context, const char* hookName, const std::function<void()>& fn);

}  // namespace engine_detail

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

// Private state of the object model, for the engine's own code only.
struct EngineAccess {
    static std::unique_ptr<GameObject> NewGameObject(const std::string& name) {
        return std::unique_ptr<GameObject>(new GameObject(name));
    }
    static bool& destroyPending(Object* o) { return o->destroyPending_; }
    static void KillLife(Object* o) { o->KillLife(); }
    static bool& awoken(Behaviour* b) { return b->awoken_; }
    static bool& started(Behaviour* b) { return b->started_; }
    static bool& enabledCalled(Behaviour* b) { return b->enabledCalled_; }
    static bool& enabledFlag(Behaviour* b) { return b->enabled_; }
    static unsigned& unusedHooks(Behaviour* b) { return b->unusedHooks_; }
    static bool& awaitingBuild(Behaviour* b) { return b->awaitingBuild_; }
    static size_t& behaviourIndex(Behaviour* b) { return b->behaviourIndex_; }
    static std::unordered_map<std::string, std::function<void()>>& invokables(Behaviour* b) { return b->invokables_; }
    static GameObject*& owner(Component* c) { return c->gameObject_; }
    static int& sceneHandle(GameObject* g) { return g->sceneHandle_; }
    static size_t& registryIndex(GameObject* g) { return g->registryIndex_; }
    static std::vector<std::unique_ptr<Component>>& components(GameObject* g) { return g->components_; }
    static void UpdateActive(GameObject* g, bool parentActive) { g->UpdateActiveInHierarchy(parentActive); }
    static Transform*& parentOf(Transform* t) { return t->parent_; }
    static std::vector<Transform*>& childrenOf(Transform* t) { return t->children_; }
};
