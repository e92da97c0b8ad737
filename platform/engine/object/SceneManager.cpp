/*
 * Keeps a table of scene definitions and a queue of load and unload requests, and turns those
 * requests into scene records with live objects. The load calls resolve a definition at once and
 * append a PendingLoad; the building and destroying wait until ProcessSceneLoads takes that
 * request from the front. Activation unloads the old scenes in single mode, adds a record, runs
 * the builder with buildTargetScene set to it, and then raises the events. Scene handles are
 * resolved by a fresh search in S().scenes, so one kept after its unload reads as invalid. Handle
 * 0 is the persistent scene, which unloading refuses and the searches by name, build index and
 * position skip.
 */
#include "engine/object/SceneManager.h"

#include <algorithm>

#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "internal/EngineState.h"

using namespace engine_detail;

namespace {
// Scene::name() and path() return references, so they need a string that outlives the call when
// the handle has no record.
const std::string kEmpty;

// Returns a position in the table, not a pointer, because registering can reallocate the vector.
// The first entry that matches by name or path wins, so a path equal to another scene's name
// resolves to whichever was registered first.
int FindDef(const std::string& name) {
    auto& defs = SceneDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name == name || (!defs[i].path.empty() && defs[i].path == name)) return static_cast<int>(i);
    return -1;
}
// The build index is a stored field, not a position: a first scene registered with index 5 sits at
// position 0.
int FindDefByIndex(int buildIndex) {
    auto& defs = SceneDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].buildIndex == buildIndex) return static_cast<int>(i);
    return -1;
}

void NotFound(const std::string& what) {
    Debug::LogError("Scene '" + what +
                    "' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
                    "has not been loaded.");
}

// The queued entry and the returned operation share one state object, which is how the caller sees
// progress and how ProcessSceneLoads reads allowSceneActivation.
AsyncOperation Queue(int def, LoadSceneMode mode, bool async) {
    PendingLoad p;
    p.defIndex = def;
    p.mode = mode;
    p.async = async;
    p.op = std::make_shared<AsyncOperationState>();
    S().loads.push_back(p);
    return AsyncOperation(p.op);
}

void FinishOp(const std::shared_ptr<AsyncOperationState>& op) { AsyncOperation(op).Complete(); }

void UnloadRecord(int handle) {
    auto& s = S();
    if (handle == 0) return;  // the persistent scene never unloads
    // The size is read again on each pass, so the loop stays in bounds if the object list changes
    // length while DestroyNow runs. Objects with a parent are not passed to it directly.
    for (size_t i = 0; i < s.objects.size(); ++i) {
        GameObject* g = s.objects[i].get();
        if (g && Object::IsAlive(g) && EngineAccess::sceneHandle(g) == handle && !g->transform()->parent())
            DestroyNow(g);
    }
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](const SceneRecord& r) { return r.handle == handle; });
    if (it == s.scenes.end()) return;
    Scene gone{handle};
    // During sceneUnloaded the record still exists, so listeners can read the name and path, but
    // isLoaded() is already false.
    it->loaded = false;
    s.sceneUnloaded.Invoke(gone);
    // A listener may have added or removed scenes and so invalidated the earlier iterator; the
    // record is searched for again.
    s.scenes.erase(
        std::find_if(s.scenes.begin(), s.scenes.end(), [&](const SceneRecord& r) { return r.handle == handle; }));
    // The oldest remaining scene takes over, or -1 if none is left. No activeSceneChanged is
    // raised here.
    if (s.activeScene == handle) {
        s.activeScene = -1;
        for (auto& r : s.scenes)
            if (r.handle != 0) {
                s.activeScene = r.handle;
                break;
            }
    }
}

void Activate(const PendingLoad& p) {
    auto& s = S();
    // Copied because the builder or a listener may register scenes, which could move the table's
    // elements while def is in use.
    const SceneDef def = SceneDefs()[static_cast<size_t>(p.defIndex)];
    if (p.mode == LoadSceneMode::Single) {
        // Handles are gathered first, since UnloadRecord erases from s.scenes and would break a
        // loop running over it.
        std::vector<int> handles;
        for (auto& r : s.scenes)
            if (r.handle != 0) handles.push_back(r.handle);
        for (int h : handles) UnloadRecord(h);
    }
    SceneRecord rec{s.nextSceneHandle++, def.name, def.path, def.buildIndex, true};
    // The record goes in before the builder runs, so the builder can already look its scene up by
    // name or handle.
    s.scenes.push_back(rec);
    // Read after the unloads, so a single load normally reports a previous handle of -1 rather
    // than that of the scene just destroyed.
    const Scene previousActive{s.activeScene};
    if (p.mode == LoadSceneMode::Single || s.activeScene < 0) s.activeScene = rec.handle;
    const int previousTarget = s.buildTargetScene;
    // DefaultSceneForNewObjects prefers this value, so the scene is the default target even when
    // an additive load leaves another scene active. It stays set through EndBuild and is then put
    // back.
    s.buildTargetScene = rec.handle;
    BeginBuild();
    if (def.builder) SafeCall(nullptr, "scene builder", [&] { def.builder(Scene{rec.handle}); });
    EndBuild();
    s.buildTargetScene = previousTarget;
    if (previousActive.handle != s.activeScene) s.activeSceneChanged.Invoke(previousActive, Scene{s.activeScene});
    s.sceneLoaded.Invoke(Scene{rec.handle}, p.mode);
    FinishOp(p.op);
}

}  // namespace

