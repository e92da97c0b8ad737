#pragma once
// Put on a dropdown: its arrow icon turns to 270 degrees (about the view axis) when the dropdown is
// selected and to 90 degrees on a click, each over 0.3 s.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/EventHandlers.h"

class Transform;

class DropdownArrow : public Behaviour, public ISelectHandler, public IPointerClickHandler {
public:
    static constexpr float kTurnDuration = 0.3f;

    Ref<Transform> ArrowIcon;

    void OnSelect(BaseEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    void TurnTo(float degrees);
};
