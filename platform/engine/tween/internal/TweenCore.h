#pragma once
// Tween storage and the pieces the tween sources share. Not part of the public interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace tween_detail {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Up to four floats: a float, Vector2/3, Color (r g b a) or Quaternion (x y z w).
struct Value {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr Value() = default;
    constexpr Value(float x_, float y_ = 0.0f, float z_ = 0.0f, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
    Value(const Vector2& v) : x(v.x), y(v.y) {}
    Value(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    Value(const Color& c) : x(c.r), y(c.g), z(c.b), w(c.a) {}
    Value(const Quaternion& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    Vector2 v2() const { return {x, y}; }
    Vector3 v3() const { return {x, y, z}; }
    Color color() const { return {x, y, z, w}; }
    Quaternion quat() const { return {x, y, z, w}; }
};

// How the value between start and end is made.
enum class Mix : std::uint8_t {
    None,   // sequences and delayed calls: no value
    Lerp1,  // per component over the first 1..4 floats
    Lerp2,
    Lerp3,
    Lerp4,
    Slerp,     // quaternions, shorter arc
    AddLocal,  // start * Euler(by * progress)
    AddWorld,  // Euler(by * progress) * start
    Punch,     // start + decaying oscillation (or start * Euler(offset) for rotations)
    Shake,     // start + decaying random offsets (likewise)
};

// Write and read the animated property. `ctx` is the object written to (shortcuts) or an accessor.
using ApplyFn = void (*)(void* ctx, const Value& v);
using ReadFn = Value (*)(void* ctx);

// Owner of getter/setter functions given by the caller of a generic tween.
struct AccessorBase {
    virtual ~AccessorBase() = default;
};

struct Callbacks {
    Tween::Callback onStart, onUpdate, onStepComplete, onComplete, onKill;
};

struct Oscillation {
    Vector3 amount;  // punch offset, or shake strength per axis
    int vibrato = 10;
    float elasticity = 1.0f;   // punch: how far it swings past the start (0..1)
    float randomness = 90.0f;  // shake: degrees a new direction may turn away from the reverse of the last
    bool snapping = false;
    bool fadeOut = true;
    bool planar = false;    // shake in the x-y plane only
    bool rotation = false;  // offsets are Euler degrees applied on the start rotation
    // Shake state: the segment being played and its end points.
    int segment = -1;
    int segmentCycle = -1;
    Vector3 from, to, direction;
};

struct SeqEntry {
    double time = 0.0;
    std::uint32_t child = kNone;  // a tween, or kNone for a callback
    Tween::Callback callback;
};

struct SequenceData {
    std::vector<SeqEntry> entries;  // insertion order while building, time order once started
    double length = 0.0;            // one cycle
    double lastStart = 0.0;         // where Join puts the next tween
    int cycle = 0;                  // cycle the timeline position belongs to
    double timeline = 0.0;          // position on the timeline (0..length)
    bool cycleStart = true;         // callbacks exactly at the position still fire
};

struct TweenData {
    std::uint32_t generation = 1;
    bool inUse = false;
    bool killed = false;
    bool started = false;
    bool complete = false;
    bool paused = false;
    bool busy = false;  // in the middle of its own update (top-level tweens only)
    bool independent = false;
    bool relative = false;
    bool from = false;
    bool autoKill = true;
    bool hasIntId = false;
    bool hasStringId = false;
    Mix mix = Mix::None;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::uint32_t parent = kNone;

    int loops = 1;  // -1 = infinite
    int completedLoops = 0;
    float duration = 0.0f;
    float delay = 0.0f;
    double elapsed = 0.0;  // own timeline, delay included

    Value start, end, given;

    // Dies when either object is gone: the declared target, and the object the value is written to.
    Object* target = nullptr;
    std::shared_ptr<ObjectLife> targetLife;
    std::shared_ptr<ObjectLife> writeLife;

    ApplyFn apply = nullptr;
    ReadFn read = nullptr;
    void* ctx = nullptr;
    std::unique_ptr<AccessorBase> accessor;

    std::unique_ptr<AnimationCurve> curve;
    std::unique_ptr<Oscillation> osc;
    std::unique_ptr<Callbacks> callbacks;
    std::unique_ptr<SequenceData> seq;

    int intId = 0;
    std::string stringId;

    bool Alive() const { return (!targetLife || targetLife->object) && (!writeLife || writeLife->object); }
};

// Handle helpers (friend of Tween).
}  // namespace tween_detail

struct TweenAccess {
    static Tween Make(std::uint32_t index, std::uint32_t generation) { return Tween(index, generation); }
    static TweenSequence MakeSequence(std::uint32_t index, std::uint32_t generation) {
        return TweenSequence(index, generation);
    }
    static std::uint32_t Index(const Tween& t) { return t.index_; }
    static std::uint32_t Generation(const Tween& t) { return t.generation_; }
};

namespace tween_detail {

// Live (in use, not killed) data of a handle, else null.
TweenData* Live(const Tween& t);
// In use (killed or not) data of a handle, else null.
TweenData* Resolve(const Tween& t);
TweenData& At(std::uint32_t index);
Tween HandleOf(std::uint32_t index);

// A new top-level tween, playing from the next update.
std::uint32_t Allocate();

// A value tween writing through apply/read on ctx. `owner` (may be null) is both its target and the
// object it writes to. Returns an inert handle for a dead owner.
Tween CreateValueTween(Mix mix, Object* owner, void* ctx, ApplyFn apply, ReadFn read, const Value& end, float duration,
                       std::unique_ptr<AccessorBase> accessor = nullptr);

// Control operations; deferred while the tween's root is in the middle of its update.
void KillNow(TweenData& d);
void CompleteNow(std::uint32_t index, bool kill);
void RestartNow(std::uint32_t index, bool includeDelay);

}  // namespace tween_detail
