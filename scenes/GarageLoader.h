#pragma once
// In the garage scene: loads the garage's baked set ("Garage_Baked") additively as soon as the garage
// is created, and makes it the active scene once it is in.
#include "engine/object/Behaviour.h"
#include "engine/object/Routine.h"

class GarageLoader : public MonoBehaviour {
public:
    void Awake() override;

private:
    Routine ActivateWhenLoaded();
};
