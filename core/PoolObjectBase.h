#pragma once
#include <cstdint>

#include "engine/object/Behaviour.h"

namespace Orvan {

// Base of every pooled list item; the pool may give it a random id and names its object after it.
class PoolObjectBase : public Behaviour {
public:
    int32_t ObjectUniqueId = 0;
};

}  // namespace Orvan
