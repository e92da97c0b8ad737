/*
 * Keeps a control listed in TouchControls while it is enabled, and prefers its own name and rect
 * over the fallbacks.
 */
#include "engine/input/TouchControl.h"

#include "engine/input/TouchControls.h"

TouchControl::~TouchControl() {
    // OnDisable clears listed_, so this runs only if that was not called first.
    if (listed_) TouchControls::Unregister(this);
}

const std::string& TouchControl::controlName() const { return controlName_.empty() ? name() : controlName_; }

void TouchControl::SetScreenRect(const Rect& rect) {
    rect_ = rect;
    hasRect_ = true;
}

bool TouchControl::GetScreenRect(Rect& out) const {
    if (hasRect_) {
        out = rect_;
        return true;
    }
    return TouchControls::ProvideScreenRect(this, out);
}

void TouchControl::OnEnable() {
    listed_ = true;
    TouchControls::Register(this);
}

void TouchControl::OnDisable() {
    listed_ = false;
    TouchControls::Unregister(this);
    finger_ = kNoFinger;
    ResetState();
}
