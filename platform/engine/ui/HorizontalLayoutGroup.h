/*
 * Lays children out in a row through the shared base, with one override for each layout pass.
 */
#pragma once
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

// Children left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
};
