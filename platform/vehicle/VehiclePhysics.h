#pragma once
// The vehicle model of one car: ray-cast wheels with springs on the car's Rigidbody, an engine with an
// automatic gearbox, brakes, a handbrake on the rear axle, nitrous, and tires with lateral slip so that
// the car slides when the rear tires lose grip (handbrake, power over, too much speed in a turn).
//
// Inputs are written by the driver (player, AI or network) at any time and read at each physics step.
// They are not clamped when written: gas 2 reads as full throttle. direction 1 drives on the gas input;
// direction -1 reverses on the brake input (the gas input then brakes). Unless the car is AI-controlled,
// it switches to reverse when brake is held at a standstill and back when gas is held.
//
// Speeds are km/h, angles degrees. The model runs in the physics step before the Bullet step
// (Physics::AddPreStepCallback), so FixedUpdate inputs take effect in the same step.
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "vehicle/VehicleParams.h"

class AudioSource;
class Rigidbody;
class VehicleLights;
class VehicleWheel;

class VehiclePhysics : public Behaviour {
public:
    VehiclePhysics();
    ~VehiclePhysics() override;

    // ---- setup ----
    const VehicleParams& params() const { return params_; }
    void SetParams(const VehicleParams& params);
    // The wheels by position; extra rear wheels brake, drive and handbrake like the rear pair.
    void SetWheels(VehicleWheel* frontLeft, VehicleWheel* frontRight, VehicleWheel* rearLeft, VehicleWheel* rearRight,
                   std::vector<VehicleWheel*> extraRear = {});
    VehicleWheel* frontLeftWheel() const { return frontLeft_.get(); }
    VehicleWheel* frontRightWheel() const { return frontRight_.get(); }
    VehicleWheel* rearLeftWheel() const { return rearLeft_.get(); }
    VehicleWheel* rearRightWheel() const { return rearRight_.get(); }
    std::vector<VehicleWheel*> extraRearWheels() const;
    std::vector<VehicleWheel*> allWheels() const;
    // The car's rigid body (on this object).
    Rigidbody* rigidbody() const;
    // The car's light controller (on this object or a child), or null.
    VehicleLights* lights() const;

    // ---- driver inputs ----
    bool canControl() const { return canControl_; }
    void SetCanControl(bool can) { canControl_ = can; }
    float gasInput() const { return gasInput_; }
    void SetGasInput(float v) { gasInput_ = v; }
    float brakeInput() const { return brakeInput_; }
    void SetBrakeInput(float v) { brakeInput_ = v; }
    float steerInput() const { return steerInput_; }
    void SetSteerInput(float v) { steerInput_ = v; }
    float handbrakeInput() const { return handbrakeInput_; }
    void SetHandbrakeInput(float v) { handbrakeInput_ = v; }
    // Multiplier of the engine's torque while nitrous burns: 1 at rest, 1.51 while used.
    float boostInput() const { return boostInput_; }
    void SetBoostInput(float v) { boostInput_ = v; }
    // Streamed to peers for sound; the gearbox sets them on the driving side.
    float clutchInput() const { return clutchInput_; }
    void SetClutchInput(float v) { clutchInput_ = v; }
    float idleInput() const { return idleInput_; }
    void SetIdleInput(float v) { idleInput_ = v; }
    // Above 0 the engine gets fuel.
    float fuelInput() const { return fuelInput_; }
    void SetFuelInput(float v) { fuelInput_ = v; }
    bool AIControlled() const { return aiControlled_; }
    void SetAIControlled(bool ai) { aiControlled_ = ai; }

    // ---- gearbox ----
    // 0 is the first gear (and the reverse gear while direction is -1).
    int currentGear() const { return currentGear_; }
    void SetCurrentGear(int gear);
    int direction() const { return direction_; }
    void SetDirection(int dir) { direction_ = dir < 0 ? -1 : 1; }
    bool changingGear() const { return changingGear_; }
    void SetChangingGear(bool changing) { changingGear_ = changing; }
    int gearCount() const { return static_cast<int>(params_.GearRatios.size()); }

