#pragma once
// Hands the garage to the player once its set is in: lifts the loading curtain and gives the back key
// back (it is refused from the start of the scene load). The garage's own controllers take these two
// jobs over when they exist: the main menu controller lifts the curtain, the car selector frees the
// back key one second after it starts.
#include "engine/object/Behaviour.h"
#include "engine/object/Routine.h"

class GarageStartup : public MonoBehaviour {
public:
    float hideLoadingDelay = 0.25f;  // after the set is in
    float allowBackAfter = 1.0f;     // after this component starts

    bool HasHandedOver() const { return handedOver_; }

    void Start() override;

private:
    Routine HandOver();
    bool handedOver_ = false;
};
