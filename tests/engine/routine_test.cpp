// Routines resume where the frame says; timers by name fire at their times; owners stop what they own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Time.h"
#include "support/EngineFixture.h"

namespace {

// Runs coroutines on the engine's frame loop and checks the frame in which they resume. The free
// coroutines write marks through a pointer into a Trace on the test's stack, a Host component owns
// them, and Step advances the frames between start and check. A Trace therefore has to live as
// long as its routine can still be resumed. The later tests drive Host's named timers the same
// way, counting calls instead of marks.
struct Trace {
    std::vector<int> frames;  // frame counts at which the routine passed a mark
    std::vector<float> times;
    bool done = false;
};

// Suspends before it records, so n waits leave n marks and the first falls in the frame after the
// start. With n = 0 it would finish without suspending.
Routine WaitFrames(Trace* t, int n) {
    for (int i = 0; i < n; ++i) {
        co_await NextFrame{};
        t->frames.push_back(Time::frameCount());
    }
    t->done = true;
}

Routine WaitScaled(Trace* t, float s) {
    co_await WaitForSeconds(s);
    t->times.push_back(Time::time());
    t->frames.push_back(Time::frameCount());
    t->done = true;
}

Routine WaitReal(Trace* t, float s) {
    co_await WaitForSecondsRealtime(s);
    t->frames.push_back(Time::frameCount());
    t->done = true;
}

// Takes the flag by pointer so that the predicate reads its present value at each check. One
// predicate serves both waits: the first ends when it turns true, the second when it turns false.
Routine WaitCondition(Trace* t, bool* flag) {
    auto isSet = [flag] { return *flag; };  // named first: see Routine.h on lambdas in co_await
    co_await WaitUntil(isSet);
    t->frames.push_back(Time::frameCount());
    co_await WaitWhile(isSet);
    t->frames.push_back(Time::frameCount());
    t->done = true;
}

// A predicate that owns shared state must survive the wait and be released exactly once.
Routine WaitShared(std::shared_ptr<int> value, Trace* t) {
    // The lambda holds its own copy of the pointer, next to the parameter, and both live in the
    // coroutine frame until that frame is destroyed.
    auto positive = [value] { return *value > 0; };
    co_await WaitUntil(positive);
    t->frames.push_back(*value);
    t->done = true;
}

// The -1 is written before the first wait, which shows whether the body ran inside the caller's
// co_await or a frame later.
Routine Inner(Trace* t) {
    t->frames.push_back(-1);
    co_await NextFrame{};
    t->frames.push_back(Time::frameCount());
}

// Multiplying by 100 keeps this mark apart from Inner's: in frame 1 Inner writes 1 and this writes
// 100.
Routine Outer(Trace* t) {
    co_await Inner(t);
    t->frames.push_back(Time::frameCount() * 100);  // same frame the inner one ended
    t->done = true;
}

// Waits a frame before returning, so the result has to pass through a real suspension.
Task<int> Compute(int x) {
    co_await NextFrame{};
    co_return x * 2;
}

// Awaits a coroutine's result first, then one that the test supplies by hand. The string is stored
// as its length, since marks are ints.
Routine AwaitTask(Trace* t, TaskCompletionSource<std::string>* source) {
    int v = co_await Compute(21);
    t->frames.push_back(v);
    std::string s = co_await source->GetTask();
    t->frames.push_back(static_cast<int>(s.size()));
    t->done = true;
}

Routine EndOfFrame(std::vector<std::string>* order) {
    co_await WaitForEndOfFrame{};
    order->push_back("end-of-frame");
}

Routine Throws(Trace* t) {
    co_await NextFrame{};
    t->frames.push_back(1);
    throw std::runtime_error("routine failed");
}

// Awake registers the names because Invoke looks its method up by string. The order pointer stays
// null unless a test wants LateUpdate logged.
struct Host : Behaviour {
    std::vector<std::string>* order = nullptr;
    int fired = 0;
    int repeated = 0;
    void Awake() override {
        RegisterInvokable("Fire", [this] { ++fired; });
        RegisterInvokable("Tick", [this] { ++repeated; });
    }
    void LateUpdate() override {
        if (order) order->push_back("late-update");
    }
};

class RoutineTest : public EngineFixture {
protected:
    Host* MakeHost() { return GameObject::Create("Host")->AddComponent<Host>(); }
};

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    Trace t;
    auto* h = MakeHost();
    // Started while the frame count is 0, so three waits end in frames 1, 2 and 3.
    h->StartCoroutine(WaitFrames(&t, 3));
    EXPECT_TRUE(t.frames.empty());  // ran at once up to its first wait
    Step(3);
    EXPECT_EQ(t.frames, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(t.done);
}

TEST_F(RoutineTest, WaitForSecondsFollowsTimeScale) {
    struct Case {
        float scale;
        float wait;
        int expectedFrame;  // frames of 1/60 s
    };
    // 1 s at scale 1 = 60 frames; at 0.2 the same scaled second takes 300 frames.
    for (Case c : {Case{1.0f, 1.0f, 60}, Case{0.2f, 1.0f, 300}, Case{1.0f, 0.0f, 1}}) {
        // A fresh engine sets the frame count and clock back, so each case can count its expected
        // frame from zero.
        Engine::Init(MakeConfig());
        Time::SetTimeScale(c.scale);
        Trace t;
        MakeHost()->StartCoroutine(WaitScaled(&t, c.wait));
        // 400 frames cover the longest case, 300; a zero wait still costs one frame.
        Step(400);
        ASSERT_TRUE(t.done) << "scale " << c.scale;
        EXPECT_EQ(t.frames[0], c.expectedFrame) << "scale " << c.scale;
    }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealtimeOnes) {
    Time::SetTimeScale(0.0f);
    Trace scaled, real, frames;
    auto* h = MakeHost();
    h->StartCoroutine(WaitScaled(&scaled, 0.5f));
    h->StartCoroutine(WaitReal(&real, 0.5f));
    h->StartCoroutine(WaitFrames(&frames, 2));
    // 120 frames are two real seconds: the realtime wait ends at frame 30, while the scaled one
    // has gathered no time at all.
    Step(120);
    EXPECT_FALSE(scaled.done);
    ASSERT_TRUE(real.done);
    EXPECT_EQ(real.frames[0], 30);
    EXPECT_TRUE(frames.done);
    Time::SetTimeScale(1.0f);
    // 0.5 s at scale 1 is exactly 30 frames, so the wait still needed its full length after the
    // freeze.
    Step(30);
    EXPECT_TRUE(scaled.done);
}

TEST_F(RoutineTest, ConditionsAreCheckedEachFrame) {
    Trace t;
    bool flag = false;
    MakeHost()->StartCoroutine(WaitCondition(&t, &flag));
    Step(5);
    EXPECT_TRUE(t.frames.empty());
    // Set between frames 5 and 6, so the check in frame 6 is the first to see it. The second wait
    // then holds through 7 and 8 and ends in 9.
    flag = true;
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{6}));
    Step(2);
    flag = false;
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{6, 9}));
}

