#pragma once
#include "engine/object/Behaviour.h"

namespace Orvan {

// Put next to a button: a click performs the back action.
class BackButton : public Behaviour {
public:
    void Awake() override;
};

}  // namespace Orvan
