/*
 * Owns the session: it builds the shared state, runs the frame loop and destroys objects. InitCore
 * must run before Tick, which advances time and then calls hooks, behaviours, routines and timers
 * in a fixed order, with queued destruction last. Behaviours and objects sit in index-based
 * registries whose slots are emptied on destruction and closed up later, so loops can go on while
 * callbacks create or destroy things. Shutdown notifies behaviours first, then tears everything
 * down in phases.
 */
#include "engine/object/Engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/math/Random.h"
#include "engine/object/Application.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/MainThreadDispatcher.h"
#include "engine/object/Time.h"
#include "internal/EngineState.h"

using namespace engine_detail;

namespace engine_detail {

// InitCore rebuilds the state in this same storage, so the reference stays usable across sessions,
// but pointers into its containers do not.
State& S() {
    static State s;
    return s;
}

// Hooks added while a phase runs are not part of that pass. Shutdown runs the Teardown phase
// twice, so those hooks must tolerate a second call.
void RunShutdownHooks(ShutdownPhase phase) {
    // Copy: a hook may add hooks.
    std::vector<std::function<void()>> fns;
    for (auto& h : S().shutdownHooks)
        if (h.phase == phase) fns.push_back(h.fn);
    for (auto& fn : fns) SafeCall(nullptr, "shutdown hook", fn);
}

void RunHooks(FrameStage stage) {
    auto& s = S();
    // Copy: a hook may add or remove hooks.
    std::vector<std::function<void()>> fns;
    // The list is kept sorted by order, so filtering by stage keeps the order too. A hook removed
    // by an earlier one in the same pass still runs this time, because the copy holds it.
    for (auto& h : s.hooks)
        if (h.stage == stage) fns.push_back(h.fn);
    for (auto& fn : fns) SafeCall(nullptr, "stage hook", fn);
}

namespace {

void DestroyGameObjectTree(GameObject* go);

void CallOnDestroy(Behaviour* b) {
    // OnDisable is sent only to a behaviour that got OnEnable, and OnDestroy only to one that was
    // awoken. Clearing the flag first prevents a second OnDisable if the callback disables the
    // behaviour itself.
    if (EngineAccess::enabledCalled(b)) {
        EngineAccess::enabledCalled(b) = false;
        SafeCall(b, "OnDisable", [b] { b->OnDisable(); });
    }
    if (EngineAccess::awoken(b)) SafeCall(b, "OnDestroy", [b] { b->OnDestroy(); });
}

void UnregisterBehaviour(Behaviour* b) {
    auto& s = S();
    size_t idx = EngineAccess::behaviourIndex(b);
    // A behaviour that was never registered keeps the largest size_t as its index and fails the
    // range test.
    if (idx < s.behaviours.size() && s.behaviours[idx] == b) {
        // The slot is emptied instead of erased because the hook lists store indexes into this
        // array, and a running loop may be using them.
        s.behaviours[idx] = nullptr;
        --s.liveBehaviours;
    }
    routine_detail::StopAll(b);
}

void DestroyComponent(Component* c) {
    GameObject* go = c->gameObject();
    if (dynamic_cast<Transform*>(c) && go && go->transform() == c) {
        Debug::LogError("Can't destroy Transform component of '" + go->name() +
                        "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        // The refused transform must not stay marked as waiting for destruction.
        EngineAccess::destroyPending(c) = false;
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        CallOnDestroy(b);
        UnregisterBehaviour(b);
    }
    // Handles are cleared before the erase below frees the component; c must not be used after
    // that.
    EngineAccess::KillLife(c);
    if (!go) return;
    auto& comps = EngineAccess::components(go);
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) {
            comps.erase(comps.begin() + static_cast<long>(i));
            break;
        }
}

// Phase 1 for a whole tree: OnDisable/OnDestroy of every behaviour, parents before children.
void NotifyTree(GameObject* go) {
    EngineAccess::destroyPending(go) = true;
    auto& comps = EngineAccess::components(go);
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* b = dynamic_cast<Behaviour*>(comps[i].get()); b && Object::IsAlive(b)) {
            CallOnDestroy(b);
            UnregisterBehaviour(b);
        }
    // A copy, since callbacks may change the parent's list of children.
    auto kids = go->transform()->children();
    for (Transform* t : kids)
        if (Object::IsAlive(t)) NotifyTree(t->gameObject());
}

// Phase 2: clear the handles and free, children first.
void FreeTree(GameObject* go) {
    // Copied because each child removes itself from this list while it is being freed.
    auto kids = go->transform()->children();
    for (Transform* t : kids)
        if (Object::IsAlive(t)) FreeTree(t->gameObject());
    for (auto& c : EngineAccess::components(go)) EngineAccess::KillLife(c.get());
    EngineAccess::KillLife(go);
    auto& s = S();
    size_t idx = EngineAccess::registryIndex(go);
    if (idx < s.objects.size() && s.objects[idx].get() == go) {
        // Unlink from the parent before freeing; the parent may be freed later in this pass.
        Transform* t = go->transform();
        if (Transform* p = EngineAccess::parentOf(t)) {
            auto& sib = EngineAccess::childrenOf(p);
            sib.erase(std::remove(sib.begin(), sib.end(), t), sib.end());
            EngineAccess::parentOf(t) = nullptr;
        }
        EngineAccess::childrenOf(t).clear();
        // Frees the object, so go and t are invalid from here on. The empty slot remains until
        // CompactRegistries closes it.
        s.objects[idx].reset();
        --s.liveObjects;
    }
}

void DestroyGameObjectTree(GameObject* go) {
    NotifyTree(go);
    FreeTree(go);
}

// List 0 is FixedUpdate, 1 is Update and 2 is LateUpdate; Tick passes the same numbers to
// ForEachStartedBehaviour. Empty slots and behaviours known not to use the hook are left out.
void RebuildHookLists() {
    auto& s = S();
    const unsigned bits[3] = {kFixedUpdateBit, kUpdateBit, kLateUpdateBit};
    for (int h = 0; h < 3; ++h) {
        auto& list = s.hookLists[h];
        list.clear();
        for (size_t i = 0; i < s.behaviours.size(); ++i)
            if (s.behaviours[i] && !(EngineAccess::unusedHooks(s.behaviours[i]) & bits[h])) list.push_back(i);
    }
}

void CompactRegistries() {
    auto& s = S();
    // Compacts only when there are more than 64 slots and fewer than half are in use: of 100
    // slots, 49 live ones trigger it and 50 do not. This keeps small or mostly full registries
    // from being moved after each destruction.
    if (s.objects.size() > 64 && s.liveObjects < s.objects.size() / 2) {
        size_t w = 0;
        for (size_t r = 0; r < s.objects.size(); ++r)
            if (s.objects[r]) {
                // The stored index must follow the move, because FreeTree finds the object's slot
                // through it.
                EngineAccess::registryIndex(s.objects[r].get()) = w;
                if (w != r) s.objects[w] = std::move(s.objects[r]);
                ++w;
            }
        s.objects.resize(w);
    }
    if (s.behaviours.size() > 64 && s.liveBehaviours < s.behaviours.size() / 2) {
        size_t w = 0;
        for (size_t r = 0; r < s.behaviours.size(); ++r)
            if (s.behaviours[r]) {
                EngineAccess::behaviourIndex(s.behaviours[r]) = w;
                s.behaviours[w++] = s.behaviours[r];
            }
        s.behaviours.resize(w);
        // Moving behaviours makes the indexes in the hook lists stale, so they are rebuilt at
        // once.
        RebuildHookLists();
    }
}

}  // namespace

