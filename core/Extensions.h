#pragma once
// Conveniences on engine UI types.
#include "core/SliderLimit.h"
#include "engine/math/Vector2.h"
#include "engine/object/Routine.h"

class RectTransform;
class ScrollRect;
class Slider;

namespace Orvan {

class Extensions {
public:
    static void SetLimits(Slider* slider, float min, float max);
    static void SetLimits(Slider* slider, float min, float max, bool wholeNumbers);
    static void SetLimits(Slider* slider, const SliderLimit& limits);

    // Scrolls horizontally so that `target` lines up with the content's origin, shifted by offset.x.
    static void ScrollTo(ScrollRect* scroll, RectTransform* target);
    static void ScrollTo(ScrollRect* scroll, RectTransform* target, const Vector2& offset);

    // After `afterFrames` ends of frame, sets the normalized position (a routine run by the scroll view).
    static Coroutine SetVerticalPosition(ScrollRect* scroll, float normalizedPosition, int afterFrames);
    static Coroutine SetHorizontalPosition(ScrollRect* scroll, float normalizedPosition, int afterFrames);
};

}  // namespace Orvan
