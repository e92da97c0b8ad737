// The object model and the frame: hook order, activation, deferred destroy and weak handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/Prefab.h"
#include "engine/object/Ref.h"
#include "engine/object/Time.h"
#include "support/EngineFixture.h"

namespace {

// Shared by the Recorder instances of a test, so one vector holds the order of hooks across
// objects. It outlives each fixture object, which is why SetUp empties it.
std::vector<std::string> g_calls;

// Appends id and hook name for each hook the engine calls. Comparing the whole vector checks the
// order and also proves that no other hook ran.
class Recorder : public Behaviour {
public:
    std::string id = "R";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// Only Update: the engine must stop calling the hooks it does not override.
class Plain : public Behaviour {};

class LifecycleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, AddComponentRunsAwakeAndOnEnableAtOnceStartBeforeFirstUpdate) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    g_calls.clear();
    // First frame at 1/60 s: no fixed step yet (0.02 s), then Start, Update, LateUpdate.
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Start", "R.Update", "R.LateUpdate"}));
    g_calls.clear();
    Step();  // 2/60 s = 0.0333: one fixed step is due before Update
    // The first frame left 0.0167 s in the accumulator, below one step of 0.02 s; the second
    // brings it to 0.0333 s. Start is absent because it runs once per behaviour.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.FixedUpdate", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    Step(60);  // one second of frames
    // One second holds 1 / 0.02 = 50 fixed steps. The comparison is exact, so rounding in the
    // accumulator may neither lose a step nor add one.
    int fixed = 0;
    for (auto& c : g_calls) fixed += c == "R.FixedUpdate";
    EXPECT_EQ(fixed, 50);
    EXPECT_NEAR(Time::time(), 1.0f, 1e-4f);
    EXPECT_EQ(Time::frameCount(), 60);
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    auto* go = GameObject::Create("A");
    // Deactivated before the component is added, so AddComponent itself must hold back Awake and
    // OnEnable, and the frame that follows must not run them either.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    Step();
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    g_calls.clear();
    // Disabled before any frame could run Start, so Start is still owed when the behaviour is
    // enabled again below.
    r->SetEnabled(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnDisable"}));
    g_calls.clear();
    Step();  // a disabled behaviour neither starts nor updates
    EXPECT_TRUE(g_calls.empty());
    r->SetEnabled(true);
    Step();
    // OnEnable comes straight from SetEnabled, the rest from the frame. This third frame ends at
    // 0.05 s and so passes the fixed step at 0.04 s, yet no FixedUpdate is expected: a behaviour
    // gets none before its Start.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    g_calls.clear();
    parent->SetActive(false);
    // activeSelf is the child's own flag and survives the parent's change; activeInHierarchy also
    // needs every ancestor to be active.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(r->isActiveAndEnabled());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.OnDisable"}));
    // Find walks the path by name and passes over inactive objects, so the same path works again
    // once the parent is active.
    EXPECT_EQ(GameObject::Find("P/C"), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(GameObject::Find("P/C"), child);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Ref<GameObject> parentRef(parent);
    // One frame up front gets Start out of the way, so the list checked after the destroy holds
    // only the hooks of the last frame.
    Step();
    g_calls.clear();
    Object::Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the frame ends
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(parentRef);
    EXPECT_TRUE(ref == nullptr);
    // Update and LateUpdate of the frame still ran, then OnDisable and OnDestroy.
    std::erase(g_calls, "R.FixedUpdate");
    // The second frame also owes a fixed step, which is erased first because only the order of the
    // teardown matters here. Only the parent was destroyed, so the child's hooks and the count of
    // zero show that its children go with it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
    EXPECT_EQ(Engine::LiveGameObjectCount(), 0);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Object::Destroy(r);
    Step();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Object::IsAlive(go));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledSeconds) {
    auto* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    // The two waits end at 0.45 s and 0.55 s, either side of the 0.5 s delay, so the length of a
    // single frame does not decide the result.
    Object::Destroy(go, 0.5f);
    StepSeconds(0.45f);
    EXPECT_TRUE(ref);
    StepSeconds(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, UnusedHooksAreSkippedAndFindObjectOfTypeSeesLiveObjects) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Plain>();
    Step(3);
    EXPECT_EQ(FindObjectOfType<Plain>(), p);
    go->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Plain>(), nullptr);
    // The argument true includes inactive objects; by default they are left out.
    EXPECT_EQ(FindObjectOfType<Plain>(true), p);
}

