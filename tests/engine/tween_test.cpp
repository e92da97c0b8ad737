// Tweens: eases and curves, timing, loops, sequences, kills, targets, time scale and re-entrant callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TweenShortcuts.h"
#include "support/EngineFixture.h"

namespace {

// ---- eases and curves ------------------------------------------------------------------------------

TEST(EaseTest, EveryEaseIsExactlyZeroAndOneAtItsEnds) {
    // The cast needs the enumerators to run without gaps from 0 to kEaseCount - 1.
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        // Compared exactly, not with a tolerance, because a tween has to land on its end value.
        // Input outside 0..1 is clamped: -0.5 gives 0 and 2 gives 1.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
        Ease parsed = Ease::Linear;
        EXPECT_TRUE(TryParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    // A failed parse must leave the output alone, so it starts as something other than the
    // default.
    Ease untouched = Ease::OutBack;
    EXPECT_FALSE(TryParseEase("Wobble", untouched));
    EXPECT_EQ(untouched, Ease::OutBack);
}

TEST(EaseTest, InOutEasesPassHalfwayAtHalfTime) {
    // Linear is in the list because it passes through one half as well.
    const Ease inOut[] = {Ease::InOutSine,    Ease::InOutQuad,   Ease::InOutCubic, Ease::InOutQuart,
                          Ease::InOutQuint,   Ease::InOutExpo,   Ease::InOutCirc,  Ease::InOutBack,
                          Ease::InOutElastic, Ease::InOutBounce, Ease::Linear};
    for (Ease e : inOut) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-6f);
    }
}