TEST_F(RoutineTest, PredicateCapturesAreReleasedOnceWhenTheWaitEnds) {
    Trace t;
    auto value = std::make_shared<int>(0);
    MakeHost()->StartCoroutine(WaitShared(value, &t));
    Step(2);
    *value = 3;
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{3}));
    EXPECT_TRUE(t.done);
    EXPECT_EQ(value.use_count(), 1);  // the finished routine holds no copy
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndTheCallerContinuesTheSameFrame) {
    Trace t;
    MakeHost()->StartCoroutine(Outer(&t));
    EXPECT_EQ(t.frames, (std::vector<int>{-1}));
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{-1, 1, 100}));
    EXPECT_TRUE(t.done);
}

TEST_F(RoutineTest, TasksAndCompletionSourcesHandBackTheirResults) {
    Trace t;
    TaskCompletionSource<std::string> source;
    MakeHost()->StartCoroutine(AwaitTask(&t, &source));
    // Compute resumes in this frame and its caller goes straight on with 21 * 2 = 42, then
    // suspends on the source.
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{42}));
    Step(3);
    EXPECT_FALSE(t.done);
    source.SetResult("hello");
    Step();
    EXPECT_EQ(t.frames, (std::vector<int>{42, 5}));
    EXPECT_TRUE(t.done);
}

TEST_F(RoutineTest, AsyncOperationIsAwaitedUntilDone) {
    SceneManager::RegisterScene("RoutineScene", [](Scene) { GameObject::Create("InScene"); });
    struct Loader : Behaviour {
        bool loaded = false;
        // The component comes in as a parameter, which the coroutine frame copies, so the body can
        // reach it after the wait.
        static Routine Load(Loader* self) {
            co_await SceneManager::LoadSceneAsync("RoutineScene", LoadSceneMode::Additive);
            // Looked up after the await, so it is true only if the scene's objects exist by the
            // time the operation counts as done.
            self->loaded = GameObject::Find("InScene") != nullptr;
        }
    };
    auto* l = GameObject::Create("L")->AddComponent<Loader>();
    l->StartCoroutine(Loader::Load(l));
    Step(10);
    EXPECT_TRUE(l->loaded);
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdateOfTheSameFrame) {
    std::vector<std::string> order;
    auto* h = MakeHost();
    h->order = &order;
    // This frame logs a late-update of its own; clearing it leaves just the entries of the frame
    // under test.
    Step();
    order.clear();
    h->StartCoroutine(EndOfFrame(&order));
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"late-update", "end-of-frame"}));
}