TEST_F(LifecycleTest, PrefabBuildDefersAwakeUntilTheHierarchyIsComplete) {
    struct Probe : Behaviour {
        // Tells three outcomes apart: -1 means Awake never ran, 0 that it ran inside AddComponent,
        // 7 that it ran after the builder had set the field.
        int seenValue = -1;
        int value = 0;
        void Awake() override { seenValue = value; }
    };
    Prefab* prefab = Prefab::Register("Test/Probe", [] {
        auto* root = GameObject::Create("Probe");
        auto* p = root->AddComponent<Probe>();
        p->value = 7;  // a builder sets fields after AddComponent, as data would
        GameObject::Create("Child", root->transform());
        return root;
    });
    GameObject* a = Instantiate(prefab, Vector3(1, 2, 3), Quaternion::identity);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetComponent<Probe>()->seenValue, 7);
    EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 3));
    EXPECT_NE(a->transform()->Find("Child"), nullptr);
    GameObject* b = Instantiate(Prefab::Find("Test/Probe"));
    EXPECT_NE(a, b);  // a fresh hierarchy every time
    // An unknown name must not throw: the result is null and the message is logged.
    EXPECT_EQ(Instantiate(Prefab::Find("Test/Missing")), nullptr);
    EXPECT_TRUE(Logged("The Object you want to instantiate is null."));
}

TEST_F(LifecycleTest, ExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject::Create("T")->AddComponent<Thrower>();
    // Created after the thrower, so its Update shows that the exception ended one behaviour's call
    // and not the whole pass.
    GameObject::Create("A")->AddComponent<Recorder>();
    Step();
    EXPECT_TRUE(Logged("Exception in Update: boom"));
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "R.Update"), g_calls.end());
}

TEST_F(LifecycleTest, AnyThrowFromAFrameHookIsLoggedAndTheFrameGoesOn) {
    enum class Hook { FixedUpdate, Update, LateUpdate };
    struct Thrower : Behaviour {
        Hook hook = Hook::Update;
        bool throwsInt = true;
        // Throws an int or a std::string. Neither derives from std::exception, so there is no
        // what() text and the log can only name the hook.
        void Throw(Hook h) {
            if (h != hook) return;
            if (throwsInt) throw 7;
            throw std::string("seven");
        }
        void FixedUpdate() override { Throw(Hook::FixedUpdate); }
        void Update() override { Throw(Hook::Update); }
        void LateUpdate() override { Throw(Hook::LateUpdate); }
    };
    struct Case {
        Hook hook;
        const char* name;
        // Three frames reach 0.05 s, which covers the fixed steps at 0.02 s and 0.04 s.
        int calls;  // in three frames of 1/60 s: two fixed steps are due
    };
    for (const Case c : {Case{Hook::FixedUpdate, "FixedUpdate", 2}, Case{Hook::Update, "Update", 3},
                         Case{Hook::LateUpdate, "LateUpdate", 3}}) {
        for (const bool throwsInt : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (throwsInt ? " int" : " std::string"));
            // A restart for each combination puts the clock and frame count back to zero and
            // removes the previous thrower, which would otherwise add its own log lines.
            Engine::Shutdown();
            Engine::Init(MakeConfig());
            log->Clear();
            g_calls.clear();
            auto* thrower = GameObject::Create("T")->AddComponent<Thrower>();
            // Setting the fields after AddComponent is early enough, as they are read only in the
            // frame hooks.
            thrower->hook = c.hook;
            thrower->throwsInt = throwsInt;
            GameObject::Create("A")->AddComponent<Recorder>();
            ASSERT_NO_THROW(Step(3));
            EXPECT_EQ(Time::frameCount(), 3);
            // Every call threw and was logged once; the behaviour after it still ran each time.
            const std::string line = std::string("Unknown exception in ") + c.name;
            EXPECT_EQ(LoggedCount(line), c.calls) << LogText();
            // Counting all entries as well catches an extra message with a different text.
            EXPECT_EQ(log->Entries().size(), static_cast<size_t>(c.calls)) << LogText();
            for (const LogEntry& e : log->Entries()) {
                EXPECT_EQ(e.level, LogLevel::Error);
                EXPECT_EQ(e.context, "T");
            }
            EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::string("R.") + c.name), c.calls);
        }
    }
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPoseWhenAskedTo) {
    auto* parent = GameObject::Create("P");
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    auto* child = GameObject::Create("C");
    child->transform()->SetPosition(Vector3(10, 0, 5));
    child->transform()->SetParent(parent->transform(), true);
    EXPECT_EQ(child->transform()->position(), Vector3(10, 0, 5));
    // Parent faces +x, so the child 5 ahead in world z is 5 to its left.
    EXPECT_EQ(child->transform()->localPosition(), Vector3(-5, 0, 0));
    auto* other = GameObject::Create("O");
    // With false the local pose is kept instead, here the default one, so the object jumps to the
    // parent's position.
    other->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(other->transform()->position(), Vector3(10, 0, 0));
    other->transform()->SetAsFirstSibling();
    EXPECT_EQ(other->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(child->transform()->GetSiblingIndex(), 1);
}

}  // namespace