TEST(EaseTest, ShapesMatchTheirFormulas) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Most expected values follow from the power in the name: OutQuint at 0.5 is 1 - 0.5^5 =
    // 0.96875, and InExpo at 0.5 is 2^-5 = 0.03125. InOutQuint at 0.25 is 16 * 0.25^5. An In ease
    // mirrors its Out ease, so InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::InSine, 0.5f, 1.0f - std::cos(3.14159265f / 4.0f)},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4.0f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.25f, 16.0f * 0.0009765625f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        // Back overshoot 1.70158: dips below 0 going in, above 1 coming out.
        {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
        {Ease::OutBack, 0.5f, 1.0f - (2.70158f * 0.125f - 1.70158f * 0.25f)},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(AnimationCurveTest, FactoriesAndHermiteSegments) {
    const AnimationCurve line = AnimationCurve::Linear(0.0f, 2.0f, 2.0f, 6.0f);
    // From 2 to 6 over two seconds is a slope of 2, so 0.5 gives 2 + 1 = 3 and 1.5 gives 2 + 3 =
    // 5.
    EXPECT_NEAR(line.Evaluate(0.5f), 3.0f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(1.5f), 5.0f, 1e-5f);
    // Clamped outside the keys.
    EXPECT_EQ(line.Evaluate(-1.0f), 2.0f);
    EXPECT_EQ(line.Evaluate(9.0f), 6.0f);

    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep: 3t^2 - 2t^3

    EXPECT_EQ(AnimationCurve::Constant(0.0f, 1.0f, 0.7f).Evaluate(0.3f), 0.7f);

    // Tangents are slopes: out 4 at the first key bulges the curve above the straight line.
    const AnimationCurve steep({Keyframe(0.0f, 0.0f, 0.0f, 4.0f), Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
    // Halfway through a Hermite segment of length 1 the two values weigh one half each and the
    // first tangent one eighth: 0.5 + 0.125 * 4 = 1.
    EXPECT_NEAR(steep.Evaluate(0.5f), 0.5f + 0.125f * 4.0f, 1e-6f);

    // An infinite tangent holds the value until the next key.
    AnimationCurve stepped;
    stepped.AddKey(Keyframe(0.0f, 1.0f, 0.0f, INFINITY));
    stepped.AddKey(Keyframe(1.0f, 3.0f));
    EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(stepped.AddKey(1.0f, 5.0f), -1);  // a key at that time already exists
    // The refused key did not replace the 3, and the hold ends at the key's own time, not after
    // it.
    EXPECT_EQ(stepped.Evaluate(1.0f), 3.0f);
}

// ---- tweens on the engine's frame loop --------------------------------------------------------------

// Frames of 1/16 s, so that every time in these tests is exact in binary.
class TweenTest : public EngineFixture {
protected:
    static constexpr float kFrame = 1.0f / 16.0f;
    // Changes just the frame length and keeps the rest of the base configuration.
    EngineConfig MakeConfig() const override {
        EngineConfig c = EngineFixture::MakeConfig();
        c.frameDelta = kFrame;
        return c;
    }

    float value = 0.0f;
    // Counts setter calls, which tells a tween that writes nothing from one that writes the same
    // value again.
    int writes = 0;
    // Tweens the fixture's own value, so two of these alive together write to the same field.
    // Linear is set here to make expected values plain fractions; a later SetEase replaces it.
    Tween ValueTo(float end, float duration) {
        return TweenShortcuts::To([this] { return value; },
                                  [this](float v) {
                                      value = v;
                                      ++writes;
                                  },
                                  end, duration)
            .SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, EndsExactlyOnItsEndValueAndCallsEachCallbackOnce) {
    value = 0.1f;
    int starts = 0, completes = 0, kills = 0, updates = 0;
    Tween t = ValueTo(0.7f, 0.5f)
                  .SetEase(Ease::OutQuad)
                  .OnStart([&] { ++starts; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completes; })
                  .OnKill([&] { ++kills; });
    // 4 of 8 frames is half time, where OutQuad gives 0.75: 0.1 + 0.6 * 0.75 = 0.55.
    Step(4);
    EXPECT_NEAR(value, 0.1f + 0.6f * 0.75f, 1e-6f);
    EXPECT_TRUE(t.IsPlaying());
    Step(4);
    EXPECT_EQ(value, 0.7f);  // exactly, not 0.69999
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t.IsActive());  // auto-killed
    // Further frames must not reach the callbacks of a tween that has ended.
    Step(4);
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    value = 0.0f;
    // 0.25 s is 4 frames of waiting, followed by 8 frames of movement.
    Tween t = ValueTo(10.0f, 0.5f).SetDelay(0.25f);
    Step(2);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(writes, 0);  // nothing is written while waiting
    value = 4.0f;          // someone else moves it meanwhile
    Step(2);               // delay over: starts from 4
    EXPECT_EQ(value, 4.0f);
    // Half of the way from 4 to 10 is 7. A start value read at creation would have given 5.
    Step(4);
    EXPECT_FLOAT_EQ(value, 7.0f);
    // The delay is not counted: half a second has passed since creation, but the tween has run for
    // 0.25 s.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.25f);
    Step(4);
    EXPECT_EQ(value, 10.0f);
}

TEST_F(TweenTest, RelativeAndFromModes) {
    value = 5.0f;
    // Relative adds the end value to the start, 5 + 2 = 7.
    ValueTo(2.0f, 0.5f).SetRelative();
    Step(8);
    EXPECT_EQ(value, 7.0f);

    value = 5.0f;
    // From swaps the ends: the given value becomes the start and the value found becomes the end.
    ValueTo(1.0f, 0.5f).SetFrom();
    Step(1);
    EXPECT_FLOAT_EQ(value, 1.0f + 4.0f * 0.125f);  // from 1 towards the value it had (5)
    Step(7);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(TweenTest, ZeroDurationAppliesTheEndOnItsFirstUpdate) {
    value = 3.0f;
    int completes = 0;
    ValueTo(9.0f, 0.0f).OnComplete([&] { ++completes; });
    // Even with no duration, creating the tween writes nothing; the value changes in the next
    // update.
    EXPECT_EQ(value, 3.0f);
    Step(1);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(completes, 1);
    Step(1);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, LoopValuesAtKnownTimes) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        // A boundary frame between passes shows the new pass. Restart at frame 16 reads 0, not 1,
        // because the third pass has just begun. In yoyo, frame 10 is 2 frames into the way back:
        // 1 - 2/8 = 0.75. Incremental at frame 12 is one whole pass plus half, 1.5.
        std::vector<std::pair<int, float>> frameValue;  // frames since creation -> value
        // Where the last pass stops: an even yoyo count ends back at 0, an odd one at 1.
        float end;
    };
    // 0 -> 1 linear over 0.5 s (8 frames).
    const Case cases[] = {
        {"restart", 3, LoopType::Restart, {{4, 0.5f}, {12, 0.5f}, {14, 0.75f}, {16, 0.0f}, {18, 0.25f}}, 1.0f},
        {"yoyo odd", 3, LoopType::Yoyo, {{4, 0.5f}, {10, 0.75f}, {12, 0.5f}, {16, 0.0f}, {20, 0.5f}}, 1.0f},
        {"yoyo even", 2, LoopType::Yoyo, {{6, 0.75f}, {14, 0.25f}}, 0.0f},
        {"incremental", 2, LoopType::Incremental, {{4, 0.5f}, {12, 1.5f}}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the field, and each tween takes its start from it.
        value = 0.0f;
        int steps = 0;
        ValueTo(1.0f, 0.5f).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        int frame = 0;
        for (const auto& [at, expected] : c.frameValue) {
            // The listed frames count from creation, so only the difference from the last check is
            // stepped.
            Step(at - frame);
            frame = at;
            EXPECT_FLOAT_EQ(value, expected) << "frame " << at;
        }
        Step(c.loops * 8 - frame);
        EXPECT_EQ(value, c.end);
        EXPECT_EQ(steps, c.loops);
        // A tween left over here would go on writing to the value during the next case.
        EXPECT_EQ(TweenManager::PlayingCount(), 0);
    }
}

TEST_F(TweenTest, PausePlayAndAKeptTweenThatRestarts) {
    value = 0.0f;
    int kills = 0;
    // Without auto-kill the tween stays usable after it completes, which Restart below depends on.
    Tween t = ValueTo(1.0f, 0.5f).SetAutoKill(false).OnKill([&] { ++kills; });
    Step(2);
    t.Pause();
    Step(4);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(TweenManager::PlayingCount(), 0);
    t.Play();
    // Two frames ran before the pause, so these six complete the eight.
    Step(6);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(t.IsActive());  // kept after completing
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // The value goes back to the start within the call, before any Step.
    t.Restart();
    EXPECT_EQ(value, 0.0f);
    Step(4);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(kills, 0);
    // With true the tween is completed first, so the value jumps from 0.5 to 1 before the tween
    // goes.
    t.Kill(true);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, InfiniteLoopsRunUntilKilled) {
    Tween t = ValueTo(1.0f, 0.25f).SetLoops(-1, LoopType::Yoyo).SetId("pulse");
    // 100 frames are 6.25 s, which is 25 passes of 0.25 s.
    Step(100);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.CompletedLoops(), 25);
    // With no end to the loops, the duration is reported as -1.
    EXPECT_EQ(t.Duration(), -1.0f);
    EXPECT_TRUE(TweenManager::IsTweening("pulse"));
    EXPECT_EQ(TweenManager::Kill("pulse"), 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CurveReplacesTheEase) {
    value = 0.0f;
    ValueTo(8.0f, 1.0f).SetEase(AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f));
    // 4 of 16 frames is time 0.25, where the curve gives 0.15625, so the value is 1.25.
    Step(4);
    EXPECT_NEAR(value, 8.0f * 0.15625f, 1e-5f);
    Step(12);
    EXPECT_EQ(value, 8.0f);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTimeIsFrozen) {
    float scaled = 0.0f, unscaled = 0.0f;
    TweenShortcuts::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    TweenShortcuts::To([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f)
        .SetEase(Ease::Linear)
        .SetIndependentUpdate();
    // Set before the first Step, so the scaled tween gets no time at all until the scale changes.
    Time::SetTimeScale(0.0f);
    Step(4);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    Time::SetTimeScale(0.5f);
    // At scale 0.5 these four frames are 0.125 s for the scaled tween, a quarter of its way. The
    // other gets the full 0.25 s and finishes.
    Step(4);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsDelay) {
    int calls = 0;
    TweenManager::DelayedCall(0.25f, [&] { ++calls; });
    // Three frames are 0.1875 s, short of the delay; the fourth reaches 0.25 exactly.
    Step(3);
    EXPECT_EQ(calls, 0);
    Step(1);
    EXPECT_EQ(calls, 1);
    Step(8);
    EXPECT_EQ(calls, 1);
}

// ---- sequences ----------------------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlacesAppendJoinInsertIntervalAndCallbacksAtExactTimes) {
    // The callbacks read this counter by reference, so the loop below must raise it before it
    // calls Step.
    int frame = 0;
    std::vector<std::string> events;
    float a = 0, b = 0, c = 0, d = 0;
    // The name is copied into the callbacks because the parameter is gone once this lambda
    // returns. The tracked float and the event list outlive the sequence's run, so they are held
    // by reference.
    auto track = [&](float& v, const std::string& name, float duration) {
        return TweenShortcuts::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, duration)
            .SetEase(Ease::Linear)
            .OnStart([&, name] { events.push_back(name + " start " + std::to_string(frame)); })
            .OnComplete([&, name] { events.push_back(name + " end " + std::to_string(frame)); });
    };
    TweenSequence seq = TweenSequence::Create();
    seq.Append(track(a, "A", 0.25f))                                               // 0 .. 0.25
        .Join(track(b, "B", 0.5f))                                                 // 0 .. 0.5
        .AppendInterval(0.25f)                                                     // length 0.75
        .AppendCallback([&] { events.push_back("cb " + std::to_string(frame)); })  // 0.75
        .Insert(0.125f, track(c, "C", 0.125f))                                     // 0.125 .. 0.25
        .Append(track(d, "D", 0.25f))                                              // 0.75 .. 1.0
        .PrependInterval(0.125f);                                                  // all 0.125 later
    seq.OnComplete([&] { events.push_back("seq end " + std::to_string(frame)); });
    // 1.0 s of content after a lead of 0.125 s; at 16 frames per second the sequence ends in frame
    // 18.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.125f);

    // Runs six frames past the end, so that a callback firing twice would show up in the list.
    while (frame < 24) {
        ++frame;
        Step(1);
        // Frame 4 is 0.25 s, or 0.125 s after the lead: A is at 2/4 and B at 2/8, and C is just
        // starting.
        if (frame == 4) {
            EXPECT_FLOAT_EQ(a, 0.5f);
            EXPECT_FLOAT_EQ(b, 0.25f);
            EXPECT_EQ(c, 0.0f);
        }
    }
    // Frames are sequence times by 16 after the lead: C, inserted at 0.125, starts at 0.25 s,
    // frame 4. Where entries share a frame they come in the order they were added, so the callback
    // precedes D's start at 14. The sequence's own completion comes last.
    const std::vector<std::string> expected = {
        "A start 2", "B start 2", "C start 4",  "A end 6",  "C end 6",
        "B end 10",  "cb 14",     "D start 14", "D end 18", "seq end 18",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(d, 1.0f);
}

TEST_F(TweenTest, NestedTweensBelongToTheirSequence) {
    value = 0.0f;
    Tween inner = ValueTo(1.0f, 0.25f);
    TweenSequence seq = TweenSequence::Create();
    // From here the sequence owns the tween's timing, and calls on its handle such as Pause have
    // no effect.
    seq.AppendInterval(0.5f).Append(inner);
    EXPECT_TRUE(inner.IsNested());
    inner.Pause();  // ignored: the sequence drives it
    // Four frames would have finished the tween on its own, yet in the sequence it is still behind
    // the interval.
    Step(4);
    EXPECT_EQ(writes, 0);  // not moving on its own
    // The sequence counts as one tween and its child is not counted.
    EXPECT_EQ(TweenManager::PlayingCount(), 1);
    // Killing the sequence takes its children with it.
    seq.Kill();
    EXPECT_FALSE(inner.IsActive());
    Step(8);
    EXPECT_EQ(writes, 0);
}

TEST_F(TweenTest, SequenceInsideASequence) {
    float a = 0.0f, b = 0.0f;
    TweenSequence inner = TweenSequence::Create();
    inner.Append(TweenShortcuts::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.25f).SetEase(Ease::Linear))
        .Append(TweenShortcuts::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.25f).SetEase(Ease::Linear));
    int innerCompletes = 0;
    inner.OnComplete([&] { ++innerCompletes; });
    TweenSequence outer = TweenSequence::Create();
    outer.AppendInterval(0.25f).Append(inner);
    EXPECT_FLOAT_EQ(outer.Duration(), 0.75f);
    // 0.375 s is 0.125 s into the inner sequence, half of its first tween.
    Step(6);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.0f);
    // At 0.625 s the inner sequence stands at 0.375 s: the first tween is done and the second is
    // halfway.
    Step(4);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(innerCompletes, 0);
    // Frame 12 ends both sequences at 0.75 s, and the inner completion callback fires once.
    Step(2);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(innerCompletes, 1);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheTweenCarriesOn) {
    int completes = 0;
    // Throws in each update, including the last, so completion also has to survive it.
    ValueTo(1.0f, 0.25f).OnUpdate([] { throw std::runtime_error("boom"); }).OnComplete([&] { ++completes; });
    Step(4);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completes, 1);
    int errors = 0;
    // Counts just the error lines with this text, so other log output does not matter. Four
    // updates give four lines, which means none was dropped or doubled.
    for (const LogEntry& e : log->Entries())
        if (e.level == LogLevel::Error && e.message.find("boom") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 4) << LogText();
}

