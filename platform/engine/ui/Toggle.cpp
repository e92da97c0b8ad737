/*
 * Keeps an on/off state in step with its group, its graphic and its listeners. Clicks and both
 * setters end in Set, which lets an active group refuse a switch-off before the graphic fades and
 * the event is raised. Group membership follows enabling: the toggle registers in OnEnable and
 * unregisters in OnDisable.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

Toggle::~Toggle() = default;

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) g->RegisterToggle(this);
    PlayEffect(true);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* g) {
    ToggleGroup* old = group();
    if (old == g) return;
    if (old) old->UnregisterToggle(this);
    group_ = g;
    // An inactive toggle only stores the group here; OnEnable registers it later.
    if (g && isActiveAndEnabled()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    PlayEffect(true);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last toggle on in a group that must keep one stays on.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            // Undoes a refused switch-off: isOn_ is true again and differs from value, so the
            // check below returns without fade or event.
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    if (isOn_ != value) return;  // refused: nothing changed
    PlayEffect(toggleTransition_ == ToggleTransition::None);
    if (sendCallback) onValueChanged_.Invoke(isOn_);
}

void Toggle::PlayEffect(bool instant) {
    if (Graphic* g = graphic()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}
