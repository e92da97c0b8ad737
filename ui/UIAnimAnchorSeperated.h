#pragma once
// Moves a rect's anchored position with each coordinate given on its own; a coordinate left at +infinity
// is not animated (it keeps whatever it is).
#include <limits>

#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"
#include "ui/UITweenAnimBase.h"

class RectTransform;

namespace UIAnimation {

class UIAnimAnchorSeperated : public UITweenAnimBase {
public:
    static constexpr float Keep = std::numeric_limits<float>::infinity();

    Ref<RectTransform> transRect;  // this object's rect when unset
    float AnchorXShow = Keep;
    float AnchorYShow = Keep;
    float AnchorXHide = Keep;
    float AnchorYHide = Keep;
    // The position before the first show (taken while it is still (0, 0)).
    Vector2 originalAnchor = Vector2(0, 0);
    // Hide back to originalAnchor instead of the hide coordinates.
    bool useOriginalOnHide = false;

    void ShowAnimation() override;
    void HideAnimation() override;
    void ShowInEditor() override;
    void HideInEditor() override;

private:
    RectTransform* Target() const;
    Tween MoveTo(RectTransform* rt, float x, float y, float duration) const;
};

}  // namespace UIAnimation
