#pragma once
// The lights of a car, as the vehicle model sees them. The game's light controller derives from this, so
// that VehiclePhysics can toggle lights without knowing the game's classes.
#include "engine/object/Behaviour.h"

class VehicleLights : public Behaviour {
public:
    virtual void TriggerHeadLights() = 0;
    virtual void TriggerHazardLights() = 0;
    virtual bool IsHeadLightOn() const = 0;
    virtual bool IsHazardOn() const = 0;
};
