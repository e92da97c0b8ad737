/*
 * Builds, edits and samples a list of keys. SetKeys establishes the rule the rest relies on: times
 * ascend and no two are equal. AddKey and RemoveKey preserve that order, and Evaluate needs it
 * both for its binary search and to have a non-zero time span between neighbours.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero in the slope, so one key remains and the curve holds
    // valueStart.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, valueStart)});
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe(timeStart, value)});
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Stability matters: among equal times the key given first stays in front, and the unique step
    // below keeps that one.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    // Two keys at one time leave no segment between them; the first one wins, as AddKey does.
    keys.erase(
        std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
        keys.end());
    keys_ = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it =
        std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    // lower_bound yields the first key not earlier than the new one, so this is the only key that
    // can share its time.
    if (it != keys_.end() && it->time == key.time) return -1;
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    if (index >= 0 && index < length()) keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // The negated comparison also sends a NaN time here instead of into the search.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The clamps above guarantee a key on each side, so both it and it - 1 are valid.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for the two values and two tangents; tangents are slopes per unit of time,
    // hence the dt factor. Flat keys (0, 0) and (2, 10) at time 0.5 give s = 0.25, h01 = 0.15625
    // and the result 1.5625.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}