TEST_F(TweenTest, RestartLoopRewindsChildrenToTheEarliestStart) {
    // A pulse: up to 1.25, back to 1, hold; looped. Each loop must start from 1, not from 1.25.
    value = 1.0f;
    TweenSequence seq = TweenSequence::Create();
    // The second tween ends at 0.625 s and the interval brings the length to 1 s, 16 frames a
    // loop. It takes its start, 1.25, when its turn comes.
    seq.Insert(0.0f, ValueTo(1.25f, 0.25f)).Insert(0.375f, ValueTo(1.0f, 0.25f)).AppendInterval(0.375f);
    seq.SetLoops(2, LoopType::Restart);
    Step(4);
    EXPECT_EQ(value, 1.25f);
    Step(8);
    EXPECT_EQ(value, 1.0f);
    // Frame 18 is 2 frames into the second loop, halfway up from 1: 1 + 0.25 * 0.5 = 1.125.
    // Starting from 1.25 would have left nothing to climb.
    Step(6);  // 0.125 into the second loop
    EXPECT_FLOAT_EQ(value, 1.125f);
    // Frame 32 ends the second loop.
    Step(14);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
    value = 0.0f;
    int completes = 0;
    TweenSequence seq = TweenSequence::Create();
    seq.Append(ValueTo(1.0f, 0.5f));
    seq.SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completes; });
    // 8 frames forward and 4 back leave the child halfway.
    Step(12);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Step(4);
    EXPECT_EQ(value, 0.0f);
    // Completion belongs to the whole run, not to each pass.
    EXPECT_EQ(completes, 1);
}