TEST_F(RoutineTest, DeactivationAndDestroyStopAnOwnersRoutines) {
    Trace a, b;
    auto* h1 = MakeHost();
    auto* h2 = MakeHost();
    h1->StartCoroutine(WaitFrames(&a, 10));
    h2->StartCoroutine(WaitFrames(&b, 10));
    Step(2);
    // Deactivation stops the routine at once, at two marks, while Destroy waits for the end of the
    // frame and lets the other reach a third.
    h1->gameObject()->SetActive(false);
    Object::Destroy(h2->gameObject());
    Step(20);
    EXPECT_EQ(a.frames.size(), 2u);
    EXPECT_EQ(b.frames.size(), 3u);  // frame 3 ran before the end-of-frame destroy
    EXPECT_FALSE(a.done);
    EXPECT_FALSE(b.done);
    h1->gameObject()->SetActive(true);
    Step(5);
    EXPECT_EQ(a.frames.size(), 2u);  // stopped for good, as a deactivated routine is
}

TEST_F(RoutineTest, StopCoroutineAndStartingOnAnInactiveObject) {
    Trace t;
    auto* h = MakeHost();
    Coroutine c = h->StartCoroutine(WaitFrames(&t, 5));
    Step();
    h->StopCoroutine(c);
    Step(5);
    EXPECT_EQ(t.frames.size(), 1u);
    h->gameObject()->SetActive(false);
    Trace t2;
    // The returned handle tests false, and the refusal is logged with the object's name.
    EXPECT_FALSE(h->StartCoroutine(WaitFrames(&t2, 1)));
    EXPECT_TRUE(Logged("Coroutine couldn't be started because the game object 'Host' is inactive!"));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    Trace t;
    MakeHost()->StartCoroutine(Throws(&t));
    // Two frames more than the throw needs, which shows the routine is not resumed and the
    // exception does not escape from Step.
    Step(3);
    EXPECT_EQ(t.frames, (std::vector<int>{1}));
    EXPECT_TRUE(Logged("Exception in routine: routine failed"));
}

TEST_F(RoutineTest, InvokeFiresAfterItsDelayAndRepeatsAtItsRate) {
    auto* h = MakeHost();
    h->Invoke("Fire", 0.5f);
    h->InvokeRepeating("Tick", 0.25f, 0.5f);
    EXPECT_TRUE(h->IsInvoking("Fire"));
    Step(29);  // 0.483 s
    EXPECT_EQ(h->fired, 0);
    EXPECT_EQ(h->repeated, 1);  // at 0.25
    Step();                     // 0.5 s
    EXPECT_EQ(h->fired, 1);
    EXPECT_FALSE(h->IsInvoking("Fire"));
    // One tick came at 0.25 and three more follow, which makes 4; the next would be due at 2.25.
    Step(90);  // to 2.0 s: 0.75, 1.25, 1.75
    EXPECT_EQ(h->repeated, 4);
    h->CancelInvoke("Tick");
    StepSeconds(2.0f);
    EXPECT_EQ(h->repeated, 4);
    // An unregistered name is reported by the call itself, with no frame in between.
    h->Invoke("Nope", 0.1f);
    EXPECT_TRUE(Logged("Trying to Invoke method: Host.Nope couldn't be called."));
}

TEST_F(RoutineTest, TimersStopWithTheirObjectAndWaitWhileTimeIsFrozen) {
    auto* h = MakeHost();
    h->InvokeRepeating("Tick", 0.1f, 0.1f);
    Time::SetTimeScale(0.0f);
    StepSeconds(1.0f);
    EXPECT_EQ(h->repeated, 0);
    Time::SetTimeScale(1.0f);
    // The frozen second counted for nothing, so 0.25 s holds the ticks at 0.1 and 0.2.
    StepSeconds(0.25f);
    EXPECT_EQ(h->repeated, 2);
    // The Ref can still be asked after the destroy, when the raw pointer must no longer be used.
    Ref<Host> ref(h);
    Object::Destroy(h->gameObject());
    StepSeconds(1.0f);
    EXPECT_FALSE(ref);
}

}  // namespace
