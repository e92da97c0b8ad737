/*
 * Turns calls on tween handles into reads and changes of the TweenData behind them. The handle
 * methods first resolve the handle through Live and do nothing, or give a neutral result, when the
 * tween is gone. Control calls hand the work to RestartNow, CompleteNow and KillNow, which deal
 * with calls made in the middle of an update. The lower half builds sequences: Buildable guards
 * the changes, while InsertChild and InsertCallbackAt add entries and keep up the length and
 * lastStart from which Append and Join take their times.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/math/AnimationCurve.h"
#include "engine/object/Debug.h"
#include "internal/TweenCore.h"

using namespace tween_detail;

namespace {

Callbacks& CallbacksOf(TweenData& d) {
    if (!d.callbacks) d.callbacks = std::make_unique<Callbacks>();
    return *d.callbacks;
}

// Whole span a nested tween takes up in its sequence, delay included: delay 0.5 with a 2 second
// cycle and 3 loops gives 6.5.
double FullLength(const TweenData& d) {
    const double cycle = d.seq ? d.seq->length : static_cast<double>(d.duration);
    return d.delay + cycle * std::max(1, d.loops);
}

}  // namespace

bool Tween::IsActive() const { return Live(*this) != nullptr; }

bool Tween::IsPlaying() const {
    const TweenData* d = Live(*this);
    if (!d) return false;
    // Only the outermost tween's pause counts, since Pause ignores nested ones, but a complete
    // tween at any level below it means that this one has nothing more to play.
    while (d->parent != kNone) {
        if (d->complete) return false;
        d = &At(d->parent);
    }
    return !d->paused && !d->complete;
}

bool Tween::IsComplete() const {
    const TweenData* d = Live(*this);
    return d && d->complete;
}

bool Tween::IsNested() const {
    const TweenData* d = Live(*this);
    return d && d->parent != kNone;
}

float Tween::Duration(bool includeLoops) const {
    const TweenData* d = Live(*this);
    if (!d) return 0.0f;
    const float cycle = d->seq ? static_cast<float>(d->seq->length) : d->duration;
    if (!includeLoops) return cycle;
    return d->loops < 0 ? -1.0f : cycle * static_cast<float>(d->loops);
}

float Tween::Elapsed() const {
    const TweenData* d = Live(*this);
    return d ? static_cast<float>(std::max(0.0, d->elapsed - d->delay)) : 0.0f;
}

int Tween::CompletedLoops() const {
    const TweenData* d = Live(*this);
    return d ? d->completedLoops : 0;
}

Object* Tween::target() const {
    const TweenData* d = Live(*this);
    return d ? d->target : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenData* d = Live(*this)) {
        d->ease = ease;
        // Progress prefers a curve to the ease, so an earlier curve has to go for the new ease to
        // show.
        d->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    TweenData* d = Live(*this);
    if (d && curve.length() > 0) d->curve = std::make_unique<AnimationCurve>(curve);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A nested tween's place in its sequence was fixed when it was added.
    TweenData* d = Live(*this);
    if (d && !d->started && d->parent == kNone) d->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    TweenData* d = Live(*this);
    // A nested tween keeps its loops because InsertChild has already used them to work out the
    // sequence's length.
    if (d && d->parent == kNone) {
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}

Tween& Tween::SetId(int id) {
    if (TweenData* d = Live(*this)) {
        d->hasIntId = true;
        d->intId = id;
    }
    return *this;
}

Tween& Tween::SetId(const std::string& id) {
    if (TweenData* d = Live(*this)) {
        d->hasStringId = true;
        d->stringId = id;
    }
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    if (TweenData* d = Live(*this)) {
        d->target = target;
        d->targetLife = target ? target->Life() : nullptr;
    }
    return *this;
}

Tween& Tween::SetIndependentUpdate(bool independent) {
    if (TweenData* d = Live(*this)) d->independent = independent;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TweenData* d = Live(*this);
    // Capture reads `relative` and `from` once, at the start, so a later change would have no
    // effect.
    if (d && !d->started) d->relative = relative;
    return *this;
}

Tween& Tween::SetFrom(bool from) {
    TweenData* d = Live(*this);
    if (d && !d->started) d->from = from;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenData* d = Live(*this)) d->autoKill = autoKill;
    return *this;
}

Tween& Tween::OnStart(Callback fn) {
    if (TweenData* d = Live(*this)) CallbacksOf(*d).onStart = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(Callback fn) {
    if (TweenData* d = Live(*this)) CallbacksOf(*d).onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(Callback fn) {
    if (TweenData* d = Live(*this)) CallbacksOf(*d).onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(Callback fn) {
    if (TweenData* d = Live(*this)) CallbacksOf(*d).onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(Callback fn) {
    if (TweenData* d = Live(*this)) CallbacksOf(*d).onKill = std::move(fn);
    return *this;
}

void Tween::Pause() {
    TweenData* d = Live(*this);
    if (d && d->parent == kNone) d->paused = true;
}

void Tween::Play() {
    TweenData* d = Live(*this);
    if (d && d->parent == kNone) d->paused = false;
}

void Tween::Restart(bool includeDelay) {
    TweenData* d = Live(*this);
    if (d && d->parent == kNone) RestartNow(index_, includeDelay);
}

void Tween::Complete() {
    TweenData* d = Live(*this);
    if (d && d->parent == kNone) CompleteNow(index_, false);
}

void Tween::Kill(bool complete) {
    TweenData* d = Live(*this);
    // Unlike the other control calls, this accepts a nested tween. Its slot stays reserved until
    // the sequence is freed, so the sequence's entry does not come to point at a reused one.
    if (!d) return;
    if (complete)
        CompleteNow(index_, true);
    else
        KillNow(*d);
}

// ---------------------------------------------------------------------------------------------------

namespace {

// The sequence, when it can still be built.
TweenData* Buildable(const TweenSequence& s) {
    TweenData* d = Live(s);
    if (!d || !d->seq) return nullptr;
    // GotoSequence sorts the entries at the start and RunSpan walks them, so they must not change
    // after that; a parent, for its part, has already counted this sequence's length.
    if (d->started || d->parent != kNone) {
        Debug::LogWarning("A tween sequence can only be built before it starts and while it is not nested.");
        return nullptr;
    }
    return d;
}

void InsertChild(const TweenSequence& s, double at, const Tween& tween) {
    TweenData* q = Buildable(s);
    if (!q) return;
    TweenData* c = Live(tween);
    // Neither side has a parent, by the check below and the one in Buildable, so refusing the
    // sequence itself is enough to rule out a loop of parents.
    if (!c || c == q) return;
    if (c->parent != kNone || c->started) {
        Debug::LogWarning("A tween already nested or already playing cannot be added to a sequence.");
        return;
    }
    if (c->loops < 0) {
        Debug::LogWarning("A tween with infinite loops plays one cycle inside a sequence.");
        c->loops = 1;
    }
    at = std::max(0.0, at);
    c->parent = TweenAccess::Index(s);
    c->paused = false;
    // The child may have waited out part of its delay on its own; inside the sequence its time
    // counts from 0 at e.time.
    c->elapsed = 0.0;
    SequenceData& sd = *q->seq;
    SeqEntry e;
    e.time = at;
    e.child = TweenAccess::Index(tween);
    sd.entries.push_back(std::move(e));
    // With a length of 2, appending a tween of delay 0.5 and two 1 second cycles puts it at 2 and
    // makes the length 4.5; a Join after it starts at 2 as well.
    sd.length = std::max(sd.length, at + FullLength(*c));
    sd.lastStart = at;
}

void InsertCallbackAt(TweenData& q, double at, Tween::Callback fn) {
    SequenceData& sd = *q.seq;
    SeqEntry e;
    e.time = std::max(0.0, at);
    e.callback = std::move(fn);
    // lastStart is left alone, so a Join after a callback still lines up with the last tween.
    sd.length = std::max(sd.length, e.time);
    sd.entries.push_back(std::move(e));
}

}  // namespace

TweenSequence TweenSequence::Create() {
    const std::uint32_t index = Allocate();
    TweenData& d = At(index);
    d.mix = Mix::None;
    d.ease = Ease::Linear;
    d.seq = std::make_unique<SequenceData>();
    return TweenAccess::MakeSequence(index, d.generation);
}

TweenSequence& TweenSequence::Append(Tween tween) {
    if (TweenData* q = Buildable(*this)) InsertChild(*this, q->seq->length, tween);
    return *this;
}

TweenSequence& TweenSequence::Join(Tween tween) {
    if (TweenData* q = Buildable(*this)) InsertChild(*this, q->seq->lastStart, tween);
    return *this;
}

TweenSequence& TweenSequence::Insert(float atTime, Tween tween) {
    InsertChild(*this, atTime, tween);
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    // Only the length grows, so the next Append leaves a gap while a Join still goes to the last
    // tween's start.
    if (TweenData* q = Buildable(*this)) q->seq->length += std::max(0.0f, seconds);
    return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
    TweenData* q = Buildable(*this);
    if (!q || !(seconds > 0.0f)) return *this;
    SequenceData& sd = *q->seq;
    for (SeqEntry& e : sd.entries) e.time += seconds;
    sd.length += seconds;
    // Moves along with the entries: with an interval of 2 a last tween at 1 goes to 3, and a later
    // Join must follow it there.
    sd.lastStart += seconds;
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(Tween::Callback fn) {
    if (TweenData* q = Buildable(*this)) InsertCallbackAt(*q, q->seq->length, std::move(fn));
    return *this;
}

TweenSequence& TweenSequence::InsertCallback(float atTime, Tween::Callback fn) {
    if (TweenData* q = Buildable(*this)) InsertCallbackAt(*q, atTime, std::move(fn));
    return *this;
}
