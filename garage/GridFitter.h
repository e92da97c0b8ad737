#pragma once
// Two columns that fill the width: once the first layout has settled (two frames), the grid's cells
// become half this rect's width minus 55 wide, keeping their height.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"
#include "engine/ui/GridLayoutGroup.h"

class GridFitter : public Behaviour {
public:
    static constexpr float kCellMargin = 55.0f;

    Ref<GridLayoutGroup> LayoutGroup;  // the grid on this object when unset

    void Start() override;

private:
    Routine Fit();
};