void DestroyNow(Object* obj) {
    // Makes a repeated destroy harmless: once the handle is cleared, later requests for the same
    // object end here.
    if (!Object::IsAlive(obj)) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyGameObjectTree(go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        DestroyComponent(c);
    } else {
        // An asset: handles go null; its owner frees the memory.
        EngineAccess::KillLife(obj);
    }
}

void ProcessDestroys() {
    auto& s = S();
    // i advances only when an entry stays; after an erase the next entry has moved into slot i.
    for (size_t i = 0; i < s.delayedDestroys.size();) {
        auto& d = s.delayedDestroys[i];
        if (!d.life || !d.life->object) {
            s.delayedDestroys.erase(s.delayedDestroys.begin() + static_cast<long>(i));
        } else if (d.due <= s.time + 1e-9) {
            Object::Destroy(d.life->object);
            s.delayedDestroys.erase(s.delayedDestroys.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; those go in the same pass.
    for (size_t i = 0; i < s.destroyQueue.size(); ++i) {
        // Held by value because DestroyNow may append to the queue and move its storage. The loop
        // rereads the size to reach those new entries.
        auto life = s.destroyQueue[i];
        if (life && life->object) DestroyNow(life->object);
    }
    s.destroyQueue.clear();
    CompactRegistries();
}

}  // namespace engine_detail

// ---------------------------------------------------------------------------------------------------------

// The modules above this one are installed by the runtime's Engine::Init, which calls this first.
void engine_detail::InitCore(const EngineConfig& config) {
    auto& s = S();
    // Starting again while a session runs shuts the old one down first, so its behaviours still
    // get their quit and destroy callbacks.
    if (s.initialized) Engine::Shutdown();
    // Destroying the state and constructing it anew in place resets every field, including
    // quitting and leftover queues. Nothing from the old state may be used after this.
    s.~State();
    new (&s) State();
    s.config = config;
    s.initialized = true;
    s.startClock = s.lastClock = std::chrono::steady_clock::now();
    // The scene new objects go to until a scene is loaded, and the persistent scene at [0].
    s.scenes.push_back({s.nextSceneHandle++, "DontDestroyOnLoad", "", -1, true});
    SceneRecord untitled{s.nextSceneHandle++, "Untitled", "", -1, true};
    s.scenes.push_back(untitled);
    s.activeScene = untitled.handle;
    // A seed of 0 means the random generator is left as it is.
    if (config.randomSeed != 0) Random::InitState(config.randomSeed);
    if (!config.dataDir.empty()) Application::SetPersistentDataPath(config.dataDir);
    Application::SetTargetFrameRate(-1);  // each run sets its own
}

void Engine::Shutdown() {
    auto& s = S();
    // A second call after a completed shutdown does nothing.
    if (!s.initialized) return;
    s.quitting = true;
    // OnApplicationQuit reaches every behaviour before anything is destroyed.
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        if (Behaviour* b = s.behaviours[i]; b && Object::IsAlive(b) && EngineAccess::awoken(b))
            SafeCall(b, "OnApplicationQuit", [b] { b->OnApplicationQuit(); });
    RunShutdownHooks(ShutdownPhase::Quit);
    RunShutdownHooks(ShutdownPhase::Teardown);
    DestroyAllRoutines();
    // Starts from the roots, so each tree is notified parents first. The size is reread so that
    // objects created by callbacks are visited as well.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* g = s.objects[i].get();
        if (g && Object::IsAlive(g) && !EngineAccess::parentOf(g->transform())) DestroyNow(g);
    }
    for (auto& o : s.objects)
        if (o) DestroyNow(o.get());
    s.objects.clear();
    s.timers.clear();
    // OnDisable/OnDestroy may have started tweens or routines; none may outlive the session.
    RunShutdownHooks(ShutdownPhase::Teardown);
    DestroyAllRoutines();
    RunShutdownHooks(ShutdownPhase::Release);
    MainThreadDispatcher::Clear();
    // Cleared late, so Application::isPlaying is still true in the callbacks above.
    s.initialized = false;
    s.hooks.clear();
    s.shutdownHooks.clear();
}

bool Engine::IsInitialized() { return S().initialized; }
const EngineConfig& Engine::Config() { return S().config; }

void Engine::StartWith(const std::string& sceneName) {
    if (sceneName.empty())
        SceneManager::LoadScene(0);
    else
        SceneManager::LoadScene(sceneName);
    // Loads at once, so the scene is there before the first Tick instead of arriving near the end
    // of a frame.
    ProcessSceneLoads();
}

namespace {

void AdvanceTime() {
    auto& s = S();
    double realDelta;
    // Deterministic runs add the configured step each frame and ignore the clock, so the same
    // inputs give the same times.
    if (s.config.deterministic) {
        realDelta = s.config.frameDelta;
        s.realtime += realDelta;
    } else {
        auto now = std::chrono::steady_clock::now();
        realDelta = std::chrono::duration<double>(now - s.lastClock).count();
        s.lastClock = now;
        s.realtime = std::chrono::duration<double>(now - s.startClock).count();
    }
    ++s.frameCount;
    // Limits the step after a long stall. If the maximum is 0.25 and the time scale 0.5, a 2
    // second stall moves realtime by 2, unscaledTime by 0.25 and time by 0.125.
    const float clamped = static_cast<float>(std::min(realDelta, static_cast<double>(Time::maximumDeltaTime())));
    s.unscaledDeltaTime = clamped;
    s.deltaTime = clamped * s.timeScale;
    s.unscaledTime += clamped;
    s.time += s.deltaTime;
    // Fed with scaled time, so a time scale of 0 also stops the fixed steps.
    s.accumulator += s.deltaTime;
}

template <class Fn>
inline void ForEachStartedBehaviour(int hook, unsigned hookBit, const char* hookName, Fn&& call) {
    auto& s = S();
    auto& list = s.hookLists[hook];
    const size_t n = list.size();  // behaviours added during the pass are not started yet
    size_t dropped = 0;
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = s.behaviours[list[i]];
        // An unused base hook runs once and sets its bit; from then on the entry is only counted
        // here and removed after the loop, so that the indexes stay valid during it.
        if (!b || (EngineAccess::unusedHooks(b) & hookBit)) {
            ++dropped;
            continue;
        }
        // Skipped but kept in the list, since such a behaviour may be started, enabled or
        // activated later.
        if (!EngineAccess::started(b) || !b->enabled() || !b->gameObject()->activeInHierarchy()) continue;
        try {
            call(b);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Exception in ") + hookName + ": " + e.what(), b);
        } catch (...) {
            // As SafeCall: a throw of any type stays inside its behaviour.
            Debug::LogError(std::string("Unknown exception in ") + hookName, b);
        }
    }
    if (dropped == 0) return;
    // Drop destroyed behaviours and those whose base hook ran (it is unused), keeping the order.
    size_t w = 0;
    // Covers the full current list, including entries appended during the pass, which the loop
    // above did not visit.
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = s.behaviours[list[i]];
        if (b && !(EngineAccess::unusedHooks(b) & hookBit)) list[w++] = list[i];
    }
    list.resize(w);
}

