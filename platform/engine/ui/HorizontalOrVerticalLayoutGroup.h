#pragma once
// Children in a row (horizontal) or column (vertical), `spacing` apart. With child control the group
// sets the children's sizes from their min/preferred/flexible sizes; with force expand every child
// takes a share of the spare room (flexible at least 1).
#include "engine/ui/LayoutGroup.h"

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    void SetChildForceExpandWidth(bool v) { forceExpand_[0] = v; }
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpandHeight(bool v) { forceExpand_[1] = v; }
    bool childControlWidth() const { return control_[0]; }
    void SetChildControlWidth(bool v) { control_[0] = v; }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlHeight(bool v) { control_[1] = v; }
    bool childScaleWidth() const { return scale_[0]; }
    void SetChildScaleWidth(bool v) { scale_[0] = v; }
    bool childScaleHeight() const { return scale_[1]; }
    void SetChildScaleHeight(bool v) { scale_[1] = v; }
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool v) { reverse_ = v; }

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, float& min, float& preferred, float& flexible) const;

    float spacing_ = 0.0f;
    bool forceExpand_[2] = {true, true};
    bool control_[2] = {true, true};
    bool scale_[2] = {false, false};
    bool reverse_ = false;
};
