#pragma once
// The sandbox's heads-up display: a screen-space canvas with the title "Sandbox" and, under it, the speed
// and gear of the car the driving camera follows ("87 km/h  3"), refreshed every frame.
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Text;
class VehicleCamera;

class SandboxHud : public Behaviour {
public:
    static constexpr const char* kTitle = "Sandbox";

    // The canvas "HUD" with its labels "HUD/Title" and "HUD/Speed", following `camera`'s target.
    static SandboxHud* Create(VehicleCamera* camera);
    // Whole km/h, two spaces, then the gear counted from 1 ("R" while reversing).
    static std::string Readout(float speedKmh, int gear, int direction);

    Text* speedText() const { return speed_.get(); }

protected:
    void LateUpdate() override;

private:
    Ref<VehicleCamera> camera_;
    Ref<Text> speed_;
};