// ---- ids, targets, kills --------------------------------------------------------------------------------

TEST_F(TweenTest, KillByIdAndByTarget) {
    GameObject* go = GameObject::Create("Panel");
    GameObject* other = GameObject::Create("Other");
    // Two tweens share id 7, so one kill by id has to end both and report 2.
    ValueTo(1.0f, 1.0f).SetId(7);
    ValueTo(1.0f, 1.0f).SetId(7);
    ValueTo(1.0f, 1.0f).SetId(8);
    int completes = 0;
    // The shortcuts register the transform as target by themselves, which is what KillTarget
    // matches below.
    TweenShortcuts::MoveTo(go->transform(), Vector3(4, 0, 0), 1.0f).OnComplete([&] { ++completes; });
    TweenShortcuts::ScaleTo(go->transform(), 2.0f, 1.0f);
    TweenShortcuts::ScaleTo(other->transform(), 2.0f, 1.0f);
    Step(1);

    EXPECT_TRUE(TweenManager::IsTweening(7));
    EXPECT_EQ(TweenManager::Kill(7), 2);
    EXPECT_FALSE(TweenManager::IsTweening(7));
    EXPECT_TRUE(TweenManager::IsTweening(8));
    EXPECT_EQ(TweenManager::Kill(99), 0);

    EXPECT_EQ(TweenManager::KillTarget(go->transform(), true), 2);  // completing: end values now
    EXPECT_EQ(go->transform()->position(), Vector3(4, 0, 0));
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(TweenManager::IsTweening(go->transform()));
    EXPECT_TRUE(TweenManager::IsTweening(other->transform()));
    // What remains is the tween with id 8 and the one scaling the other object.
    EXPECT_EQ(TweenManager::PlayingCount(), 2);
}

