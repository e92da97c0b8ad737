#pragma once
// Scenes are builders registered by name with a build index. Loading a scene runs its builder, which
// creates the scene's objects; their Awake/OnEnable run when the builder returns.
//
// LoadScene is carried out at the scene stage of the current frame (never in the middle of an Update).
// LoadSceneAsync prepares over several frames with progress rising to 0.9, waits there while
// allowSceneActivation is false, then activates: single mode first destroys every object that is not in
// the persistent scene, then the builder runs, sceneLoaded is raised and the operation is done.
#include <functional>
#include <string>

#include "engine/object/AsyncOperation.h"
#include "engine/object/Event.h"
#include "engine/object/Scene.h"

class SceneManager {
public:
    using Builder = std::function<void(Scene)>;

    // Registers a scene. A negative build index takes the next free one. Re-registering a name replaces
    // its builder. `prepareFrames` is how many frames the async form spends before it can activate.
    static int RegisterScene(const std::string& name, Builder builder, int buildIndex = -1,
                             const std::string& path = "", int prepareFrames = 3);
    static bool IsRegistered(const std::string& name);
    static int sceneCountInBuildSettings();
    static std::string GetSceneNameByBuildIndex(int buildIndex);

    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // An unknown scene logs an error and returns an invalid operation (IsValid() false).
    static AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation UnloadSceneAsync(const std::string& name);
    static AsyncOperation UnloadSceneAsync(Scene scene);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Scene GetSceneAt(int index);
    static int sceneCount();  // loaded scenes, not counting the persistent one

    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    static Event<Scene, Scene>& activeSceneChanged();
};
