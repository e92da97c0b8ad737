#pragma once
// One selectable entry of a UIItemSelector (a rim, an interior, ...). A press on its button shows its
// highlight and raises OnItemClick with its index.
#include <cstdint>

#include "engine/object/Behaviour.h"
#include "engine/object/Event.h"
#include "engine/object/Ref.h"

class GameObject;

class UIItem : public Behaviour {
public:
    Ref<GameObject> selectHeighlight;
    std::int32_t rimIndex = 0;
    Event<int> OnItemClick;

    // Binds the button on this object (when there is one) to ItemClick.
    void Awake() override;
    void ItemClick();
    void SetHighlight(bool on);
};
