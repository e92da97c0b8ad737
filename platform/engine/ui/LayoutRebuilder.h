#pragma once
// Runs the layout passes over a subtree at once (normally the frame's PreRender stage does it).
class RectTransform;

class LayoutRebuilder {
public:
    // Calculates the layout sizes of `layoutRoot`'s subtree, children first, and sets the rects of
    // its layout controllers, parents first: horizontally, then vertically.
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
};
