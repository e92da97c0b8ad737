/*
 * Collects a group's layable children and places them from the top-left corner, leaving the
 * spacing policy to derived classes. CalculateLayoutInputHorizontal fills rectChildren_ and must
 * run before anything that reads that list. Derived code then stores its totals with
 * SetLayoutInputForAxis, finds a start with GetStartOffset and hands each child to one of the
 * placing methods. Axis 0 is horizontal and 1 vertical throughout.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/object/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

LayoutGroup::LayoutGroup() {
    ui_detail::Registry().layoutControllers.push_back(this);
    ui_detail::EnsureFrameHooks();
}
LayoutGroup::~LayoutGroup() {
    // The Behaviour pointer is the form in which RebuildAllLayouts reads this list; a leftover
    // entry would make it visit a destroyed group.
    ui_detail::Unregister(ui_detail::Registry().layoutControllers, static_cast<Behaviour*>(this));
}

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void LayoutGroup::CollectChildren() {
    // Cleared before the early return, so a group without a transform ends up with no children
    // rather than stale ones.
    rectChildren_.clear();
    if (!transform()) return;
    for (Transform* t : transform()->children()) {
        auto* rc = dynamic_cast<RectTransform*>(t);
        if (!rc || !Object::IsAlive(rc) || !rc->gameObject()->activeInHierarchy()) continue;
        bool ignored = false;
        for (auto& c : rc->gameObject()->components()) {
            auto* ig = ui_detail::As<ILayoutIgnorer>(c.get(), ui_detail::UiKind::LayoutIgnorer);
            if (!ig) continue;
            // A disabled ignorer has no say; one enabled ignorer that answers true is enough to
            // leave the child out.
            if (auto* b = ui_detail::As<Behaviour>(c.get(), ui_detail::UiKind::Behaviour);
                b && !b->isActiveAndEnabled())
                continue;
            if (ig->ignoreLayout()) ignored = true;
        }
        if (!ignored) rectChildren_.push_back(rc);
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    const int a = static_cast<int>(childAlignment_);
    // The value is read as row * 3 + column: 5 gives column 2, so 1.0 horizontally, and row 1, so
    // 0.5 vertically.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required =
        requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    RectTransform* rt = rectTransform();
    const float available = rt ? rt->rect().size()[axis] : 0.0f;
    // Width 200, padding 10 left and 20 right, block 100: surplus 70, so centred it starts at 10 +
    // 35 = 45. An oversized block makes the surplus negative and, unless start-aligned, begins
    // before the padding.
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildPositionAlongAxis(RectTransform* child, int axis, float pos, float scaleFactor) const {
    if (!child) return;
    // sizeDelta can stand for the size because SetLayout puts both anchors on one point.
    SetChildAlongAxis(child, axis, pos, child->sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, float scale) const {
    if (!child) return;
    const Vector2 pivot = child->pivot();
    Vector2 sd = child->sizeDelta();
    sd[axis] = size;
    // The other axis keeps its values, so a horizontal and a vertical call add up. For pos 10,
    // size 40, pivot 0.5 and scale 1 the result is 30 on x and -30 on y, since y grows upwards.
    Vector2 ap = child->anchoredPosition();
    // Children hang from the group's top-left corner.
    ap[axis] = axis == 0 ? pos + size * pivot.x * scale : -pos - size * (1.0f - pivot.y) * scale;
    child->SetLayout(Vector2(0, 1), Vector2(0, 1), pivot, ap, sd);
}
