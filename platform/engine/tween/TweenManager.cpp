/*
 * Keeps all tweens in block storage and moves them once per frame. Update steps each top-level
 * tween through Goto: GotoTween turns time into a cycle and a fraction and ApplyAt writes the
 * value, while GotoSequence drives its children through RunSpan, which calls Goto again. User
 * callbacks may create, kill or control tweens in the middle of this, so KillNow only marks a
 * tween and Compact frees it later, and a Complete or Restart on a tween whose root is busy waits
 * in `ops` for RunOps. A false result from the Goto functions means that the tween died on the
 * way.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/math/Random.h"
#include "engine/object/Debug.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "internal/TweenCore.h"

namespace tween_detail {
namespace {

// Tweens live in fixed blocks so that a tween created inside a callback never moves another one.
constexpr std::uint32_t kBlockShift = 8;
constexpr std::uint32_t kBlockSize = 1u << kBlockShift;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

enum class OpKind : std::uint8_t { Complete, CompleteKill, Restart, RestartNoDelay };
struct Op {
    std::uint32_t index;
    std::uint32_t generation;
    OpKind kind;
};

// State shared by all tweens. `updating`, `runningOps` and `callbackDepth` guard against re-entry
// from callbacks; `compactPending` is set by KillNow and tells Compact that there is something to
// free.
struct Store {
    std::vector<std::unique_ptr<TweenData[]>> blocks;
    std::uint32_t capacity = 0;
    std::vector<std::uint32_t> freeList;  // a stack; lowest indices first
    std::vector<std::uint32_t> active;    // top-level tweens in creation order (plus ones nested since)
    std::vector<Op> ops;                  // control calls waiting for a tween's update to end
    bool updating = false;
    bool runningOps = false;
    bool compactPending = false;
    int callbackDepth = 0;
};

Store& St() {
    static Store s;
    return s;
}

void Grow() {
    Store& s = St();
    s.blocks.push_back(std::make_unique<TweenData[]>(kBlockSize));
    // Pushed from the top down so that the lowest index is popped first: the second block adds 511
    // down to 256 and hands out 256 first.
    for (std::uint32_t i = kBlockSize; i-- > 0;) s.freeList.push_back(s.capacity + i);
    s.capacity += kBlockSize;
}

void Free(std::uint32_t index) {
    TweenData& d = At(index);
    if (!d.inUse) return;
    // A child's slot is given back only with its sequence, so the child index in an entry stays
    // valid as long as the sequence does.
    if (d.seq)
        for (const SeqEntry& e : d.seq->entries)
            if (e.child != kNone) Free(e.child);
    // The new generation outlives the reset and makes old handles fail in Resolve. On wrap-around
    // 0 is skipped, as that is what an empty handle carries.
    std::uint32_t generation = d.generation + 1;
    if (generation == 0) generation = 1;
    d = TweenData();
    d.generation = generation;
    St().freeList.push_back(index);
}

// Frees killed tweens and drops nested ones from the top-level list, when no callback can be running.
void Compact() {
    Store& s = St();
    // Inside a callback the code further up the stack may still hold references to slots, so
    // freeing waits; compactPending stays set for the next call.
    if (s.updating || s.callbackDepth > 0 || !s.compactPending) return;
    s.compactPending = false;
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.active.size(); ++r) {
        const std::uint32_t index = s.active[r];
        TweenData& d = At(index);
        if (!d.inUse || d.parent != kNone) continue;
        if (d.killed) {
            Free(index);
            continue;
        }
        s.active[w++] = index;
    }
    s.active.resize(w);
}

// `busy` is set on the outermost tween alone, so that is where a nested tween has to look.
TweenData& Root(TweenData& d) {
    TweenData* r = &d;
    while (r->parent != kNone) r = &At(r->parent);
    return *r;
}

void Invoke(const Tween::Callback& fn) {
    Store& s = St();
    // Exceptions end here, so the depth count stays balanced and one failing callback does not cut
    // the update short.
    ++s.callbackDepth;
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("A tween callback threw an exception.");
    }
    --s.callbackDepth;
}

// Calls one callback. It is moved out for the call so that the callback may replace itself.
void Call(TweenData& d, Tween::Callback Callbacks::*which) {
    if (!d.callbacks || !((*d.callbacks).*which)) return;
    Tween::Callback fn = std::move((*d.callbacks).*which);
    (*d.callbacks).*which = nullptr;
    const std::uint32_t generation = d.generation;
    Invoke(fn);
    // The old callback goes back only when the call has not set a new one, which would otherwise
    // be overwritten.
    if (d.generation == generation && d.callbacks && !((*d.callbacks).*which)) (*d.callbacks).*which = std::move(fn);
}

// False when the tween died (in the callback or before).
bool Fire(TweenData& d, Tween::Callback Callbacks::*which) {
    if (d.killed) return false;
    Call(d, which);
    return !d.killed;
}

double CycleLength(const TweenData& d) { return d.seq ? d.seq->length : static_cast<double>(d.duration); }

double Total(const TweenData& d) { return d.loops < 0 ? kInfinite : d.delay + CycleLength(d) * d.loops; }

float Progress(const TweenData& d, float t) {
    if (d.curve) {
        const float a = d.curve->startTime();
        const float b = d.curve->endTime();
        // On a curve running from 1 to 3, t 0.25 reads it at 1.5; the end is read at b itself to
        // avoid rounding.
        return d.curve->Evaluate(t >= 1.0f ? b : a + (b - a) * t);
    }
    return Evaluate(d.ease, t);
}

// Exact at both ends: the property lands on the end value, not next to it.
float MixF(float a, float b, float e) { return e == 0.0f ? a : (e == 1.0f ? b : a + (b - a) * e); }

Value Add(const Value& a, const Value& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

Vector3 NextDirection(Oscillation& o) {
    Vector3 dir;
    // A zero direction marks a fresh path: any direction will do, as there is none to reverse.
    if (o.direction.sqrMagnitude() < 1e-12f) {
        if (o.planar) {
            const float a = Random::Range(0.0f, 360.0f) * 0.017453292f;
            dir = Vector3(std::cos(a), std::sin(a), 0.0f);
        } else {
            dir = Random::onUnitSphere();
        }
    } else {
        // Roughly back the other way, turned by up to `randomness` degrees.
        const Vector3 back = -o.direction;
        const float angle = Random::Range(-o.randomness, o.randomness);
        Vector3 axis(0.0f, 0.0f, 1.0f);
        if (!o.planar) {
            // A cross product with a random vector gives a random axis at right angles to `back`.
            // It shrinks to nothing when the two are parallel, hence the y axis as a substitute,
            // and the x axis when `back` itself lies along y.
            axis = Vector3::Cross(back, Random::onUnitSphere());
            if (axis.sqrMagnitude() < 1e-8f) axis = Vector3::Cross(back, Vector3(0.0f, 1.0f, 0.0f));
            if (axis.sqrMagnitude() < 1e-8f) axis = Vector3(1.0f, 0.0f, 0.0f);
        }
        dir = Quaternion::AngleAxis(angle, axis) * back;
    }
    o.direction = dir;
    return dir;
}

// Point i of the shake path; the first and the last are the start itself.
Vector3 ShakePoint(Oscillation& o, int i, int segments) {
    if (i <= 0 || i >= segments) return Vector3(0.0f, 0.0f, 0.0f);
    // With vibrato 10 there are 11 segments, so point 1 keeps 10/11 of the strength and point 10
    // only 1/11.
    const float amplitude = o.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
    return Vector3::Scale(NextDirection(o), o.amount) * amplitude;
}

// Follows straight lines between random points, drawing a point only when a segment that needs it
// is reached. The current segment and its two ends are kept in `o` between calls: a step to a
// neighbouring segment reuses the shared end so that the path stays joined, while a larger jump or
// a new cycle draws both ends anew.
Vector3 ShakeOffset(Oscillation& o, int cycle, float e) {
    if (!(e > 0.0f) || e >= 1.0f) return Vector3(0.0f, 0.0f, 0.0f);
    // The inner points need one segment more than their number: vibrato 10 gives 11, and e 0.5
    // falls at 5.5, halfway through segment 5. The min below covers a product that rounds up to 11
    // just before e reaches 1.
    const int segments = std::max(1, o.vibrato) + 1;
    const int seg = std::min(static_cast<int>(e * static_cast<float>(segments)), segments - 1);
    if (cycle != o.segmentCycle) {
        o.segmentCycle = cycle;
        o.segment = -1;
        o.direction = Vector3(0.0f, 0.0f, 0.0f);
    }
    if (seg != o.segment) {
        if (o.segment >= 0 && seg == o.segment + 1) {
            o.from = o.to;
            o.to = ShakePoint(o, seg + 1, segments);
        } else if (o.segment >= 0 && seg == o.segment - 1) {
            o.to = o.from;
            o.from = ShakePoint(o, seg, segments);
        } else {
            o.from = ShakePoint(o, seg, segments);
            o.to = ShakePoint(o, seg + 1, segments);
        }
        o.segment = seg;
    }
    const float u = std::clamp(e * static_cast<float>(segments) - static_cast<float>(seg), 0.0f, 1.0f);
    Vector3 off = Vector3::LerpUnclamped(o.from, o.to, u);
    if (o.snapping) off = Vector3(std::round(off.x), std::round(off.y), std::round(off.z));
    return off;
}

Vector3 PunchOffset(const Oscillation& o, float e) {
    if (!(e > 0.0f) || e >= 1.0f) return Vector3(0.0f, 0.0f, 0.0f);
    // `vibrato` swings over the whole punch, the ones back past the start scaled by elasticity.
    float wave = std::sin(3.14159265f * static_cast<float>(std::max(1, o.vibrato)) * e);
    if (wave < 0.0f) wave *= o.elasticity;
    // With vibrato 10 the wave peaks near e 0.05 at about 0.95 of the amount, then near 0.15 the
    // other way at about 0.85 times the elasticity.
    Vector3 off = o.amount * (wave * (1.0f - e));
    if (o.snapping) off = Vector3(std::round(off.x), std::round(off.y), std::round(off.z));
    return off;
}

Value WithOffset(const TweenData& d, const Vector3& off) {
    if (off.x == 0.0f && off.y == 0.0f && off.z == 0.0f) return d.start;
    if (d.osc->rotation) return Value(d.start.quat() * Quaternion::Euler(off));
    return Value(d.start.v3() + off);
}

// Runs once, at the start, and fixes both ends of the tween. With a current value of 5 and 3
// given, `relative` plays 5 to 8, and `from` on top of that plays 8 to 5.
void Capture(TweenData& d) {
    if (d.mix == Mix::None || !d.read) return;
    const Value cur = d.read(d.ctx);
    switch (d.mix) {
        case Mix::Lerp1:
        case Mix::Lerp2:
        case Mix::Lerp3:
        case Mix::Lerp4: {
            const Value moved = d.relative ? Add(cur, d.given) : d.given;
            d.start = d.from ? moved : cur;
            d.end = d.from ? cur : moved;
            break;
        }
        case Mix::Slerp: {
            const Value moved = d.relative ? Value(cur.quat() * d.given.quat()) : d.given;
            d.start = d.from ? moved : cur;
            d.end = d.from ? cur : moved;
            break;
        }
        // The additive, punch and shake kinds use d.given or d.osc at each step instead, so
        // `relative` and `from` have no effect on them.
        default:
            d.start = cur;
            d.end = cur;
            break;
    }
}

void ApplyAt(TweenData& d, int cycle, float t) {
    if (!d.apply) return;
    // Reversing t before the ease makes the way back pass through the same eased values as the way
    // out.
    const bool back = d.loopType == LoopType::Yoyo && (cycle & 1);
    const float e = Progress(d, back ? 1.0f - t : t);
    Value v;
    switch (d.mix) {
        case Mix::None: return;
        case Mix::Lerp1:
        case Mix::Lerp2:
        case Mix::Lerp3:
        case Mix::Lerp4: {
            Value s = d.start, n = d.end;
            // From 0 to 10, cycle 2 runs from 20 to 30. Only the Lerp kinds do this; a rotation
            // set to Incremental repeats as with Restart.
            if (d.loopType == LoopType::Incremental && cycle > 0) {
                const float k = static_cast<float>(cycle);
                const Value change{d.end.x - d.start.x, d.end.y - d.start.y, d.end.z - d.start.z, d.end.w - d.start.w};
                const Value shift{change.x * k, change.y * k, change.z * k, change.w * k};
                s = Add(s, shift);
                n = Add(n, shift);
            }
            v = Value(MixF(s.x, n.x, e), MixF(s.y, n.y, e), MixF(s.z, n.z, e), MixF(s.w, n.w, e));
            break;
        }
        case Mix::Slerp:
            v = e == 0.0f ? d.start
                          : (e == 1.0f ? d.end : Value(Quaternion::SlerpUnclamped(d.start.quat(), d.end.quat(), e)));
            break;
        case Mix::AddLocal:
            v = e == 0.0f ? d.start : Value(d.start.quat() * Quaternion::Euler(d.given.v3() * e));
            break;
        case Mix::AddWorld:
            v = e == 0.0f ? d.start : Value(Quaternion::Euler(d.given.v3() * e) * d.start.quat());
            break;
        case Mix::Punch: v = WithOffset(d, PunchOffset(*d.osc, e)); break;
        case Mix::Shake: v = WithOffset(d, ShakeOffset(*d.osc, cycle, e)); break;
    }
    d.apply(d.ctx, v);
}

bool Goto(TweenData& d, double to);

// Moves a plain tween to `to` seconds on its own timeline (delay included).
bool GotoTween(TweenData& d, double to) {
    const double total = Total(d);
    to = std::clamp(to, 0.0, total);
    d.elapsed = to;
    if (!d.started) {
        if (to < d.delay) return true;
        if (!d.Alive()) {
            KillNow(d);
            return false;
        }
        d.started = true;
        Capture(d);
        if (!Fire(d, &Callbacks::onStart)) return false;
    }
    if (!d.Alive()) {
        KillNow(d);
        return false;
    }
    // A restarted tween is already started, so during a repeated delay this is 0 and holds the
    // tween at its start value.
    const double pos = std::max(0.0, to - d.delay);
    const double length = d.duration;
    int cycle = 0;
    float t = 1.0f;
    bool done = false;
    int completed;
    if (length <= 0.0) {
        // Zero duration: every update finishes a cycle.
        done = d.loops >= 0;
        cycle = done ? d.loops - 1 : d.completedLoops;
        completed = done ? d.loops : d.completedLoops + 1;
    } else if (d.loops >= 0 && pos >= length * d.loops) {
        // At the very end, floor would name a cycle past the last one: duration 2, 3 loops and pos
        // 6 would give cycle 3 with t 0. Cycle 2 with t 1 applies the end value instead.
        done = true;
        cycle = d.loops - 1;
        completed = d.loops;
    } else {
        const double c = std::floor(pos / length);
        cycle = static_cast<int>(c);
        t = static_cast<float>((pos - c * length) / length);
        completed = cycle;
    }
    ApplyAt(d, cycle, t);
    if (!Fire(d, &Callbacks::onUpdate)) return false;
    if (completed < d.completedLoops) d.completedLoops = completed;  // went back
    // A long step can cross several cycles: going from 1 completed to 4 calls OnStepComplete three
    // times, though only one value was applied.
    while (d.completedLoops < completed) {
        ++d.completedLoops;
        if (!Fire(d, &Callbacks::onStepComplete)) return false;
    }
    if (!done) {
        // Lets OnComplete fire again when a sequence that played backwards brings the tween to its
        // end once more.
        d.complete = false;
    } else if (!d.complete) {
        d.complete = true;
        if (!Fire(d, &Callbacks::onComplete)) return false;
    }
    return true;
}

void ResetOscillation(TweenData& d) {
    if (d.osc) {
        // -1 matches no segment or cycle, so the next ShakeOffset call inside the shake draws a
        // fresh path.
        d.osc->segment = -1;
        d.osc->segmentCycle = -1;
    }
}

bool RewindSequence(TweenData& d);

// Every started child back to its start, latest first so that the earliest start value is left.
bool RewindChildren(TweenData& d) {
    std::vector<SeqEntry>& entries = d.seq->entries;
    for (std::size_t k = entries.size(); k-- > 0;) {
        if (entries[k].child == kNone) continue;
        TweenData& c = At(entries[k].child);
        if (c.killed || !c.started) continue;
        if (c.seq)
            RewindSequence(c);
        else
            GotoTween(c, 0.0);
        // RewindSequence leaves `elapsed` to its caller. `started` stays set, so later cycles
        // reuse the start value captured in the first one.
        c.elapsed = 0.0;
        c.completedLoops = 0;
        c.complete = false;
        ResetOscillation(c);
        if (d.killed) return false;
    }
    return true;
}

bool RewindSequence(TweenData& d) {
    if (!RewindChildren(d)) return false;
    SequenceData& q = *d.seq;
    q.cycle = 0;
    q.timeline = 0.0;
    q.cycleStart = true;
    d.completedLoops = 0;
    d.complete = false;
    return true;
}

// Moves the sequence's timeline from where it is to `target`, driving children and callbacks.
bool RunSpan(TweenData& d, double target) {
    SequenceData& q = *d.seq;
    const double from = q.timeline;
    q.timeline = target;
    const std::size_t n = q.entries.size();
    if (target >= from) {
        // Spans are open at the start, so a callback at 0.5 fires in the span 0 to 0.5 and not
        // again in 0.5 to 1. The first span of a cycle includes its start; otherwise a callback at
        // 0 would be missed.
        const bool inclusive = q.cycleStart;
        q.cycleStart = false;
        for (std::size_t k = 0; k < n; ++k) {
            SeqEntry& e = q.entries[k];
            if (e.child == kNone) {
                if (e.time <= target && (e.time > from || (inclusive && e.time >= from)) && e.callback) {
                    Invoke(e.callback);
                    if (d.killed) return false;
                }
                continue;
            }
            TweenData& c = At(e.child);
            if (c.killed) continue;
            const double local = target - e.time;
            if (!c.started && local < c.delay) continue;  // not reached yet
            // Clamping lands a child exactly on its end however far the step goes past it; the
            // next line then leaves it alone on later steps.
            const double to = std::clamp(local, 0.0, Total(c));
            if (c.started && c.elapsed == to) continue;
            Goto(c, to);
            if (d.killed) return false;
        }
    } else {
        // Backwards, the latest entries go first, so where several write one property the earliest
        // has the last word. Callback entries do not fire in this direction.
        for (std::size_t k = n; k-- > 0;) {
            SeqEntry& e = q.entries[k];
            if (e.child == kNone) continue;
            TweenData& c = At(e.child);
            if (c.killed || !c.started) continue;
            const double to = std::clamp(target - e.time, 0.0, Total(c));
            if (c.elapsed == to) continue;
            Goto(c, to);
            if (d.killed) return false;
        }
    }
    return true;
}

// Timeline position `local` seconds into a cycle (odd Yoyo cycles run backwards). Linear stays in
// double so that children and callbacks land on their exact times.
double CycleTimeline(const TweenData& d, int cycle, double local) {
    const double length = d.seq->length;
    const bool back = d.loopType == LoopType::Yoyo && (cycle & 1);
    if (d.ease == Ease::Linear && !d.curve) return back ? length - local : local;
    if (length <= 0.0) return 0.0;
    const float t = static_cast<float>(local / length);
    return static_cast<double>(Progress(d, back ? 1.0f - t : t)) * length;
}

bool GotoSequence(TweenData& d, double to) {
    SequenceData& q = *d.seq;
    const double length = q.length;
    const bool infinite = d.loops < 0;
    to = std::clamp(to, 0.0, Total(d));
    d.elapsed = to;
    if (!d.started) {
        if (to < d.delay) return true;
        if (!d.Alive()) {
            KillNow(d);
            return false;
        }
        d.started = true;
        // stable_sort keeps entries of equal time in the order they were added. Sorting once is
        // enough, as Buildable refuses changes after the start.
        std::stable_sort(q.entries.begin(), q.entries.end(),
                         [](const SeqEntry& a, const SeqEntry& b) { return a.time < b.time; });
        q.cycle = 0;
        q.timeline = 0.0;
        q.cycleStart = true;
        if (!Fire(d, &Callbacks::onStart)) return false;
    }
    if (!d.Alive()) {
        KillNow(d);
        return false;
    }
    const double pos = std::max(0.0, to - d.delay);
    int cycle;
    double local;
    bool done = false;
    if (length <= 0.0) {
        done = !infinite;
        cycle = done ? d.loops - 1 : q.cycle;
        local = 0.0;
    } else if (!infinite && pos >= length * d.loops) {
        done = true;
        cycle = d.loops - 1;
        local = length;
    } else {
        const double c = std::floor(pos / length);
        cycle = static_cast<int>(c);
        local = pos - c * length;
    }
    // Cycles are not undone one by one: going to an earlier one rewinds to the first and plays
    // forward again from there.
    if (cycle < q.cycle && !RewindSequence(d)) return false;
    // Each cycle passed is played to its end, so a long step does not jump over its entries: with
    // length 1, a first step of 2.5 finishes cycles 0 and 1, then goes 0.5 into cycle 2.
    while (q.cycle < cycle) {
        if (!RunSpan(d, CycleTimeline(d, q.cycle, length))) return false;
        ++d.completedLoops;
        if (!Fire(d, &Callbacks::onStepComplete)) return false;
        ++q.cycle;
        if (d.loopType != LoopType::Yoyo) {
            if (!RewindChildren(d)) return false;
            q.timeline = 0.0;
            q.cycleStart = true;
        } else if ((q.cycle & 1) == 0) {
            // The backward cycle that just ended leads back to the beginning, so the forward one
            // starting there must include callbacks at its very start.
            q.cycleStart = true;
        }
    }
    if (!RunSpan(d, CycleTimeline(d, cycle, local))) return false;
    if (!Fire(d, &Callbacks::onUpdate)) return false;
    if (!done) {
        d.complete = false;
        return true;
    }
    // The loop above counts only the cycles before the last. This counts the last one, and not
    // again if the sequence is already done.
    if (d.completedLoops < d.loops) {
        d.completedLoops = d.loops;
        if (!Fire(d, &Callbacks::onStepComplete)) return false;
    }
    if (!d.complete) {
        d.complete = true;
        if (!Fire(d, &Callbacks::onComplete)) return false;
    }
    return true;
}

bool Goto(TweenData& d, double to) { return d.seq ? GotoSequence(d, to) : GotoTween(d, to); }

// Runs control calls that had to wait until their tween's update ended.
void RunOps() {
    Store& s = St();
    // CompleteNow and RestartNow call this too; the outer run picks up whatever they add.
    if (s.runningOps || s.ops.empty()) return;
    s.runningOps = true;
    for (std::size_t i = 0; i < s.ops.size();) {
        const Op op = s.ops[i];
        TweenData& d = At(op.index);
        if (!d.inUse || d.generation != op.generation || d.killed) {
            s.ops.erase(s.ops.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (Root(d).busy) {
            ++i;
            continue;
        }
        // Removed before it runs, because the call may add to `ops` and so move its storage.
        s.ops.erase(s.ops.begin() + static_cast<std::ptrdiff_t>(i));
        switch (op.kind) {
            case OpKind::Complete: CompleteNow(op.index, false); break;
            case OpKind::CompleteKill: CompleteNow(op.index, true); break;
            case OpKind::Restart: RestartNow(op.index, true); break;
            case OpKind::RestartNoDelay: RestartNow(op.index, false); break;
        }
        i = 0;  // the call may have unblocked or added others
    }
    s.runningOps = false;
}

// Looks at all slots, so nested tweens can match too. A child that was killed with its sequence
// earlier in the scan is not counted again, while a completion put off by a busy root is counted
// right away.
template <class Pred>
int KillWhere(Pred pred, bool complete) {
    Store& s = St();
    int count = 0;
    const std::uint32_t capacity = s.capacity;
    for (std::uint32_t i = 0; i < capacity; ++i) {
        TweenData& d = At(i);
        if (!d.inUse || d.killed || !pred(d)) continue;
        ++count;
        if (complete)
            CompleteNow(i, true);
        else
            KillNow(d);
    }
    Compact();
    return count;
}

template <class Pred>
bool AnyTweening(Pred pred) {
    Store& s = St();
    for (std::uint32_t i = 0; i < s.capacity; ++i) {
        const TweenData& d = At(i);
        // Paused tweens still count; completed ones that were kept without auto-kill do not.
        if (d.inUse && !d.killed && !d.complete && d.Alive() && pred(d)) return true;
    }
    return false;
}

}  // namespace

// Index 300 is slot 44 of block 1. There is no range check, so the index must lie below the
// capacity.
TweenData& At(std::uint32_t index) { return St().blocks[index >> kBlockShift][index & (kBlockSize - 1)]; }

TweenData* Resolve(const Tween& t) {
    const std::uint32_t index = TweenAccess::Index(t);
    if (index >= St().capacity) return nullptr;
    TweenData& d = At(index);
    return (d.inUse && d.generation == TweenAccess::Generation(t)) ? &d : nullptr;
}

TweenData* Live(const Tween& t) {
    TweenData* d = Resolve(t);
    return (d && !d->killed) ? d : nullptr;
}

Tween HandleOf(std::uint32_t index) { return TweenAccess::Make(index, At(index).generation); }

// A slot from the free list is in its default state except for the generation. It joins `active`
// at once, which can move that list, so loops that run callbacks go by index and not by iterator.
std::uint32_t Allocate() {
    Store& s = St();
    if (s.freeList.empty()) Grow();
    const std::uint32_t index = s.freeList.back();
    s.freeList.pop_back();
    At(index).inUse = true;
    s.active.push_back(index);
    return index;
}

Tween CreateValueTween(Mix mix, Object* owner, void* ctx, ApplyFn apply, ReadFn read, const Value& end, float duration,
                       std::unique_ptr<AccessorBase> accessor) {
    if (owner && !Object::IsAlive(owner)) return Tween();
    const std::uint32_t index = Allocate();
    TweenData& d = At(index);
    d.mix = mix;
    d.apply = apply;
    d.read = read;
    d.ctx = ctx;
    d.accessor = std::move(accessor);
    d.given = end;
    d.start = end;
    d.end = end;
    d.duration = duration > 0.0f ? duration : 0.0f;  // NaN too
    if (owner) {
        d.target = owner;
        d.targetLife = owner->Life();
        d.writeLife = d.targetLife;
    }
    return HandleOf(index);
}

void KillNow(TweenData& d) {
    if (!d.inUse || d.killed) return;
    // Set before any callback, so a Kill from within OnKill returns above. Children are killed
    // first, so their OnKill calls come before the sequence's own.
    d.killed = true;
    St().compactPending = true;
    if (d.seq)
        for (std::size_t k = 0; k < d.seq->entries.size(); ++k)
            if (const std::uint32_t c = d.seq->entries[k].child; c != kNone) KillNow(At(c));
    Call(d, &Callbacks::onKill);
}

void CompleteNow(std::uint32_t index, bool kill) {
    Store& s = St();
    TweenData& d = At(index);
    if (!d.inUse || d.killed) return;
    TweenData& root = Root(d);
    if (root.busy) {
        s.ops.push_back({index, d.generation, kill ? OpKind::CompleteKill : OpKind::Complete});
        return;
    }
    if (!d.complete) {
        if (!d.Alive()) {
            KillNow(d);
            return;
        }
        // With 4 cycles completed, `loops` becomes 5, which gives Total a finite end to go to.
        if (d.loops < 0) d.loops = d.completedLoops + 1;  // ends with the cycle it is in
        root.busy = true;
        Goto(d, Total(d));
        root.busy = false;
    }
    // Auto-kill spares nested tweens, as their sequence may rewind and play them again.
    if (!d.killed && (kill || (d.autoKill && d.parent == kNone))) KillNow(d);
    RunOps();
}

void RestartNow(std::uint32_t index, bool includeDelay) {
    Store& s = St();
    TweenData& d = At(index);
    if (!d.inUse || d.killed || d.parent != kNone) return;
    if (d.busy) {
        s.ops.push_back({index, d.generation, includeDelay ? OpKind::Restart : OpKind::RestartNoDelay});
        return;
    }
    if (d.started) {
        d.busy = true;
        if (d.seq)
            RewindSequence(d);
        else
            GotoTween(d, 0.0);
        d.busy = false;
        if (d.killed) return;
    }
    // `started` is left as it is: once set, OnStart does not fire again and the start value
    // captured first is used.
    d.elapsed = includeDelay ? 0.0 : d.delay;
    d.completedLoops = 0;
    d.complete = false;
    d.paused = false;
    ResetOscillation(d);
    RunOps();
}

}  // namespace tween_detail

using namespace tween_detail;

void TweenManager::Install() {
    Engine::AddStageHook(FrameStage::Tween, [] { Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    Engine::AddShutdownHook([] { KillAll(); }, ShutdownPhase::Teardown);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    Store& s = St();
    if (s.updating) return;  // a callback stepping the frame loop again
    s.updating = true;
    const float scaled = deltaTime > 0.0f ? deltaTime : 0.0f;
    const float unscaled = unscaledDeltaTime > 0.0f ? unscaledDeltaTime : 0.0f;
    const std::size_t n = s.active.size();  // tweens made during this update move from the next one
    for (std::size_t i = 0; i < n; ++i) {
        TweenData& d = At(s.active[i]);
        if (!d.inUse || d.killed || d.parent != kNone) continue;
        if (!d.Alive()) {  // paused and kept tweens die with their target too
            KillNow(d);
            continue;
        }
        if (d.paused || d.complete) continue;
        const float step = d.independent ? unscaled : scaled;
        // A tween that has not started goes on even then, so one without a delay can start in
        // frozen time.
        if (step == 0.0f && d.started) continue;  // frozen time: nothing moves
        d.busy = true;
        Goto(d, d.elapsed + step);
        d.busy = false;
        // Runs before the auto-kill below, so a Restart made in OnComplete clears `complete` and
        // the tween lives on.
        if (!s.ops.empty()) RunOps();
        if (d.complete && !d.killed && d.autoKill) KillNow(d);
    }
    s.updating = false;
    RunOps();
    Compact();
}

void TweenManager::KillAll(bool complete) {
    Store& s = St();
    // A few passes: OnKill callbacks may start new tweens, which die too.
    for (int pass = 0; pass < 4; ++pass) {
        bool any = false;
        // Tweens made by OnKill land past n and wait for the next pass; killed ones stay listed
        // but no longer set `any`.
        const std::size_t n = s.active.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t index = s.active[i];
            TweenData& d = At(index);
            if (!d.inUse || d.killed || d.parent != kNone) continue;
            any = true;
            if (complete)
                CompleteNow(index, true);
            else
                KillNow(d);
        }
        if (!any) break;
    }
    Compact();
}

int TweenManager::Kill(int id, bool complete) {
    return KillWhere([id](const TweenData& d) { return d.hasIntId && d.intId == id; }, complete);
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return KillWhere([&id](const TweenData& d) { return d.hasStringId && d.stringId == id; }, complete);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    // A tween cleared with SetTarget(nullptr) holds null, so a null target would otherwise match
    // it.
    if (!target) return 0;
    return KillWhere([target](const TweenData& d) { return d.target == target; }, complete);
}

bool TweenManager::IsTweening(int id) {
    return AnyTweening([id](const TweenData& d) { return d.hasIntId && d.intId == id; });
}

bool TweenManager::IsTweening(const std::string& id) {
    return AnyTweening([&id](const TweenData& d) { return d.hasStringId && d.stringId == id; });
}

bool TweenManager::IsTweening(const Object* target) {
    if (!target) return false;
    return AnyTweening([target](const TweenData& d) { return d.target == target; });
}

int TweenManager::PlayingCount() {
    int count = 0;
    for (const std::uint32_t index : St().active) {
        const TweenData& d = At(index);
        if (d.inUse && !d.killed && d.parent == kNone && !d.paused && !d.complete) ++count;
    }
    return count;
}

int TweenManager::ActiveCount() {
    int count = 0;
    for (const std::uint32_t index : St().active) {
        const TweenData& d = At(index);
        if (d.inUse && !d.killed && d.parent == kNone) ++count;
    }
    return count;
}

Tween TweenManager::DelayedCall(float delay, Tween::Callback callback, bool independentUpdate) {
    const std::uint32_t index = Allocate();
    TweenData& d = At(index);
    // With Mix::None nothing is read or written. The tween only waits, and its OnComplete carries
    // the callback, which does not run inside this function.
    d.mix = Mix::None;
    d.ease = Ease::Linear;
    d.delay = delay > 0.0f ? delay : 0.0f;
    d.independent = independentUpdate;
    d.callbacks = std::make_unique<Callbacks>();
    d.callbacks->onComplete = std::move(callback);
    return HandleOf(index);
}

void TweenManager::Reserve(int count) {
    // Storage grows by whole blocks: starting from empty, a count of 300 makes two, or 512 slots.
    Store& s = St();
    while (static_cast<int>(s.capacity) < count) Grow();
    s.active.reserve(static_cast<std::size_t>(std::max(count, 0)));
    s.ops.reserve(16);
}
