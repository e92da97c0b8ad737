/*
 * Works out how nested canvas groups combine by walking from an object up through its parents, and
 * tells selectables below a group when their interactability may have changed. No combined result
 * is stored here, so both static queries repeat the walk on each call. Changes to alpha or
 * ray-cast blocking notify nobody and show up at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Selectable.h"

namespace {
GameObject* ParentObject(const GameObject* go) {
    Transform* p = go->transform() ? go->transform()->parent() : nullptr;
    return p ? p->gameObject() : nullptr;
}
}  // namespace

void CanvasGroup::SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }

void CanvasGroup::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    NotifySelectables();
}
void CanvasGroup::SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ == value) return;
    ignoreParentGroups_ = value;
    NotifySelectables();
}

void CanvasGroup::OnEnable() { NotifySelectables(); }
void CanvasGroup::OnDisable() {
    // An object about to be destroyed skips the walk over its subtree.
    if (!gameObject()->IsDestroyPending()) NotifySelectables();
}

void CanvasGroup::NotifySelectables() {
    if (!gameObject()) return;
    for (Selectable* s : gameObject()->GetComponentsInChildren<Selectable>(true)) s->OnCanvasGroupChanged();
}

CanvasGroup::State CanvasGroup::StateAt(const GameObject* go) {
    State s;
    for (const GameObject* g = go; g; g = ParentObject(g)) {
        bool stop = false;
        for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->isActiveAndEnabled()) continue;
            s.alpha *= cg->alpha_;
            s.interactable = s.interactable && cg->interactable_;
            s.blocksRaycasts = s.blocksRaycasts && cg->blocksRaycasts_;
            stop = stop || cg->ignoreParentGroups_;
        }
        // Tested after the inner loop, so a second group on the same object still counts whatever
        // the component order. Alpha 0.5 here under a parent's 0.5 gives 0.25, or 0.5 if this
        // group ignores its parents.
        if (stop) break;
    }
    return s;
}

CanvasGroup* CanvasGroup::FindNonInteractable(const GameObject* go) {
    for (const GameObject* g = go; g; g = ParentObject(g)) {
        bool stop = false;
        for (CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
            if (!cg->isActiveAndEnabled()) continue;
            // Returns the nearest blocking group, even one that also ignores its parents.
            if (!cg->interactable_) return cg;
            stop = stop || cg->ignoreParentGroups_;
        }
        if (stop) break;
    }
    return nullptr;
}
