#pragma once
// The root of a UI tree. A root canvas in a screen-space mode sizes its RectTransform to the screen
// (divided by the scale factor, which a CanvasScaler on the same object computes), so that world units
// under it are screen pixels with the origin at the bottom-left. Nested canvases draw with their root's
// order unless they override sorting.
//
// Layout runs before rendering: the first canvas (or layout group, or content size fitter) made after
// Engine::Init registers a PreRender stage hook that resizes root canvases and rebuilds every layout
// group and content size fitter.
// ForceUpdateCanvases does the same at once.
//
// Screen-space camera canvases are treated as overlays (no projection through the camera); world-space
// canvases keep their own RectTransform, are drawn by the 3D pass and are not ray cast.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"

class Camera;
class Canvas;
class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// One graphic as the renderer draws it this frame (see Canvas::BuildDrawList). Pointers are valid for
// the frame only.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;      // the nearest canvas above the graphic
    Canvas* sortCanvas = nullptr;  // the root or sorting-override canvas whose order applies
    int sortingOrder = 0;
    bool worldSpace = false;
    Vector3 corners[4];  // world corners: bottom-left, top-left, top-right, bottom-right
    Color color;         // graphic colour x transition tint, alpha x canvas-group alpha
    float groupAlpha = 1.0f;
    bool clipped = false;        // inside a RectMask2D or Mask: draw only within clipRect
    Rect clipRect;               // world x/y
    bool visible = true;         // false for a Mask's graphic with showMaskGraphic off (still ray cast)
    bool blocksRaycasts = true;  // the canvas groups above let ray casts hit it
};

class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    // Its own order; see renderSortingOrder for the one it draws with.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value) { overrideSorting_ = value; }
    Camera* worldCamera() const { return worldCamera_; }
    void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    bool pixelPerfect() const { return pixelPerfect_; }
    void SetPixelPerfect(bool v) { pixelPerfect_ = v; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The root's scale factor (1 unless a CanvasScaler or SetScaleFactor says otherwise).
    float scaleFactor() const;
    void SetScaleFactor(float factor);
    // The order it draws with: its own for root and override canvases, else its parent canvas's.
    int renderSortingOrder() const;
    // The canvas whose order this one draws with (itself for roots and overrides).
    Canvas* sortingCanvas() const;
    RectTransform* rectTransform() const;

    // Resizes root canvases to the screen and rebuilds every layout now.
    static void ForceUpdateCanvases();
    // Every live canvas, in creation order.
    static const std::vector<Canvas*>& allCanvases();
    // Active root and sorting-override canvases in draw order (world-space first, then by order, then by
    // creation); later ones draw on top.
    static std::vector<Canvas*> SortedCanvases();
    // Every visible graphic of every active canvas, back to front.
    static std::vector<UIDrawItem> BuildDrawList();

    // Sizes a root screen-space canvas's RectTransform to the screen and scale factor.
    void UpdateRootRect();

    void Awake() override;
    void OnEnable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    Camera* worldCamera_ = nullptr;
    float planeDistance_ = 100.0f;
    bool pixelPerfect_ = false;
    float referencePixelsPerUnit_ = 100.0f;
    float scaleFactor_ = 1.0f;
};
