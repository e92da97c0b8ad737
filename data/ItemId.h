#pragma once
// Marks a selectable item of a list with the id its list finds it by.
#include <string>

#include "engine/object/Behaviour.h"

class ItemId : public MonoBehaviour {
public:
    std::string Id;
    bool isOutfit = false;
};
