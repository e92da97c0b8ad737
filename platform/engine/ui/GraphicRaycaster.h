#pragma once
// Lets pointer events hit the graphics of the canvas on the same object (graphics whose nearest canvas
// it is; a nested canvas needs its own raycaster).
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/EventHandlers.h"

class Canvas;
struct UIDrawItem;

class GraphicRaycaster : public Behaviour {
public:
    enum class BlockingObjects { None, TwoD, ThreeD, All };  // kept for scene data; nothing 3D blocks UI

    // Skip graphics turned away from the viewer.
    bool ignoreReversedGraphics() const { return ignoreReversed_; }
    void SetIgnoreReversedGraphics(bool v) { ignoreReversed_ = v; }
    BlockingObjects blockingObjects() const { return blocking_; }
    void SetBlockingObjects(BlockingObjects b) { blocking_ = b; }
    Canvas* canvas() const;

    // Hits on this raycaster's canvas, topmost first.
    void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& results) const;

    // Hits in a draw list (Canvas::BuildDrawList), topmost first: ray-cast targets of screen-space
    // canvases with an enabled raycaster, not blocked by canvas groups, inside their masks and rects.
    // `only` limits the search to graphics of that canvas.
    static void RaycastDrawList(const std::vector<UIDrawItem>& items, const Vector2& screenPoint,
                                std::vector<RaycastResult>& results, const Canvas* only = nullptr);

private:
    bool ignoreReversed_ = true;
    BlockingObjects blocking_ = BlockingObjects::None;
};
