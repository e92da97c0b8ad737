#pragma once
// A Selectable that raises onClick when clicked (pointer down and up on it) while interactable.
#include "engine/object/Event.h"
#include "engine/ui/Selectable.h"

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<>& onClick() { return onClick_; }
    void OnPointerClick(PointerEventData& eventData) override;

private:
    Event<> onClick_;
};
