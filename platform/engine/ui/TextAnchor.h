#pragma once
// Where text (or a layout group's children) sits inside a rect. The order matters: value % 3 is the
// column (left, centre, right) and value / 3 the row (upper, middle, lower).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
