#pragma once
// Children in a grid of equal cells, filled row by row (or column by column) from a start corner. The
// column count comes from the constraint, or from how many cells fit the width when flexible.
#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner() const { return startCorner_; }
    void SetStartCorner(Corner c) { startCorner_ = c; }
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis a) { startAxis_ = a; }
    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(const Vector2& s) { cellSize_ = s; }
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(const Vector2& s) { spacing_ = s; }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint c) { constraint_ = c; }
    // At least 1.
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int n) { constraintCount_ = n < 1 ? 1 : n; }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void SetCellsAlongAxis(int axis);

    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Vector2 cellSize_{100.0f, 100.0f};
    Vector2 spacing_;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};
