/*
 * Tracks pointer, press and selection flags and turns them into one visual state on the target
 * graphic. Event handlers and setters change a flag or setting, then call EvaluateAndTransition,
 * which picks the state and hands it to DoStateTransition. The flags are kept even while the
 * widget cannot be used, so the right look returns once it can.
 */
#include "engine/ui/Selectable.h"

#include "engine/object/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

void Selectable::Awake() {
    if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    isPointerDown_ = false;
    EventSystem* es = EventSystem::current();
    // The selection may have changed while this was disabled, so it is read again from the event
    // system.
    hasSelection_ = es && es->currentSelectedGameObject() == gameObject();
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    isPointerInside_ = false;
    isPointerDown_ = false;
    hasSelection_ = false;
    if (transition_ == Transition::ColorTint) {
        // Takes the tint or sprite override off at once, so the graphic is not left in a pressed
        // or highlighted look.
        if (Graphic* g = targetGraphic()) g->CrossFadeColor(Color::white, 0.0f, true, true);
    } else if (transition_ == Transition::SpriteSwap) {
        if (Image* img = image()) img->SetOverrideSprite(nullptr);
    }
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        EventSystem* es = EventSystem::current();
        // A widget that can no longer be used gives up the selection, unless the event system is
        // already in the middle of changing it.
        if (es && gameObject() && es->currentSelectedGameObject() == gameObject() && !es->alreadySelecting())
            es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    return interactable_ && (!gameObject() || !CanvasGroup::FindNonInteractable(gameObject()));
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    // Applied instantly, as in the other appearance setters, so a new setting shows without a
    // fade.
    EvaluateAndTransition(true);
}
void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    EvaluateAndTransition(true);
}
void Selectable::SetSpriteState(const SpriteState& s) {
    spriteState_ = s;
    EvaluateAndTransition(true);
}
void Selectable::SetTargetGraphic(Graphic* g) {
    targetGraphic_ = g;
    EvaluateAndTransition(true);
}
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic()); }
void Selectable::SetImage(Image* image) { SetTargetGraphic(image); }

// The order of the tests is the priority: Disabled beats Pressed, then Selected, then Highlighted.
// A selected widget under the pointer therefore shows Selected.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

bool Selectable::IsPressed() const { return isActiveAndEnabled() && IsInteractable() && isPointerDown_; }
bool Selectable::IsHighlighted() const {
    return isActiveAndEnabled() && IsInteractable() && isPointerInside_ && !isPointerDown_ && !hasSelection_;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Avoids starting a selection change from within another one.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::OnCanvasGroupChanged() { EvaluateAndTransition(); }

void Selectable::EvaluateAndTransition(bool instant) {
    // An inactive widget keeps its current look; OnEnable evaluates the state again.
    if (!gameObject() || !isActiveAndEnabled()) return;
    DoStateTransition(currentSelectionState(), instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    Color tint = colors_.normalColor;
    // Stays null for Normal, which clears the override in sprite swap mode.
    Sprite* sprite = nullptr;
    switch (state) {
        case SelectionState::Normal: break;
        case SelectionState::Highlighted:
            tint = colors_.highlightedColor;
            sprite = spriteState_.highlightedSprite;
            break;
        case SelectionState::Pressed:
            tint = colors_.pressedColor;
            sprite = spriteState_.pressedSprite;
            break;
        case SelectionState::Selected:
            tint = colors_.selectedColor;
            sprite = spriteState_.selectedSprite;
            break;
        case SelectionState::Disabled:
            tint = colors_.disabledColor;
            sprite = spriteState_.disabledSprite;
            break;
    }
    switch (transition_) {
        case Transition::ColorTint:
            if (Graphic* g = targetGraphic())
                g->CrossFadeColor(tint * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
            break;
        case Transition::SpriteSwap:
            if (Image* img = image()) img->SetOverrideSprite(sprite);
            break;
        // These two modes leave the graphic untouched.
        case Transition::None:
        case Transition::Animation: break;
    }
}

// Checks only the active state and the button; callers that need an interactable widget must also
// test IsInteractable.
bool Selectable::MayPress(const PointerEventData& eventData) const {
    return isActiveAndEnabled() && eventData.button == PointerEventData::InputButton::Left;
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (!MayPress(eventData)) return;
    if (IsInteractable() && navigation_.mode != Navigation::Mode::None) Select();
    // Set even when the widget is not interactable. The state still reads Disabled then, but turns
    // to Pressed if interaction is restored while the button is held.
    isPointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Unlike the press, the release is accepted while inactive, so the flag cannot stay stuck.
    if (eventData.button != PointerEventData::InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(BaseEventData&) {
    // The flag follows the event system's callbacks; Select only asks for the change and does not
    // set it.
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition();
}
