#pragma once
// Sizes its own rect to the min or preferred size of its content (its layout group or text).
#include "engine/object/Behaviour.h"
#include "engine/ui/ILayoutElement.h"

class RectTransform;

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    ContentSizeFitter();
    ~ContentSizeFitter() override;

    FitMode horizontalFit() const { return fit_[0]; }
    void SetHorizontalFit(FitMode m) { fit_[0] = m; }
    FitMode verticalFit() const { return fit_[1]; }
    void SetVerticalFit(FitMode m) { fit_[1] = m; }

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void HandleSelfFittingAlongAxis(int axis);
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};
