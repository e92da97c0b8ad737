/*
 * Measures and places children along one axis at a time for both rows and columns. CalcAlongAxis
 * sums the children's sizes on the main axis or takes the largest on the cross axis, and stores
 * the totals. SetChildrenAlongAxis later reads those totals to share out the rect's real size, so
 * the calculation for an axis must come before its placement. Both get each child's sizes from
 * GetChildSizes, which keeps measuring and placing consistent.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, float& min, float& preferred,
                                                    float& flexible) const {
    // Without control the child keeps its current size, which serves as both minimum and
    // preferred.
    if (!control_[axis]) {
        min = child->sizeDelta()[axis];
        preferred = min;
        flexible = 0.0f;
    } else {
        LayoutUtility::GetSizes(child, axis, min, preferred, flexible);
    }
    if (forceExpand_[axis]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0.0f;
    // True on the cross axis: for a row (isVertical false) axis 0 gives false and axis 1 gives
    // true.
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, pref, flex;
        GetChildSizes(child, axis, min, pref, flex);
        if (scale_[axis]) {
            const float s = child->localScale()[axis];
            min *= s;
            pref *= s;
            flex *= s;
        }
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(pref + padding, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += pref + spacing_;
            totalFlexible += flex;
        }
    }
    if (!alongOtherAxis && !rectChildren_.empty()) {
        // The loop adds a gap after each child, one too many: three children of 50 with spacing 10
        // sum to 180, less 10 is 170.
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    // A child may report a preferred size below its minimum, so the total is raised to keep the
    // range valid.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const float size = rt->rect().size()[axis];
    const float alignment = GetAlignmentOnAxis(axis);
    const float padding = static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    const bool alongOtherAxis = isVertical != (axis == 1);
    auto place = [&](RectTransform* child, float pos, float childSize, float scale) {
        if (control_[axis]) {
            SetChildAlongAxis(child, axis, pos, childSize, scale);
        } else {
            // The child's size is left alone, so it is shifted by its share of the cell's spare
            // room instead.
            const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
            SetChildPositionAlongAxis(child, axis, pos + offsetInCell, scale);
        }
    };
    if (alongOtherAxis) {
        const float inner = size - padding;
        for (RectTransform* child : rectChildren_) {
            float min, pref, flex;
            GetChildSizes(child, axis, min, pref, flex);
            const float scale = scale_[axis] ? child->localScale()[axis] : 1.0f;
            // With 200 inside the padding, a child with minimum 50 and preferred 120 gets 120, or
            // the full 200 if flexible. With less than 50 it keeps its minimum and overflows.
            const float required = Mathf::Clamp(inner, min, flex > 0.0f ? size : pref);
            const float start = GetStartOffset(axis, required * scale);
            place(child, start, required, scale);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding_.left : padding_.top);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0.0f) {
        // When no child is flexible the spare room goes to alignment; padding comes off because
        // the stored total includes it.
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - padding);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0.0f;
    // At size 150 with totals of 100 and 200 this is 0.5, so each child sits halfway between its
    // minimum and preferred size. Below the total minimum it stays 0. Equal totals skip the
    // division by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    const size_t n = rectChildren_.size();
    for (size_t k = 0; k < n; ++k) {
        // Reversing changes only the order of placement, not rectChildren_ itself.
        RectTransform* child = rectChildren_[reverse_ ? n - 1 - k : k];
        float min, pref, flex;
        GetChildSizes(child, axis, min, pref, flex);
        const float scale = scale_[axis] ? child->localScale()[axis] : 1.0f;
        // A surplus of 60 over a total flexible size of 3 makes the multiplier 20, so a child with
        // flexible 2 grows by 40.
        const float childSize = Mathf::Lerp(min, pref, minMaxLerp) + flex * flexibleMultiplier;
        place(child, pos, childSize, scale);
        pos += childSize * scale + spacing_;
    }
}
