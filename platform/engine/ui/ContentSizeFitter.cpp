/*
 * Resizes the object's own rect, one axis at a time, to the minimum or preferred size that
 * LayoutUtility reports; the constructor registers the component as a layout controller and the
 * destructor takes it out again.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

ContentSizeFitter::ContentSizeFitter() {
    ui_detail::Registry().layoutControllers.push_back(this);
    ui_detail::EnsureFrameHooks();
}
ContentSizeFitter::~ContentSizeFitter() {
    ui_detail::Unregister(ui_detail::Registry().layoutControllers, static_cast<Behaviour*>(this));
}

void ContentSizeFitter::SetLayoutHorizontal() { HandleSelfFittingAlongAxis(0); }
void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
    const FitMode fit = fit_[axis];
    auto* rt = dynamic_cast<RectTransform*>(transform());
    // An unconstrained axis keeps its size, and an object whose transform is not a RectTransform
    // is left alone.
    if (fit == FitMode::Unconstrained || !rt) return;
    const float size =
        fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}
