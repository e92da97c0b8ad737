#pragma once
// Puts a popup back to its closed look (scale 0) before it animates in again.
#include "engine/object/Behaviour.h"

namespace UIAnimation {

class UIPopupReset : public Behaviour {
public:
    void ResetPopup();
};

}  // namespace UIAnimation
