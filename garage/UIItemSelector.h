#pragma once
// A list of UIItem children with previous / next buttons that wrap around. Every choice, by item or by
// button, goes through OnValueChange(index); while enabled the selector follows it: the old item loses
// its highlight, the new one shows it.
#include <cstdint>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"

class Button;
class UIItem;

class UIItemSelector : public Behaviour {
public:
    std::int32_t ItemsCount = 0;  // 0: the number of UIItem children
    Ref<Button> PreviousBttn;
    Ref<Button> NextBttn;
    Event<int> OnValueChange;
    std::vector<Ref<UIItem>> rimItems;
    std::int32_t lastSelectedItem = 0;
    std::int32_t selectedItem = 0;

    // Collects the items in order, gives each its index, binds the two buttons.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Next();
    void Previous();

private:
    int Count() const;
    void OnValueChanged(int index);
    int listener_ = 0;
};
