/*
 * Reports the size a grid of equal cells needs, then places the children in it. The horizontal
 * input pass turns the child count and constraint into column counts, and the vertical one derives
 * rows, reading the rect's width when the grid is flexible. SetCellsAlongAxis sizes the children
 * in the horizontal pass and positions them on both axes in the vertical pass, so the passes must
 * run in that order.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace {
// Rounds up for non-negative counts: 7 children in threes give (7 + 2) / 3 = 3 lines.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }
}  // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    // The base pass runs first because the count below reads rectChildren_.
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren_.size());
    int minColumns = 0, preferredColumns = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(n, constraintCount_);
    } else {
        minColumns = 1;
        // A flexible grid prefers a roughly square shape: 10 children give ceil(3.16) = 4 columns,
        // though it accepts a single one.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    const float pad = static_cast<float>(padding_.horizontal());
    // Each column is counted with a gap after it, so one gap comes off: 3 columns of 100 with
    // spacing 10 need 330 - 10 = 320 plus padding.
    SetLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
                          pad + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1.0f,
                          0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren_.size());
    int minRows = 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilDiv(n, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        RectTransform* rt = rectTransform();
        // Needs the final width, so the horizontal layout must already have been applied.
        const float width = rt ? rt->rect().width : 0.0f;
        // The added spacing makes up for the last cell having no gap: 320 wide gives 330 / 110 = 3
        // columns. The 0.001 stops rounding error from losing an exact fit, and the minimum of 1
        // keeps a column in a rect narrower than a cell.
        const int cellCountX = std::max(
            1, static_cast<int>(std::floor((width - static_cast<float>(padding_.horizontal()) + spacing_.x + 0.001f) /
                                           (cellSize_.x + spacing_.x))));
        minRows = CeilDiv(n, cellCountX);
    }
    const float pad = static_cast<float>(padding_.vertical());
    const float h = pad + (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    SetLayoutInputForAxis(h, h, -1.0f, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    const int n = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes first; positions in the vertical pass, when both counts are known.
        for (RectTransform* child : rectChildren_) {
            Vector2 sd = child->sizeDelta();
            sd.x = cellSize_.x;
            sd.y = cellSize_.y;
            // With both anchors on the same corner the size delta is the actual size, so both
            // dimensions are fixed here.
            child->SetLayout(Vector2(0, 1), Vector2(0, 1), child->pivot(), child->anchoredPosition(), sd);
        }
        return;
    }
    RectTransform* rt = rectTransform();
    if (!rt || n == 0) return;
    const float width = rt->rect().width, height = rt->rect().height;
    int cellCountX = 1, cellCountY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellCountX = constraintCount_;
        if (n > cellCountX) cellCountY = CeilDiv(n, cellCountX);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellCountY = constraintCount_;
        if (n > cellCountY) cellCountX = CeilDiv(n, cellCountY);
    } else {
        auto fit = [](float space, float cell, float gap) {
            if (cell + gap <= 0.0f) return INT_MAX;
            return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
        };
        cellCountX = fit(width - static_cast<float>(padding_.horizontal()), cellSize_.x, spacing_.x);
        cellCountY = fit(height - static_cast<float>(padding_.vertical()), cellSize_.y, spacing_.y);
    }
    // The enum order encodes the corner: the remainder picks right, the quotient picks lower, so
    // LowerRight (3) gives 1 and 1.
    const int cornerX = static_cast<int>(startCorner_) % 2;
    const int cornerY = static_cast<int>(startCorner_) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis_ == Axis::Horizontal) {
        perMainAxis = cellCountX;
        // Counts only the cells in use, so 2 children with room for 5 columns are aligned as a
        // block 2 wide. The early return for n == 0 keeps the upper bound at 1 or more.
        actualX = Mathf::Clamp(cellCountX, 1, n);
        actualY = Mathf::Clamp(cellCountY, 1, CeilDiv(n, perMainAxis));
    } else {
        perMainAxis = cellCountY;
        actualY = Mathf::Clamp(cellCountY, 1, n);
        actualX = Mathf::Clamp(cellCountX, 1, CeilDiv(n, perMainAxis));
    }
    const Vector2 required(static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
                           static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y);
    const Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < n; ++i) {
        int posX, posY;
        if (startAxis_ == Axis::Horizontal) {
            // With 3 per row, child 4 lands in column 1, row 1.
            posX = i % perMainAxis;
            posY = i / perMainAxis;
        } else {
            posX = i / perMainAxis;
            posY = i % perMainAxis;
        }
        // Mirrors within the used columns, so in a block 3 wide column 0 becomes 2 and a short
        // last row gathers at the right.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        RectTransform* child = rectChildren_[static_cast<size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(posX), cellSize_.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(posY), cellSize_.y);
    }
}