void RunPendingStarts() {
    auto& s = S();
    // Behaviours made during Start start in this same pass. Disabled or inactive ones are dropped here and
    // queued again when they are enabled or activated.
    for (size_t i = 0; i < s.pendingStart.size(); ++i) {
        // Copied because Start may create behaviours and grow this list.
        auto life = s.pendingStart[i];
        auto* b = life && life->object ? static_cast<Behaviour*>(life->object) : nullptr;
        if (!b || EngineAccess::started(b) || EngineAccess::awaitingBuild(b) || !b->isActiveAndEnabled()) continue;
        // Set before the call, so a duplicate entry or an exception in Start cannot lead to a
        // second Start.
        EngineAccess::started(b) = true;
        SafeCall(b, "Start", [b] { b->Start(); });
    }
    s.pendingStart.clear();
}

}  // namespace

void Engine::Tick() {
    auto& s = S();
    if (!s.initialized) return;
    AdvanceTime();

    RunHooks(FrameStage::Input);

    const double fixedDt = s.fixedDeltaTime;
    int steps = 0;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried over. The small
    // tolerance keeps rounding from delaying a step that is due. The limit of 64 ends the loop
    // even for a step of 0, and unused time stays in the accumulator.
    while (s.accumulator + 1e-9 >= fixedDt && steps < 64) {
        s.accumulator -= fixedDt;
        s.fixedTime += fixedDt;
        s.inFixedStep = true;
        ForEachStartedBehaviour(0, kFixedUpdateBit, "FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
        RunHooks(FrameStage::Physics);
        RunRoutines(WaitKind::FixedUpdate);
        s.inFixedStep = false;
        ++steps;
    }

    // Comes after the fixed steps, so a new behaviour gets Start before its first Update, and its
    // FixedUpdate begins in a later frame.
    RunPendingStarts();

    MainThreadDispatcher::RunPending();
    // Routines, timers and tween hooks follow Update and precede LateUpdate, so LateUpdate sees
    // the changes they made this frame.
    ForEachStartedBehaviour(1, kUpdateBit, "Update", [](Behaviour* b) { b->Update(); });
    RunRoutines(WaitKind::NextFrame);
    RunTimers();
    RunHooks(FrameStage::Tween);
    ForEachStartedBehaviour(2, kLateUpdateBit, "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });

    ProcessSceneLoads();

    RunHooks(FrameStage::PreRender);
    RunHooks(FrameStage::Render);
    RunRoutines(WaitKind::EndOfFrame);
    // Last in the frame, so objects queued for destruction still exist for the render hooks and
    // the end-of-frame routines.
    ProcessDestroys();
}

void Engine::Step(int frames) {
    for (int i = 0; i < frames; ++i) Tick();
}

void Engine::StepSeconds(float seconds) {
    auto& s = S();
    // Measured in unscaled time, so a paused time scale does not hold the loop. The slack avoids
    // an extra frame when, for example, ten steps of 0.1 add up to slightly less than 1.
    const double end = s.unscaledTime + seconds - 1e-6;
    // Ends the loop if time never advances, as with a frame delta of 0 or an engine that is not
    // initialized.
    int guard = 0;
    while (s.unscaledTime < end && guard++ < 10000000) Tick();
}

bool Engine::QuitRequested() { return S().quitRequested; }
void Engine::ClearQuitRequest() { S().quitRequested = false; }

void Engine::SendApplicationPause(bool paused) {
    auto& s = S();
    // Reaches only awoken behaviours that are active and enabled, unlike OnApplicationQuit, which
    // also goes to disabled ones. Indexes are used because a callback may add behaviours.
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        if (Behaviour* b = s.behaviours[i]; b && EngineAccess::awoken(b) && b->isActiveAndEnabled())
            SafeCall(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
}
void Engine::SendApplicationFocus(bool focused) {
    auto& s = S();
    // Uses the same filter as the pause message.
    for (size_t i = 0; i < s.behaviours.size(); ++i)
        if (Behaviour* b = s.behaviours[i]; b && EngineAccess::awoken(b) && b->isActiveAndEnabled())
            SafeCall(b, "OnApplicationFocus", [b, focused] { b->OnApplicationFocus(focused); });
}

int Engine::AddStageHook(FrameStage stage, std::function<void()> hook, int order) {
    auto& s = S();
    StageHook h{s.nextHookId++, stage, order, std::move(hook)};
    // upper_bound places the hook after those with an equal order, so ties run in registration
    // order: adding order 0 to 0, 0, 10 puts it third.
    auto it = std::upper_bound(s.hooks.begin(), s.hooks.end(), h,
                               [](const StageHook& a, const StageHook& b) { return a.order < b.order; });
    s.hooks.insert(it, std::move(h));
    // h took its id before the counter moved on, hence the minus one.
    return s.nextHookId - 1;
}
void Engine::RemoveStageHook(int id) {
    auto& hooks = S().hooks;
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [id](const StageHook& h) { return h.id == id; }),
                hooks.end());
}
int Engine::AddShutdownHook(std::function<void()> hook, ShutdownPhase phase) {
    auto& hooks = S().shutdownHooks;
    hooks.push_back({phase, std::move(hook)});
    // The result is the number of shutdown hooks over all phases, not an id for RemoveStageHook.
    return static_cast<int>(hooks.size());
}

// Reads the live counters, because the registries can hold empty slots until they are compacted.
int Engine::LiveGameObjectCount() { return static_cast<int>(S().liveObjects); }
int Engine::LiveBehaviourCount() { return static_cast<int>(S().liveBehaviours); }