TEST_F(TweenTest, DestroyedTargetStopsWithoutSetterOrOnComplete) {
    GameObject* go = GameObject::Create("Coin");
    int completes = 0, kills = 0;
    Tween byShortcut = TweenShortcuts::LocalMoveTo(go->transform(), Vector3(0, 5, 0), 1.0f)
                           .OnComplete([&] { ++completes; })
                           .OnKill([&] { ++kills; });
    // SetTarget ties a tween of a plain float to the object's life. It has no OnKill, so two kills
    // are expected from three tweens.
    Tween byTarget = ValueTo(1.0f, 1.0f).SetTarget(go).OnComplete([&] { ++completes; });
    Tween paused = TweenShortcuts::ScaleTo(go->transform(), 3.0f, 1.0f).OnKill([&] { ++kills; });
    Step(2);
    // A paused tween is not being advanced, but it must still be removed when its target goes.
    paused.Pause();
    Object::Destroy(go);  // really gone at the end of this frame
    Step(1);
    // Taken after the frame of the destroy, in which the tween may still have written.
    const int writesBefore = writes;
    Step(20);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 2);
    EXPECT_FALSE(byShortcut.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, StaleHandleDoesNotReachTheTweenReusingItsSlot) {
    Tween first = ValueTo(1.0f, 1.0f);
    first.Kill();
    Step(1);  // the slot is freed
    // Takes over the freed slot while the first handle still refers to its old use.
    Tween second = ValueTo(1.0f, 1.0f);
    first.Kill();
    // Ignored as well: three loops reaching the second tween would have made its duration 3.
    first.SetEase(Ease::InBack).SetLoops(3);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(second.Duration(), 1.0f);
}

// ---- re-entrant callbacks -----------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksKillingTweensDuringUpdate) {
    float other = 0.0f;
    int otherWrites = 0, selfCompletes = 0, selfKills = 0, otherKills = 0;
    // Declared empty first so that the callback can capture it; the tween itself is created after
    // self and so comes later in each update.
    Tween victim;
    Tween self = ValueTo(1.0f, 0.5f);
    victim = TweenShortcuts::To([&] { return other; },
                                [&](float v) {
                                    other = v;
                                    ++otherWrites;
                                },
                                1.0f, 0.5f)
                 .OnKill([&] { ++otherKills; });
    // The first call kills the victim before its turn, so it never writes. The second call kills a
    // tween already gone, which must not fire OnKill again.
    self.OnUpdate([&] {
            victim.Kill();                 // a tween later in this update
            if (writes == 2) self.Kill();  // and itself
        })
        .OnComplete([&] { ++selfCompletes; })
        .OnKill([&] { ++selfKills; });
    Step(10);
    EXPECT_EQ(otherWrites, 0);
    EXPECT_EQ(otherKills, 1);
    // Killing itself in the second update stops it there, well before the eight frames it would
    // take.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(selfCompletes, 0);
    EXPECT_EQ(selfKills, 1);
}

TEST_F(TweenTest, CallbacksCreatingTweensDuringUpdate) {
    // Enough new tweens to need fresh storage while the update is running.
    std::vector<float> values(600, 0.0f);
    int made = 0;
    ValueTo(1.0f, 0.125f).OnComplete([&] {
        // The setters keep references into the vector, which stays valid because it is never
        // resized.
        for (float& v : values) {
            TweenShortcuts::To([&v] { return v; }, [&v](float x) { v = x; }, 2.0f, 0.25f);
            ++made;
        }
    });
    Step(2);
    EXPECT_EQ(made, 600);
    EXPECT_EQ(values[0], 0.0f);  // they move from the next update on
    EXPECT_EQ(TweenManager::PlayingCount(), 600);
    // 0.25 s is four updates, counted from the one after their creation.
    Step(4);
    for (float v : values) ASSERT_EQ(v, 2.0f);
    EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, CompleteAndRestartFromInsideTheTweensOwnCallbacks) {
    int completes = 0;
    Tween self;
    self = ValueTo(1.0f, 1.0f).OnUpdate([&] {
        if (writes == 3) self.Complete();  // carried out right after this update
    });
    self.OnComplete([&] { ++completes; });
    // Three frames would bring the value to 3/16; it is 1 because Complete jumped to the end.
    Step(3);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(self.IsActive());

    // Restarting from OnComplete replays it instead of letting it die.
    value = 0.0f;
    int loops = 0;
    // Declared before it is assigned, since the callback needs the handle of the tween it belongs
    // to.
    Tween again;
    again = ValueTo(1.0f, 0.25f).OnComplete([&] {
        // The first two completions restart it and the third lets it die: three runs of 4 frames,
        // 12 in all.
        if (++loops < 3) again.Restart();
    });
    Step(4);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(again.IsActive());
    EXPECT_EQ(value, 0.0f);  // back at the start
    Step(8);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(again.IsActive());
}