namespace engine_detail {

// A function-local static is created on first use, so scenes can be registered from static
// initialisers in other files whatever order those run in.
std::vector<SceneDef>& SceneDefs() {
    static std::vector<SceneDef> defs;
    return defs;
}

// The pointer refers into the scenes vector; do not keep it across anything that loads or unloads
// a scene.
SceneRecord* FindScene(int handle) {
    for (auto& r : S().scenes)
        if (r.handle == handle) return &r;
    return nullptr;
}

// The scene being built comes first, then the active one. With neither, an "Untitled" record is
// created and made active without raising an event, so new objects have a scene to belong to.
int DefaultSceneForNewObjects() {
    auto& s = S();
    if (s.buildTargetScene >= 0) return s.buildTargetScene;
    if (s.activeScene < 0) {
        SceneRecord untitled{s.nextSceneHandle++, "Untitled", "", -1, true};
        s.scenes.push_back(untitled);
        s.activeScene = untitled.handle;
    }
    return s.activeScene;
}

// Each object stores its own handle, so the whole subtree has to be rewritten along with the root.
void MoveToScene(GameObject* root, int sceneHandle) {
    if (!root) return;
    EngineAccess::sceneHandle(root) = sceneHandle;
    for (Transform* c : root->transform()->children()) MoveToScene(c->gameObject(), sceneHandle);
}

// Roots have no parent list to give them an order, so the index is the count of live roots of the
// same scene that come earlier in s.objects. With A in scene 1, B in scene 2 and C in scene 1, C
// gets 1. An object that has a parent gives -1.
int RootSiblingIndex(const Transform* root) {
    auto& s = S();
    const int handle = EngineAccess::sceneHandle(root->gameObject());
    int index = 0;
    for (auto& o : s.objects) {
        if (!o || !Object::IsAlive(o.get()) || o->transform()->parent() || EngineAccess::sceneHandle(o.get()) != handle)
            continue;
        if (o->transform() == root) return index;
        ++index;
    }
    return -1;
}

// Requests run strictly in order. Unloads and synchronous loads are drained in one call, while an
// async load at the front ends the call. With prepareFrames 3, calls one to three set progress to
// 0.3, 0.6 and 0.9, and the fourth activates.
void ProcessSceneLoads() {
    auto& s = S();
    while (!s.loads.empty()) {
        PendingLoad& p = s.loads.front();
        if (p.unload) {
            PendingLoad done = p;
            // The entry is copied and popped before any work, because p dies with the pop and
            // callbacks may queue further requests.
            s.loads.pop_front();
            UnloadRecord(done.unloadHandle);
            FinishOp(done.op);
            continue;
        }
        if (!p.async) {
            PendingLoad done = p;
            s.loads.pop_front();
            Activate(done);
            continue;
        }
        // A prepareFrames of 0 or less still costs one preparing call before activation.
        const int frames = std::max(1, SceneDefs()[static_cast<size_t>(p.defIndex)].prepareFrames);
        if (p.framesPrepared < frames) {
            ++p.framesPrepared;
            p.op->progress = 0.9f * static_cast<float>(p.framesPrepared) / static_cast<float>(frames);
            return;  // one step of preparation per frame
        }
        p.op->progress = 0.9f;
        if (!p.op->allowSceneActivation) return;  // held: later loads wait behind it
        PendingLoad done = p;
        s.loads.pop_front();
        Activate(done);
        return;  // one activation per frame
    }
}

}  // namespace engine_detail

int SceneManager::RegisterScene(const std::string& name, Builder builder, int buildIndex, const std::string& path,
                                int prepareFrames) {
    auto& defs = SceneDefs();
    int existing = -1;
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name == name) existing = static_cast<int>(i);
    if (buildIndex >= 0) {
        // An explicit index belongs to this scene; a scene that held it moves to the next free one.
        for (size_t i = 0; i < defs.size(); ++i)
            if (static_cast<int>(i) != existing && defs[i].buildIndex == buildIndex) {
                // The displaced scene goes past the highest index in use: with 0, 1 and 2 taken,
                // registering a new scene at 1 moves the old holder to 3.
                int next = 0;
                for (auto& d : defs) next = std::max(next, d.buildIndex + 1);
                defs[i].buildIndex = std::max(next, buildIndex + 1);
            }
    }
    // Without an explicit index a known name keeps its own, and a new one gets the highest plus
    // one. Gaps are not filled: 0 and 5 give 6.
    if (buildIndex < 0) {
        if (existing >= 0) {
            buildIndex = defs[static_cast<size_t>(existing)].buildIndex;
        } else {
            buildIndex = 0;
            for (auto& d : defs) buildIndex = std::max(buildIndex, d.buildIndex + 1);
        }
    }
    SceneDef def{name, path.empty() ? name : path, buildIndex, std::move(builder), prepareFrames};
    // Replacing in place keeps the position, so a load already queued by defIndex runs the new
    // builder.
    if (existing >= 0)
        defs[static_cast<size_t>(existing)] = std::move(def);
    else
        defs.push_back(std::move(def));
    return buildIndex;
}