    // ---- engine ----
    bool engineRunning() const { return engineRunning_; }
    void SetEngineRunning(bool running);
    // Starts a stopped engine, stops a running one.
    void KillOrStartEngine();
    void StartEngine() { SetEngineRunning(true); }
    void KillEngine() { SetEngineRunning(false); }
    float engineRPM() const { return engineRPM_; }
    float maxEngineRPM() const { return params_.MaxEngineRPM; }
    float minEngineRPM() const { return params_.MinEngineRPM; }

    // ---- state ----
    // km/h of the body's velocity, never negative.
    float speed() const;
    // Velocity along the car's forward axis, km/h (negative while rolling backwards).
    float forwardSpeed() const;
    float maxSpeed() const { return params_.MaxSpeed; }
    // Sets the top speed; the final drive is geared so that the top gear reaches it.
    void SetMaxSpeed(float kmh);
    // Damper of every wheel's suspension, N*s/m.
    void SetSuspensionDamping(float damper);
    bool isGrounded() const;
    // 0..100; burns while boost > 1 with throttle, refills after a pause.
    float nitrousCharge() const { return nitrousCharge_; }
    void SetNitrousCharge(float charge);
    bool driftingNow() const { return driftingNow_; }
    // Average slip angle of the grounded rear wheels, degrees (0 when none touches).
    float rearSlipAngle() const { return rearSlipAngle_; }

    // Rights the car: upright at its heading, a little above the ground below it, at rest. Without force
    // only a car tipped more than 60 degrees is reset. Returns whether it was.
    bool Reset(bool forceReset);

    // The reversing beeper: on while the car backs up under power. With a source set, it plays there.
    AudioSource* reversingSound() const { return reversingSource_.get(); }
    void SetReversingSound(AudioSource* source);
    bool isReversingSoundPlaying() const { return reversingSound_; }
    void StopReversingSound();

    // Lights through the car's VehicleLights when it has one.
    void ToggleHeadLights();
    void ToggleHazardLights();

    // One step of the model (the physics step calls it for every enabled vehicle).
    void Simulate(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct StepState;
    void UpdateGearing();
    float GearRatio() const;
    float TorqueCurve(float rpmFraction) const;
    void Gearbox(float dt, bool grounded, float roadRPM);
    // The stages of Simulate, in the order it runs them.
    void ReadInputs(StepState& step);
    void GatherWheels(StepState& step);
    void CastSuspension(StepState& step);
    void RunEngine(StepState& step);
    void ApplyTyreForces(StepState& step);
    void UpdateFeedback(const StepState& step);

    VehicleParams params_;
    Ref<VehicleWheel> frontLeft_, frontRight_, rearLeft_, rearRight_;
    std::vector<Ref<VehicleWheel>> extraRear_;
    mutable Ref<Rigidbody> body_;

    bool canControl_ = true;
    float gasInput_ = 0.0f;
    float brakeInput_ = 0.0f;
    float steerInput_ = 0.0f;
    float handbrakeInput_ = 0.0f;
    float boostInput_ = 1.0f;
    float clutchInput_ = 0.0f;
    float idleInput_ = 1.0f;
    float fuelInput_ = 1.0f;
    bool aiControlled_ = false;

    int currentGear_ = 0;
    int direction_ = 1;
    bool changingGear_ = false;
    float shiftTimer_ = 0.0f;
    int shiftTarget_ = 0;

    bool engineRunning_ = true;
    float engineRPM_ = 0.0f;
    float finalDrive_ = 4.0f;
    float gearedRadiusSum_ = -1.0f;
    float aeroDrag_ = 0.35f;  // N per (m/s)^2
    float steer_ = 0.0f;      // smoothed steer input

    float nitrousCharge_ = 100.0f;
    float nitrousIdle_ = 0.0f;
    bool driftingNow_ = false;
    float rearSlipAngle_ = 0.0f;
    bool reversingSound_ = false;
    Ref<AudioSource> reversingSource_;
};
