#pragma once
// Base of the layout groups: places its active children (those not ignoring layout) inside its rect
// minus the padding, and reports the sizes it needs to its own parent's layout.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/TextAnchor.h"

class RectTransform;

struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    RectOffset() = default;
    RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
public:
    LayoutGroup();
    ~LayoutGroup() override;

    const RectOffset& padding() const { return padding_; }
    void SetPadding(const RectOffset& p) { padding_ = p; }
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a) { childAlignment_ = a; }
    RectTransform* rectTransform() const;
    // The children it lays out (valid after a layout pass began).
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }
    int layoutPriority() const override { return 0; }

protected:
    void CollectChildren();
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // 0 at the start of the axis (left / top), 0.5 centre, 1 end.
    float GetAlignmentOnAxis(int axis) const;
    // Where a block of `requiredSpaceWithoutPadding` starts on the axis, by the alignment.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child from the top-left corner of this rect: `pos` from the left (axis 0) or top (axis 1),
    // with its size along the axis set, or kept by the Position form. `scaleFactor` is the child's scale
    // when the group takes scales into account.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, float scaleFactor = 1.0f) const;
    void SetChildPositionAlongAxis(RectTransform* child, int axis, float pos, float scaleFactor = 1.0f) const;

    RectOffset padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
    std::vector<RectTransform*> rectChildren_;

private:
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};
