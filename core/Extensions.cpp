#include "core/Extensions.h"

#include "engine/object/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace Orvan {

void Extensions::SetLimits(Slider* slider, float min, float max) {
    if (!slider) return;
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
}

void Extensions::SetLimits(Slider* slider, float min, float max, bool wholeNumbers) {
    if (!slider) return;
    slider->SetWholeNumbers(wholeNumbers);
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
}

void Extensions::SetLimits(Slider* slider, const SliderLimit& limits) {
    SetLimits(slider, limits.Min, limits.Max, limits.WholeNumbers);
}

void Extensions::ScrollTo(ScrollRect* scroll, RectTransform* target) { ScrollTo(scroll, target, Vector2(0, 0)); }

void Extensions::ScrollTo(ScrollRect* scroll, RectTransform* target, const Vector2& offset) {
    if (!scroll || !target || !scroll->content()) return;
    Canvas::ForceUpdateCanvases();
    RectTransform* content = scroll->content();
    Transform* view = scroll->transform();
    const float contentX = view->InverseTransformPoint(content->position()).x;
    const float targetX = view->InverseTransformPoint(target->position()).x;
    Vector2 p = content->anchoredPosition();
    p.x = offset.x + (contentX - targetX);
    content->SetAnchoredPosition(p);
}

namespace {
Routine SetPositionLater(Ref<ScrollRect> scroll, bool vertical, float position, int afterFrames) {
    for (int i = 0; i < afterFrames; ++i) co_await WaitForEndOfFrame{};
    if (!scroll) co_return;
    if (vertical)
        scroll->SetVerticalNormalizedPosition(position);
    else
        scroll->SetHorizontalNormalizedPosition(position);
}
}  // namespace

Coroutine Extensions::SetVerticalPosition(ScrollRect* scroll, float normalizedPosition, int afterFrames) {
    if (!scroll) return {};
    return scroll->StartCoroutine(SetPositionLater(scroll, true, normalizedPosition, afterFrames));
}

Coroutine Extensions::SetHorizontalPosition(ScrollRect* scroll, float normalizedPosition, int afterFrames) {
    if (!scroll) return {};
    return scroll->StartCoroutine(SetPositionLater(scroll, false, normalizedPosition, afterFrames));
}

}  // namespace Orvan
