#pragma once
// An on/off switch; a click flips it. In a ToggleGroup switching one on switches the others off, and
// the last one on cannot be switched off unless the group allows it. The `graphic` (the check mark) is
// faded in while on and out while off.
#include "engine/object/Event.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None, Fade };

    ~Toggle() override;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the value really changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* g);
    ToggleTransition toggleTransition() const { return toggleTransition_; }
    void SetToggleTransition(ToggleTransition t) { toggleTransition_ = t; }
    Event<bool>& onValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void PlayEffect(bool instant);

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
    Ref<Graphic> graphic_;
    ToggleTransition toggleTransition_ = ToggleTransition::Fade;
    Event<bool> onValueChanged_;
};
