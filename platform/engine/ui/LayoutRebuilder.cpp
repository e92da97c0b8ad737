/*
 * Finds the topmost object of each chain of nested layout groups and runs four passes over its
 * subtree: calculate then control for widths, and the same again for heights. Calculation climbs
 * from the children so that a parent can sum them up, while control descends so that a child sees
 * its parent's final rect. RebuildAllLayouts covers the registered controllers, and
 * RebuildLayoutAround only the chain that holds one rect. Both end in ForceRebuildLayoutImmediate.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "internal/UIRegistry.h"

namespace {

using ui_detail::As;
using ui_detail::UiKind;

bool Enabled(Component* c) {
    if (!Object::IsAlive(c)) return false;
    auto* b = As<Behaviour>(c, UiKind::Behaviour);
    // A component that is not a Behaviour has no enabled switch and counts as enabled while alive.
    return !b || b->isActiveAndEnabled();
}

template <class T>
std::vector<T*> Enabled(GameObject* go, UiKind kind) {
    std::vector<T*> out;
    for (auto& c : go->components())
        if (auto* t = As<T>(c.get(), kind); t && Enabled(c.get())) out.push_back(t);
    return out;
}

// Decides where a chain of groups ends in LayoutRootOf, so disabling a group splits the chain at
// that object.
bool HasLayoutGroup(const RectTransform* rect) {
    if (!rect || !rect->gameObject()) return false;
    for (auto& c : rect->gameObject()->components())
        if (As<ILayoutGroup>(c.get(), UiKind::LayoutGroup) && Enabled(c.get())) return true;
    return false;
}

// Sizes bubble up: children first.
template <class Fn>
void PerformCalculation(RectTransform* rect, Fn fn) {
    if (!rect || !Object::IsAlive(rect) || !rect->gameObject()->activeInHierarchy()) return;
    const auto elements = Enabled<ILayoutElement>(rect->gameObject(), UiKind::LayoutElement);
    // Without layout elements or a group, nothing below depends on us: the subtree is its own business.
    if (elements.empty() && !HasLayoutGroup(rect)) return;
    // A copy of the child list, so a callback that adds or removes children does not disturb this
    // loop.
    auto kids = rect->children();
    for (Transform* t : kids) PerformCalculation(dynamic_cast<RectTransform*>(t), fn);
    for (ILayoutElement* e : elements) fn(e);
}

// Rects are handed down: parents first, and on one object the self-sizing controllers first.
template <class Fn>
void PerformControl(RectTransform* rect, Fn fn) {
    if (!rect || !Object::IsAlive(rect) || !rect->gameObject()->activeInHierarchy()) return;
    const auto controllers = Enabled<ILayoutController>(rect->gameObject(), UiKind::LayoutController);
    // The descent stops at an object without an enabled controller; groups further down are
    // reached through a root of their own.
    if (controllers.empty()) return;
    // Groups are held back until the self-sizing controllers have run, because a group places its
    // children by its own rect, as GetStartOffset does.
    std::vector<ILayoutController*> groups;
    for (auto& comp : rect->gameObject()->components()) {
        auto* c = As<ILayoutController>(comp.get(), UiKind::LayoutController);
        if (!c || !Enabled(comp.get())) continue;
        if (As<ILayoutSelfController>(comp.get(), UiKind::LayoutSelfController))
            fn(c);
        else
            groups.push_back(c);
    }
    for (ILayoutController* c : groups) fn(c);
    auto kids = rect->children();
    for (Transform* t : kids) PerformControl(dynamic_cast<RectTransform*>(t), fn);
}

// Climbs while the direct parent has an enabled group. A rect outside any group is its own root;
// rect must not be null.
RectTransform* LayoutRootOf(RectTransform* rect) {
    RectTransform* root = rect;
    while (RectTransform* p = root->parentRectTransform()) {
        if (!HasLayoutGroup(p)) break;
        root = p;
    }
    return root;
}

// Counts the ancestors of any transform kind, so a scene root has depth 0.
int Depth(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
    if (!root || !Object::IsAlive(root)) return;
    // The order matters: this pass makes each LayoutGroup collect its children for the other
    // three, and widths are final before heights are calculated, so a height may depend on a
    // width.
    PerformCalculation(root, [](ILayoutElement* e) { e->CalculateLayoutInputHorizontal(); });
    PerformControl(root, [](ILayoutController* c) { c->SetLayoutHorizontal(); });
    PerformCalculation(root, [](ILayoutElement* e) { e->CalculateLayoutInputVertical(); });
    PerformControl(root, [](ILayoutController* c) { c->SetLayoutVertical(); });
}

namespace ui_detail {

void RebuildAllLayouts() {
    std::vector<std::pair<int, RectTransform*>> roots;
    const auto controllers = Registry().layoutControllers;
    for (Behaviour* b : controllers) {
        if (!Object::IsAlive(b) || !b->isActiveAndEnabled()) continue;
        auto* rt = dynamic_cast<RectTransform*>(b->transform());
        if (!rt) continue;
        // Two directly nested groups share the outer root and are rebuilt once. With a groupless
        // object between them the inner one is a separate root, at depth 2 if the outer is at 0,
        // and runs second.
        RectTransform* root = LayoutRootOf(rt);
        bool known = false;
        for (auto& r : roots) known = known || r.second == root;
        if (!known) roots.emplace_back(Depth(root), root);
    }
    // Outer layouts first: an inner root may be sized by the outer pass.
    std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& r : roots) LayoutRebuilder::ForceRebuildLayoutImmediate(r.second);
}

void RebuildLayoutAround(RectTransform* rect) {
    if (!rect || !Object::IsAlive(rect)) return;
    LayoutRebuilder::ForceRebuildLayoutImmediate(LayoutRootOf(rect));
}

}  // namespace ui_detail
