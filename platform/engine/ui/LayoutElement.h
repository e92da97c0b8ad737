/*
 * Holds a set of layout values that setters store and the layout interfaces read back through
 * virtual getters, with no calculation in between.
 */
#pragma once
// Overrides the layout sizes of its object (values below 0 leave them to the other elements), or takes
// the object out of its parent's layout with ignoreLayout.
#include "engine/object/Behaviour.h"
#include "engine/ui/ILayoutElement.h"

class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool v) { ignoreLayout_ = v; }
    float minWidth() const override { return minWidth_; }
    void SetMinWidth(float v) { minWidth_ = v; }
    float minHeight() const override { return minHeight_; }
    void SetMinHeight(float v) { minHeight_ = v; }
    float preferredWidth() const override { return preferredWidth_; }
    void SetPreferredWidth(float v) { preferredWidth_ = v; }
    float preferredHeight() const override { return preferredHeight_; }
    void SetPreferredHeight(float v) { preferredHeight_ = v; }
    float flexibleWidth() const override { return flexibleWidth_; }
    void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
    float flexibleHeight() const override { return flexibleHeight_; }
    void SetFlexibleHeight(float v) { flexibleHeight_ = v; }
    // Passed on as stored; how it ranks against other elements is up to the code that reads it.
    int layoutPriority() const override { return layoutPriority_; }
    void SetLayoutPriority(int p) { layoutPriority_ = p; }

private:
    bool ignoreLayout_ = false;
    // The sizes start below 0, so a new element overrides nothing until a setter is called. 0 is a
    // real override, and setting a negative value again withdraws it.
    float minWidth_ = -1.0f;
    float minHeight_ = -1.0f;
    float preferredWidth_ = -1.0f;
    float preferredHeight_ = -1.0f;
    float flexibleWidth_ = -1.0f;
    float flexibleHeight_ = -1.0f;
    int layoutPriority_ = 1;
};
