// Scene registry, single and additive loads, held async activation and the persistent scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/SceneManager.h"
#include "support/EngineFixture.h"

namespace {

// Checks when scenes are built, replaced and removed, using small scenes whose builders each
// create one object with a Marker. Markers and a sceneLoaded listener append to the same event
// list, so a test can compare the order of Awake, the load notice and Start. SetUp registers the
// scenes before a test starts the engine with one of them. Loads are requests that a later Step
// carries out, so the checks come after stepping.
struct Marker : Behaviour {
    // Static because the scene builders create Markers without access to the fixture. Null turns
    // logging off.
    static inline std::vector<std::string>* log = nullptr;
    void Awake() override {
        if (log) log->push_back("Awake " + name());
    }
    void Start() override {
        if (log) log->push_back("Start " + name());
    }
};

class SceneTest : public EngineFixture {
protected:
    // The base set-up has to come first, since the registrations and the listener need a running
    // engine.
    void SetUp() override {
        EngineFixture::SetUp();
        events.clear();
        Marker::log = &events;
        SceneManager::RegisterScene(
            "Boot", [](Scene) { GameObject::Create("BootObj")->AddComponent<Marker>(); }, 0);
        SceneManager::RegisterScene(
            "Menu", [](Scene) { GameObject::Create("MenuObj")->AddComponent<Marker>(); }, 1);
        SceneManager::RegisterScene(
            "Extra", [](Scene) { GameObject::Create("ExtraObj")->AddComponent<Marker>(); }, 3, "", 4);
        SceneManager::sceneLoaded().AddListener([this](Scene s, LoadSceneMode m) {
            events.push_back("loaded " + s.name() + (m == LoadSceneMode::Single ? " single" : " additive"));
        });
    }
    // The static pointer is cleared because it points into this fixture, and the next test runs on
    // a new one.
    void TearDown() override {
        Marker::log = nullptr;
        EngineFixture::TearDown();
    }
    std::vector<std::string> events;
};

TEST_F(SceneTest, StartLoadsBuildIndexZeroAndSingleLoadReplacesScenes) {
    // Without a name the engine starts with build index 0, which is Boot.
    Engine::StartWith();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    Ref<GameObject> boot(GameObject::Find("BootObj"));
    ASSERT_TRUE(boot);
    SceneManager::LoadScene("Menu");
    EXPECT_TRUE(boot);  // carried out at the scene stage of the frame
    Step();
    EXPECT_FALSE(boot);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    // MenuObj was created in the previous frame; its Start comes in this one.
    Step();
    // Awake before the notice, Start after it.
    EXPECT_EQ(events, (std::vector<std::string>{"Awake BootObj", "loaded Boot single", "Start BootObj", "Awake MenuObj",
                                                "loaded Menu single", "Start MenuObj"}));
}

TEST_F(SceneTest, AsyncProgressStaysAtOrBelowNinetyUntilActivationIsAllowed) {
    Engine::StartWith("Menu");
    AsyncOperation op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    // Held before the first Step, so the load cannot activate on its own.
    op.SetAllowSceneActivation(false);
    std::vector<float> seen;
    for (int i = 0; i < 20; ++i) {
        Step();
        seen.push_back(op.progress());
        EXPECT_LE(op.progress(), 0.9f);
        EXPECT_FALSE(op.isDone());
    }
    EXPECT_LT(seen.front(), 0.9f);  // it rose over several frames
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    // The builder has not run while activation is held, so at 0.9 none of the scene's objects
    // exist.
    EXPECT_EQ(GameObject::Find("ExtraObj"), nullptr);
    op.SetAllowSceneActivation(true);
    // One frame is enough to build the scene, send the notice and report 1.0; Start follows a
    // frame later.
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 1.0f);
    EXPECT_NE(GameObject::Find("ExtraObj"), nullptr);
    EXPECT_NE(GameObject::Find("MenuObj"), nullptr);  // additive keeps the others
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(events.back(), "loaded Extra additive");
    Step();
    EXPECT_EQ(events.back(), "Start ExtraObj");
}

TEST_F(SceneTest, PersistentObjectsSurviveSingleLoadsAndUnknownScenesAreRefused) {
    Engine::StartWith("Boot");
    auto* keep = GameObject::Create("Keeper");
    GameObject::Create("Child", keep->transform());
    // Marking the root takes its child along, which the lookup of Keeper/Child after the load
    // confirms.
    Object::DontDestroyOnLoad(keep);
    EXPECT_EQ(keep->scene().name(), "DontDestroyOnLoad");
    SceneManager::LoadScene("Menu");
    Step();
    EXPECT_NE(GameObject::Find("Keeper/Child"), nullptr);
    // Boot's Marker went with its scene and Keeper has none, so the search can find just Menu's.
    EXPECT_EQ(FindObjectOfType<Marker>()->name(), "MenuObj");
    // An unknown name gives an invalid operation and a log line at once, without a Step.
    AsyncOperation bad = SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_FALSE(bad.IsValid());
    EXPECT_TRUE(
        Logged("Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or "
               "the AssetBundle has not been loaded."));
}

TEST_F(SceneTest, UnloadRemovesAnAdditiveScenesObjects) {
    Engine::StartWith("Menu");
    SceneManager::LoadScene("Extra", LoadSceneMode::Additive);
    Step();
    ASSERT_NE(GameObject::Find("ExtraObj"), nullptr);
    AsyncOperation op = SceneManager::UnloadSceneAsync("Extra");
    Step();
    EXPECT_TRUE(op.isDone());
    EXPECT_EQ(GameObject::Find("ExtraObj"), nullptr);
    // Looking up an unloaded scene gives an invalid Scene, although its name is still registered.
    EXPECT_FALSE(SceneManager::GetSceneByName("Extra").IsValid());
}

}  // namespace
