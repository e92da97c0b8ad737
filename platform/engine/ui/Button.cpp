/*
 * Raises onClick for left clicks only, and only while active, enabled and interactable.
 */
#include "engine/ui/Button.h"

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}
