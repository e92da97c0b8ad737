#pragma once
// The layout system's interfaces. Layout runs in two passes per axis, horizontal first:
//   1. CalculateLayoutInput* of every layout element, children before parents (sizes bubble up);
//   2. SetLayout* of every layout controller, parents before children (rects are handed down).
// A negative min/preferred/flexible value means "no opinion". Among several elements on one object the
// highest layoutPriority wins, and within it the largest value.

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1.0f; }
    virtual float preferredWidth() const { return -1.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return -1.0f; }
    virtual float preferredHeight() const { return -1.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller that sets its own RectTransform (runs before the groups on the same object).
class ILayoutSelfController : public ILayoutController {};

// A controller that sets its children's RectTransforms.
class ILayoutGroup : public ILayoutController {};

// An element its parent's layout group leaves alone when ignoreLayout() is true.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};
