#pragma once
// Alpha, interactivity and ray-cast blocking for a whole subtree. Groups multiply down the hierarchy
// (alpha) or combine with "and" (interactable, blocksRaycasts) until a group that ignores its parents.
#include "engine/object/Behaviour.h"

class GameObject;

class CanvasGroup : public Behaviour {
public:
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    float alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    // The combined state of the enabled groups on `go` and above it.
    static State StateAt(const GameObject* go);
    // The group (on `go` or above it) that makes `go` non-interactable, or nullptr.
    static CanvasGroup* FindNonInteractable(const GameObject* go);

    void OnEnable() override;
    void OnDisable() override;

private:
    void NotifySelectables();

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};
