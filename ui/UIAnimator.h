#pragma once
// The show / hide animation of one panel: plays all its element animations together, waits until every
// one has finished, then raises OnStartComplete or OnHideComplete. While it runs it can refuse the back
// key and make the panel's own buttons unusable.
//
// Every element toggles on each play, so a panel alternates StartAnimation and HideAnimation.
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/object/Routine.h"

class Button;
class CanvasGroup;
class GameObject;

namespace UIAnimation {

class UIElementAnimation;

class UIAnimator : public Behaviour {
public:
    // Off: the anchor elements jump to their end positions.
    static inline bool UseTweenAnimation = true;

    std::vector<Ref<UIElementAnimation>> lstElementsAnimations;
    Ref<GameObject> rootElement;
    bool isAnimating = false;
    bool preventBack = true;
    bool preventInnerButtons = true;
    bool removeClickTransition = true;
    Event<> OnStartComplete;
    Event<> OnHideComplete;
    std::vector<Ref<Button>> arrAllButtons;  // every button under the root (taken at start)
    Ref<CanvasGroup> canvaseGroup;           // the root's group (added when missing)

    // Blocks back and buttons (even while a run is going on); unless a run is going on, activates the
    // root and shows (toggles) every element.
    void StartAnimation();
    // The same blocking; unless a run is going on, toggles every element and deactivates the root when
    // they are all done.
    void HideAnimation();
    void EndAnimation();
    void ResetElements();
    void ShowInEditor();
    void HideInEditor();
    bool IsAllElementsFinished() const;
    // Some element is neither idle nor finished.
    bool AnyAnimationActive() const;
    // Ends everything at once and deactivates the root (only when it is active).
    void ForceHideRootAfterRespawn();
    void SetIsAnimating(bool value) { isAnimating = value; }
    void SetBackManager(bool canPerformBack);
    void SetInnerButtons(bool canPress);

    void Start() override;
    void OnDestroy() override;

private:
    // Collects the root's buttons and canvas group once (at Start, or at the first run if that comes first).
    void Init();
    void Block();
    // Free routines (not this behaviour's): an animator on its own root keeps waiting after the root
    // is deactivated.
    static Routine CompleteRoutine(Ref<UIAnimator> self, bool start);
    static Routine HideRootRoutine(Ref<UIAnimator> self);

    bool initialised_ = false;
    Coroutine startRoutine_;     // completion of the last start
    Coroutine hideRoutine_;      // completion of the last hide
    Coroutine hideRootRoutine_;  // deactivates the root after the last hide
};

}  // namespace UIAnimation