// ---- transform shortcuts: rotation, punch, shake ------------------------------------------------------

TEST_F(TweenTest, RotationModes) {
    GameObject* go = GameObject::Create("Arrow");
    Transform* t = go->transform();
    TweenShortcuts::LocalRotateTo(t, Vector3(0, 0, 90), 0.5f).SetEase(Ease::Linear);
    Step(4);
    // Half of 90 degrees, with a tolerance because the angle is converted back from a quaternion.
    EXPECT_NEAR(t->localEulerAngles().z, 45.0f, 1e-3f);
    Step(4);
    EXPECT_EQ(t->localRotation(), Quaternion::Euler(0, 0, 90));

    // A full turn: the shortest way goes nowhere, Beyond360 passes 180 halfway.
    t->SetLocalRotation(Quaternion::identity);
    TweenShortcuts::LocalRotateTo(t, Vector3(0, 0, 360), 0.5f, RotationMode::Beyond360)
        .SetRelative()
        .SetEase(Ease::Linear);
    Step(4);
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::identity), 180.0f, 1e-2f);

    // The turn is only half done; left alive, it would write the rotation together with the next
    // tween.
    TweenManager::KillTarget(t);
    t->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    TweenShortcuts::LocalRotateTo(t, Vector3(0, 0, 360), 0.5f, RotationMode::LocalAxisAdd).SetEase(Ease::Linear);
    // 2 of 8 frames is a quarter of 360, so 90 degrees about the object's own z axis, applied on
    // the right of its starting rotation.
    Step(2);
    // Compares by the angle between the rotations, since a quaternion and its negative stand for
    // the same one.
    EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::Euler(0, 90, 0) * Quaternion::Euler(0, 0, 90)), 0.0f,
                1e-2f);
}

