#pragma once
// Handles to tweens and tween sequences. The tweens themselves live in TweenManager's storage; a
// handle is an index plus a generation, so a handle to a killed tween stays safe to use: every call on
// it is ignored and IsActive() reads false.
//
// Timeline of a tween: it waits `delay` seconds (once, not per loop), then captures its start value
// from the property, calls OnStart and plays `loops` cycles of `duration` seconds. Settings are meant
// to be made right after creation, in the frame the tween is made; a tween starts playing by itself.
// Defaults: ease OutQuad (sequences and delayed calls Linear), one loop, scaled time, auto-kill.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/tween/Ease.h"

class AnimationCurve;
class Object;

enum class LoopType : std::uint8_t {
    Restart,      // every cycle starts again from the start value
    Yoyo,         // odd cycles play backwards
    Incremental,  // every cycle adds the change once more (values that add: floats, vectors, colours)
};

class Tween {
public:
    using Callback = std::function<void()>;

    Tween() = default;  // refers to nothing

    // Not killed yet (a completed tween without auto-kill stays active).
    bool IsActive() const;
    // Active, not paused and not complete (a tween waiting out its delay is playing).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Inside a sequence: driven by the sequence, not on its own.
    bool IsNested() const;

    // One cycle (or all cycles, -1 for infinite loops), without the delay.
    float Duration(bool includeLoops = true) const;
    // Time played after the delay, across cycles.
    float Elapsed() const;
    int CompletedLoops() const;
    Object* target() const;

    // Settings; each returns the handle so that calls chain. Ignored on a killed tween.
    Tween& SetEase(Ease ease);
    // The curve replaces the ease: progress = curve value at the cycle's fraction of the curve's time span.
    Tween& SetEase(const AnimationCurve& curve);
    // Seconds before the tween starts (and captures its start value). Ignored once it has started.
    Tween& SetDelay(float seconds);
    // Number of cycles; -1 loops for ever; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetId(int id);
    Tween& SetId(const std::string& id);
    // The tween dies with this object: at its next update after the object is destroyed it is killed
    // without applying a value and without OnComplete.
    Tween& SetTarget(Object* target);
    // Plays on unscaled time (runs while the time scale is 0: menus, fades).
    Tween& SetIndependentUpdate(bool independent = true);
    // The end value is an offset added to the start value.
    Tween& SetRelative(bool relative = true);
    // Plays from the given value to the property's value at the start.
    Tween& SetFrom(bool from = true);
    // Kill on completion (default). Without it a completed tween stays until killed, to Restart it.
    Tween& SetAutoKill(bool autoKill);

    // Callbacks (one of each; setting one again replaces it).
    Tween& OnStart(Callback fn);         // once, when it starts after the delay
    Tween& OnUpdate(Callback fn);        // after every value it applies
    Tween& OnStepComplete(Callback fn);  // at the end of every cycle
    Tween& OnComplete(Callback fn);      // at the end of the last cycle
    Tween& OnKill(Callback fn);          // when it dies, for whatever reason

    // Control. Nested tweens ignore these; control their sequence instead (Kill still works).
    void Pause();
    void Play();
    // Back to the start value and playing again; with includeDelay the delay is waited out again.
    void Restart(bool includeDelay = true);
    // Jumps to the end, applying the end value and calling OnUpdate, OnStepComplete and OnComplete.
    void Complete();
    // With complete the tween first jumps to its end as Complete does.
    void Kill(bool complete = false);

    friend bool operator==(const Tween& a, const Tween& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }

protected:
    friend class TweenManager;
    friend struct TweenAccess;
    Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0 is never used by a live tween
};

// A timeline of tweens, intervals and callbacks that plays as one tween. The tweens put in it belong to
// it: they no longer update on their own and die with it. A sequence can be built only before it starts.
class TweenSequence : public Tween {
public:
    TweenSequence() = default;
    static TweenSequence Create();

    // At the current end of the sequence.
    TweenSequence& Append(Tween tween);
    // At the same time as the last tween appended, joined or inserted.
    TweenSequence& Join(Tween tween);
    TweenSequence& Insert(float atTime, Tween tween);
    TweenSequence& AppendInterval(float seconds);
    // Moves everything already in the sequence later by `seconds`.
    TweenSequence& PrependInterval(float seconds);
    TweenSequence& AppendCallback(Tween::Callback fn);
    TweenSequence& InsertCallback(float atTime, Tween::Callback fn);

private:
    friend struct TweenAccess;
    using Tween::Tween;
};
