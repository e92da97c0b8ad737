/*
 * Collects movement during a frame and turns it into a scaled delta, two axes and touch events.
 * Finger callbacks just accumulate; EndFrame adds the scripted drag, clears what was collected and
 * then fires the events.
 */
#include "engine/input/TouchPad.h"

#include "engine/input/TouchControls.h"

std::string TouchPad::horizontalAxisName() const {
    return horizontalAxis_.empty() ? controlName() + "-X" : horizontalAxis_;
}
std::string TouchPad::verticalAxisName() const { return verticalAxis_.empty() ? controlName() + "-Y" : verticalAxis_; }

void TouchPad::OnFingerDown(const Vector2&) {
    started_ = true;
    fingerDelta_ = Vector2::zero;
}
void TouchPad::OnFingerMove(const Vector2&, const Vector2& delta) { fingerDelta_ += delta; }
void TouchPad::OnFingerUp(const Vector2&, bool) { released_ = true; }

void TouchPad::EndFrame() {
    Vector2 scriptedDelta;
    bool scriptedRelease = false;
    TouchControls::ScriptedPad(controlName(), scriptedDelta, scriptedRelease);
    delta_ = (fingerDelta_ + scriptedDelta) * sensitivity_;
    // A script has no finger-down, so its first non-zero drag counts as the start. scriptedTouch_
    // then suppresses further starts until a scripted release.
    const bool start = started_ || (!scriptedTouch_ && scriptedDelta != Vector2::zero);
    if (scriptedDelta != Vector2::zero) scriptedTouch_ = true;
    const bool release = released_ || scriptedRelease;
    if (scriptedRelease) scriptedTouch_ = false;
    started_ = released_ = false;
    fingerDelta_ = Vector2::zero;

    // Published before the events, so handlers can already read this pad's movement through
    // GetAxis.
    TouchControls::PublishAxis(horizontalAxisName(), delta_.x);
    TouchControls::PublishAxis(verticalAxisName(), delta_.y);
    if (start) onTouchStart_.Invoke();
    if (delta_ != Vector2::zero) onDrag_.Invoke(delta_);
    if (release) onRelease_.Invoke();
}

void TouchPad::ResetState() {
    fingerDelta_ = delta_ = Vector2::zero;
    started_ = released_ = scriptedTouch_ = false;
}