bool SceneManager::IsRegistered(const std::string& name) { return FindDef(name) >= 0; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(SceneDefs().size()); }
std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    int d = FindDefByIndex(buildIndex);
    return d < 0 ? std::string() : SceneDefs()[static_cast<size_t>(d)].name;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    int d = FindDef(name);
    if (d < 0) return NotFound(name);
    Queue(d, mode, false);
}
void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    int d = FindDefByIndex(buildIndex);
    if (d < 0) return NotFound("#" + std::to_string(buildIndex));
    Queue(d, mode, false);
}
AsyncOperation SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    int d = FindDef(name);
    if (d < 0) {
        NotFound(name);
        return AsyncOperation(nullptr);
    }
    return Queue(d, mode, true);
}
AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    int d = FindDefByIndex(buildIndex);
    if (d < 0) {
        NotFound("#" + std::to_string(buildIndex));
        return AsyncOperation(nullptr);
    }
    return Queue(d, mode, true);
}
AsyncOperation SceneManager::UnloadSceneAsync(const std::string& name) {
    return UnloadSceneAsync(GetSceneByName(name));
}
// Handle 0 needs its own test because the persistent scene can have a valid record. The unload
// waits behind earlier requests, including a held async load. If the same scene is queued twice,
// the second request finds no record and still completes.
AsyncOperation SceneManager::UnloadSceneAsync(Scene scene) {
    if (!scene.IsValid() || scene.handle == 0) {
        Debug::LogError("Scene to unload is invalid");
        return AsyncOperation(nullptr);
    }
    PendingLoad p;
    p.unload = true;
    p.unloadHandle = scene.handle;
    p.op = std::make_shared<AsyncOperationState>();
    S().loads.push_back(p);
    return AsyncOperation(p.op);
}

Scene SceneManager::GetActiveScene() { return Scene{S().activeScene}; }
// Returns true without raising the event when the scene is already active.
bool SceneManager::SetActiveScene(Scene scene) {
    auto* r = FindScene(scene.handle);
    if (!r || !r->loaded || scene.handle == 0) return false;
    Scene prev{S().activeScene};
    S().activeScene = scene.handle;
    if (prev != scene) S().activeSceneChanged.Invoke(prev, scene);
    return true;
}
// Records are in load order, so if a scene was loaded additively twice the older copy is returned.
Scene SceneManager::GetSceneByName(const std::string& name) {
    for (auto& r : S().scenes)
        if (r.handle != 0 && (r.name == name || r.path == name)) return Scene{r.handle};
    return Scene{};
}
Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (auto& r : S().scenes)
        if (r.handle != 0 && r.buildIndex == buildIndex) return Scene{r.handle};
    return Scene{};
}
// Positions skip the persistent scene: with handles 0, 4 and 7, index 1 gives 7. An index out of
// range gives an invalid Scene.
Scene SceneManager::GetSceneAt(int index) {
    int i = 0;
    for (auto& r : S().scenes) {
        if (r.handle == 0) continue;
        if (i++ == index) return Scene{r.handle};
    }
    return Scene{};
}
int SceneManager::sceneCount() {
    int n = 0;
    for (auto& r : S().scenes)
        if (r.handle != 0) ++n;
    return n;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return S().sceneLoaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return S().sceneUnloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return S().activeSceneChanged; }

// --- Scene handle ---

bool Scene::IsValid() const { return FindScene(handle) != nullptr; }
// The reference points into the scene's record; copy the string if it must outlast a load or
// unload.
const std::string& Scene::name() const {
    auto* r = FindScene(handle);
    return r ? r->name : kEmpty;
}
const std::string& Scene::path() const {
    auto* r = FindScene(handle);
    return r ? r->path : kEmpty;
}
int Scene::buildIndex() const {
    auto* r = FindScene(handle);
    return r ? r->buildIndex : -1;
}
bool Scene::isLoaded() const {
    auto* r = FindScene(handle);
    return r && r->loaded;
}
// Scans the engine's whole object list, so the cost follows the total number of objects, not the
// size of this scene.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : S().objects)
        if (o && Object::IsAlive(o.get()) && !o->IsDestroyPending() && !o->transform()->parent() &&
            EngineAccess::sceneHandle(o.get()) == handle)
            out.push_back(o.get());
    return out;
}
int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }
