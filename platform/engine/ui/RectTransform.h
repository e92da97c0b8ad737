#pragma once
// The transform of a UI element: a rectangle placed relative to its parent's rectangle by anchors, a pivot,
// an anchored position and a size delta.
//
// The anchored values are the source of truth; the Transform's local position is kept in step with them
// (anchor reference point in the parent's rect + anchoredPosition). Writing the local position directly
// (a tween, SetPosition, SetParent keeping the world position) is picked up and turned back into an
// anchored position. When a rect's size changes, its children re-place themselves.
// A root RectTransform (or one under a plain Transform) lays out against an empty rect at the origin;
// a root Canvas sizes its RectTransform to the screen.
#include <string>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"

class GameObject;

class RectTransform : public Transform {
public:
    enum class Edge { Left, Right, Top, Bottom };
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    ~RectTransform() override = default;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& v);
    // Changing the pivot keeps the anchored position (the rect moves around the pivot point).
    Vector2 pivot() const { return pivot_; }
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& v);
    // Lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);
    // Sets anchors, pivot, position and size at once (one relayout of the children).
    void SetLayout(const Vector2& anchorMin, const Vector2& anchorMax, const Vector2& pivot,
                   const Vector2& anchoredPosition, const Vector2& sizeDelta);

    // The rect in local space: position = -pivot * size. Kept up to date by every change of the anchored
    // values and of the parents' rects.
    Rect rect() const { return lastRect_; }
    // Recomputes this rect and every rect under it (after a plain Transform with RectTransform children
    // was swapped for a RectTransform, which nothing else notices).
    void ForceUpdateRectTransforms();
    // The rect this one is laid out in: the parent RectTransform's rect, or an empty rect at the origin.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;

    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Axis-aligned bounds of the world corners, in the x/y plane. For screen-space canvases world units
    // are screen pixels, origin bottom-left.
    Rect worldRect() const;

    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Projects a screen point (screen-space canvases: world x/y) along the view axis onto this rect's
    // plane, in local coordinates. False when the rect is edge-on.
    bool ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& localPoint) const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;

protected:
    void OnTransformChanged() override;
    void OnParentChanged() override;
    // Children converted earlier cache their rects from the old parent.
    void OnBecameTransform() override { ForceUpdateRectTransforms(); }

private:
    // Writes the local position from the anchored values; relays out the children when the rect changed.
    void Apply();
    // Picks up a local position written behind our back.
    void SyncFromLocal() const;
    Vector2 AnchorReference() const;
    Rect ComputeRect() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchoredPosition_;
    mutable Vector3 written_;                        // the local position Apply last wrote (or last picked up)
    Rect lastRect_{-50.0f, -50.0f, 100.0f, 100.0f};  // the rect for the current values (see rect())
    bool applying_ = false;
};

// A new UI object: GameObject::Create with a RectTransform.
GameObject* CreateUIObject(const std::string& name = "GameObject", Transform* parent = nullptr);