TEST_F(TweenTest, PunchSwingsAroundTheStartAndReturnsExactly) {
    GameObject* go = GameObject::Create("Icon");
    Transform* t = go->transform();
    t->SetLocalScale(Vector3(1, 1, 1));
    TweenShortcuts::PunchScale(t, Vector3(0.15f, 0.15f, 0), 0.5f, 10, 0.0f).SetEase(Ease::Linear);
    float highest = 1.0f, lowest = 1.0f;
    // Samples seven of the eight frames and leaves the last one for the exact return.
    for (int i = 0; i < 7; ++i) {
        Step(1);
        highest = std::max(highest, t->localScale().x);
        lowest = std::min(lowest, t->localScale().x);
    }
    // The punch of 0.15 bounds the swing at 1.15, and the lower limit shows that it moved at all.
    EXPECT_GT(highest, 1.05f);
    EXPECT_LE(highest, 1.15f);
    EXPECT_EQ(lowest, 1.0f);  // elasticity 0: never past the start
    Step(1);
    EXPECT_EQ(t->localScale().x, 1.0f);
    EXPECT_EQ(t->localScale().y, 1.0f);
    EXPECT_EQ(t->localScale().z, 1.0f);

    // Elasticity 1 swings past the start the other way.
    TweenShortcuts::PunchPosition(t, Vector3(0, 2, 0), 1.0f, 4, 1.0f).SetEase(Ease::Linear);
    // Used again for the y position, which starts at 0.
    lowest = 0.0f;
    for (int i = 0; i < 16; ++i) {
        Step(1);
        lowest = std::min(lowest, t->localPosition().y);
    }
    EXPECT_LT(lowest, -0.5f);
    EXPECT_EQ(t->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(t->localPosition().y, 0.0f);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthIsRepeatableAndReturns) {
    GameObject* go = GameObject::Create("Field");
    Transform* t = go->transform();
    // Runs one complete shake and returns its offsets. Seeding before the tween is created makes
    // its random numbers repeat, and resetting the position gives each run the same base.
    auto run = [&](int seed) {
        Random::InitState(seed);
        t->SetLocalPosition(Vector3(10, 20, 0));
        TweenShortcuts::ShakePosition(t, 1.0f, Vector3(3, 2, 0), 10, 90.0f).SetEase(Ease::Linear);
        std::vector<Vector3> path;
        // 15 of 16 frames are checked against the strength on each axis; the last must put the
        // position back exactly.
        for (int i = 0; i < 15; ++i) {
            Step(1);
            const Vector3 off = t->localPosition() - Vector3(10, 20, 0);
            EXPECT_LE(std::fabs(off.x), 3.0f + 1e-4f);
            EXPECT_LE(std::fabs(off.y), 2.0f + 1e-4f);
            // An axis with zero strength must not move at all.
            EXPECT_EQ(off.z, 0.0f);
            path.push_back(off);
        }
        Step(1);
        EXPECT_EQ(t->localPosition().x, 10.0f);
        EXPECT_EQ(t->localPosition().y, 20.0f);
        return path;
    };
    const std::vector<Vector3> first = run(42);
    const std::vector<Vector3> again = run(42);
    const std::vector<Vector3> other = run(43);
    float moved = 0.0f;
    // A shake that stood still would pass the bounds above, so the largest offset has to exceed 1.
    for (const Vector3& p : first) moved = std::max(moved, p.magnitude());
    EXPECT_GT(moved, 1.0f);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// ---- widget shortcuts ---------------------------------------------------------------------------------

TEST_F(TweenTest, WidgetShortcutsReachTheirEndsExactly) {
    GameObject* go = CreateUIObject("Banner");
    // The plain transform pointer has to be a RectTransform here, and the test stops if the cast
    // gives null.
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    ASSERT_NE(rt, nullptr);
    rt->SetAnchoredPosition(Vector2(10, 20));
    Image* image = go->AddComponent<Image>();
    image->SetColor(Color(1, 0, 0, 1));
    CanvasGroup* group = go->AddComponent<CanvasGroup>();
    group->SetAlpha(0.0f);

    TweenShortcuts::AnchoredPositionYTo(rt, -55.0f, 0.5f).SetEase(Ease::Linear);
    TweenShortcuts::SizeDeltaTo(rt, Vector2(300, 40), 0.5f);
    TweenShortcuts::AlphaTo(image, 0.0f, 0.5f).SetEase(Ease::Linear);
    TweenShortcuts::AlphaTo(group, 1.0f, 0.5f).SetIndependentUpdate();
    // Halfway in time: y goes from 20 to -55, a way of -75, so it stands at 20 - 37.5 = -17.5.
    Step(4);
    EXPECT_EQ(rt->anchoredPosition().x, 10.0f);  // the other axis is left alone
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -17.5f);
    EXPECT_FLOAT_EQ(image->color().a, 0.5f);
    EXPECT_EQ(image->color().r, 1.0f);  // alpha only
    Step(4);
    EXPECT_EQ(rt->anchoredPosition().y, -55.0f);
    EXPECT_EQ(rt->sizeDelta().x, 300.0f);
    EXPECT_EQ(rt->sizeDelta().y, 40.0f);
    EXPECT_EQ(image->color().a, 0.0f);
    EXPECT_EQ(group->alpha(), 1.0f);

    TweenShortcuts::ColorTo(image, Color::white, 0.25f);
    // -250.89 has no exact binary form, so the equality below holds only if the end value itself
    // is written, not a sum that comes close.
    TweenShortcuts::AnchoredPositionTo(rt, Vector2(-250.89f, 0), 0.25f);
    Step(4);
    EXPECT_EQ(image->color().g, 1.0f);
    EXPECT_EQ(image->color().a, 1.0f);
    EXPECT_EQ(rt->anchoredPosition().x, -250.89f);

    // A shake of the anchored position stays in the plane and comes back.
    TweenShortcuts::ShakeAnchoredPosition(rt, 0.5f, Vector2(8, 8), 10, 90.0f);
    // Three of eight frames, well inside the shake; the remaining five finish it.
    Step(3);
    EXPECT_NE(rt->anchoredPosition(), Vector2(-250.89f, 0));
    Step(5);
    EXPECT_EQ(rt->anchoredPosition().x, -250.89f);
    EXPECT_EQ(rt->anchoredPosition().y, 0.0f);
}

}  // namespace
