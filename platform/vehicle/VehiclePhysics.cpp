/*
 * Moves a car by applying forces to its rigidbody, worked out wheel by wheel. Enabled vehicles sit
 * in a shared list, and one callback before the physics step runs Simulate on them. Simulate fills
 * a StepState and hands it through stages whose order matters: the suspension gives the load that
 * limits tyre grip and the count of grounded driven wheels that share the drive force, and the
 * gearbox settles the ratio before torque is computed. Gear, engine speed, steering position and
 * nitrous charge carry over between steps in the vehicle itself.
 */
#include "vehicle/VehiclePhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleLights.h"
#include "vehicle/VehicleWheel.h"

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDriveEfficiency = 0.9f;
// Radians per second to revolutions per minute, about 9.55.
constexpr float kRpmPerRadPerSec = 60.0f / (2.0f * Mathf::PI);
// The top gear reaches the top speed at this share of the maximum RPM.
constexpr float kTopSpeedRpmShare = 0.97f;

// Every enabled vehicle, stepped by one pre-step callback of the current physics world.
std::vector<VehiclePhysics*>& Vehicles() {
    // Created on first use, so it does not depend on the order in which globals are initialised.
    static std::vector<VehiclePhysics*> v;
    return v;
}
// Generation of the physics world that already has the callback; a new world has another number
// and gets its own.
int g_hookGeneration = 0;

void StepAll(float dt) {
    auto& list = Vehicles();
    // Goes by index and reads the size again each time, so the list may grow during the loop.
    for (size_t i = 0; i < list.size(); ++i) {
        VehiclePhysics* v = list[i];
        if (Object::IsAlive(v) && v->isActiveAndEnabled()) v->Simulate(dt);
    }
}

void EnsureHook() {
    const int gen = Physics::worldGeneration();
    // Generation 0 counts as no world yet. Nothing is recorded then, so the next vehicle to be
    // enabled tries again.
    if (gen == 0 || gen == g_hookGeneration) return;
    Physics::AddPreStepCallback(StepAll, -100);
    g_hookGeneration = gen;
}

// Piecewise-linear torque over RPM / max RPM: a broad plateau in the upper middle.
float Curve(float x) {
    static const float xs[] = {0.0f, 0.25f, 0.6f, 0.85f, 1.0f};
    static const float ys[] = {0.55f, 0.8f, 1.0f, 0.95f, 0.8f};
    if (x <= 0.0f) return ys[0];
    // For x = 0.425, halfway between 0.25 and 0.6, the result is 0.9, halfway between 0.8 and 1.0.
    for (int i = 1; i < 5; ++i)
        if (x <= xs[i]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    // Past the maximum RPM the curve stays at its last value instead of extrapolating.
    return ys[4];
}

// Zero stays zero, so a contact at rest gets no force out of its sign.
float SignOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// A wheel's pose relative to the car from the local values along the chain (no world matrices), when
// nothing between them is scaled.
bool PoseInCar(Transform* wheel, Transform* car, Vector3& pos, Quaternion& rot) {
    // The outputs are written even when the result is false, so the caller must then take the pose
    // from the world transforms.
    pos = wheel->localPosition();
    rot = wheel->localRotation();
    if (wheel->localScale() != Vector3::one) return false;
    for (Transform* p = wheel->parent(); p != car; p = p->parent()) {
        // Running out of parents means the wheel does not hang under the car.
        if (!p || p->localScale() != Vector3::one) return false;
        // Works upwards: the parent's rotation turns the offset found so far, then its own
        // position is added.
        pos = p->localRotation() * pos + p->localPosition();
        rot = p->localRotation() * rot;
    }
    return true;
}

// Per-wheel working values of one step.
struct WheelSlot {
    VehicleWheel* wheel = nullptr;
    bool front = false;
    bool left = false;
    bool driven = false;
    bool grounded = false;
    float compression = 0.0f;  // metres
    // Suspension push in newtons, kept at zero or above.
    float force = 0.0f;
    Vector3 point, normal;
    Collider* collider = nullptr;
};

// Anti-roll bars keep the pairs level.
void ApplyAntiRoll(WheelSlot* slots, int count, float antiRoll) {
    // Slots 0 and 1 form one pair, 2 and 3 the next, in the order GatherWheels fills them; slots
    // from 4 on get no bar.
    for (int i = 0; i + 1 < std::min(count, 4); i += 2) {
        WheelSlot& l = slots[i];
        WheelSlot& r = slots[i + 1];
        if (!l.grounded || !r.grounded) continue;
        // With compressions of 0.10 and 0.06 m and a rate of 6000, the left wheel gains 240 N and
        // the right loses 240 N. The floor at zero keeps a wheel from pulling the car down.
        const float f = (l.compression - r.compression) * antiRoll;
        l.force = std::max(0.0f, l.force + f);
        r.force = std::max(0.0f, r.force - f);
    }
}

// Nitrous drains while it burns and refills after a pause.
void BurnNitrous(float& charge, float& idle, bool burning, const VehicleParams& p, float dt) {
    // With the default rates a full charge burns for 5 seconds. Refilling from empty takes 12.5
    // seconds after the 1 second pause, and burning again restarts that pause.
    if (burning) {
        charge = std::max(0.0f, charge - p.NitrousDrainRate * dt);
        idle = 0.0f;
    } else {
        idle += dt;
        if (idle >= p.NitrousRefillDelay) charge = std::min(100.0f, charge + p.NitrousRefillRate * dt);
    }
}

// Steering: the wheels follow the input at SteerSpeed; less lock at speed. Returns the front wheels' angle.
float SteerAngle(float& steer, float steerIn, float speedKmh, const VehicleParams& p, float dt) {
    // What moves is the share of full lock, so at a SteerSpeed of 4 going from centre to full
    // takes a quarter of a second at any road speed.
    steer = Mathf::MoveTowards(steer, steerIn, p.SteerSpeed * dt);
    // By default the lock is 35 degrees at rest and 22.5 at 110 km/h, half the top speed.
    const float lock = Mathf::Lerp(p.MaxSteerAngle, p.HighSpeedSteerAngle, speedKmh / std::max(1.0f, p.MaxSpeed));
    return steer * lock;
}

// A grounded tyre's contact this step.
struct Contact {
    Vector3 f, side;  // rolling and sideways directions on the ground
    // Speeds of the contact point along f and side, in metres per second.
    float vLong = 0.0f, vLat = 0.0f;
    float fz = 0.0f;     // the suspension's load
    float share = 0.0f;  // the mass this wheel carries
    float slipDeg = 0.0f;
};

// A tyre's force along the contact's f (fx) and side (fy).
struct TyreForce {
    float fx = 0.0f, fy = 0.0f;
    // Affects the wheel speed reported afterwards; the force has already been clipped.
    bool spinning = false;
};

// A locked wheel slides along its whole slip velocity with sliding friction.
TyreForce SlidingTyre(const Contact& c, const VehicleParams& p, const VehicleWheel& w, float dt) {
    TyreForce t;
    const Vector3 slip = c.f * c.vLong + c.side * c.vLat;
    const float sm = slip.magnitude();
    // Below this the slip has no usable direction and the division by sm would blow up.
    if (sm > 1e-4f) {
        // The second limit is the force that stops this wheel's share of the mass within one step:
        // 300 kg at 0.1 m/s and dt 0.02 gives 1500 N. Without it a nearly stopped car would be
        // thrown back the other way and jitter.
        const float mag = std::min(p.SlideGrip * w.gripFactor() * c.fz, sm * c.share / dt);
        t.fx = -c.vLong / sm * mag;
        t.fy = -c.vLat / sm * mag;
    }
    return t;
}

// A rolling tyre: side force over the slip angle, drive, brake and rolling resistance, all clipped to the
// friction circle.
TyreForce RollingTyre(const Contact& c, const VehicleParams& p, const VehicleWheel& w, float drive,
                      bool tractionControl, float dt) {
    TyreForce t;
    const float mu = p.Grip * w.gripFactor();
    // The floor of half a degree keeps the divisions by peak finite.
    const float peak = std::max(0.5f, p.PeakSlipAngle);
    // With a peak of 8 degrees, 4 gives 0.5 and 8 gives 1; beyond it the grip falls, to 0.9 at 20
    // degrees and 0.8 at 32 with the default factor.
    const float curve = c.slipDeg < peak ? c.slipDeg / peak
                                         : Mathf::Lerp(1.0f, p.SlideLateralFactor, (c.slipDeg - peak) / (3.0f * peak));
    // Also limited to what stops the sideways motion of this wheel's share of the mass in one
    // step, so the force cannot reverse it.
    t.fy = -SignOf(c.vLat) * std::min(mu * c.fz * curve, std::fabs(c.vLat) * c.share / dt);
    const float fmax = mu * c.fz;
    if (tractionControl && drive != 0.0f) {
        // Traction control for AI drivers: steering grip first.
        const float room = 0.9f * std::sqrt(std::max(0.0f, fmax * fmax - t.fy * t.fy));
        // With fmax 4000 and a side force of 2400, 3200 is left in the circle, and the drive is
        // held to 90 percent of that, 2880, either way.
        drive = Mathf::Clamp(drive, -room, room);
    }
    // Torque over radius gives the force at the ground. The rolling part grows with the load and
    // acts without any pedal.
    const float brakeForce = w.brakeTorque() / w.radius() + p.RollingResistance * c.fz;
    // The cap lets the brakes bring the wheel to rest without pushing it backwards.
    const float stop = -SignOf(c.vLong) * std::min(brakeForce, std::fabs(c.vLong) * c.share / dt);
    t.fx = drive + stop;
    const float total = std::sqrt(t.fx * t.fx + t.fy * t.fy);
    if (total > fmax && total > 0.0f) {
        // Judged by the drive force alone, before scaling, so a slide caused by cornering or
        // braking does not count as wheelspin.
        t.spinning = std::fabs(drive) > fmax * 0.95f;
        // One factor for both keeps the direction of the force: 3000 and 4000 with fmax 4000
        // become 2400 and 3200.
        t.fx *= fmax / total;
        t.fy *= fmax / total;
    }
    return t;
}

}  // namespace

// What one step carries from stage to stage.
struct VehiclePhysics::StepState {
    // GatherWheels leaves out any wheel beyond this number.
    static constexpr int kMaxWheels = 16;
    Rigidbody* rb = nullptr;
    float dt = 0.0f;
    // The car at the start of the step.
    Transform* tr = nullptr;
    Vector3 carPos;
    Quaternion carRot;
    Vector3 carScale;
    Vector3 up, fwd, vel;
    float speedMs = 0.0f;
    float speedKmh = 0.0f;
    // Signed, negative while rolling backwards.
    float fwdMs = 0.0f;
    // The driver's inputs as this step applies them.
    float steerIn = 0.0f;
    bool handbrake = false;
    float boost = 1.0f;
    // Pedals already sorted by direction: in reverse the brake pedal is the throttle and the gas
    // pedal brakes.
    float throttle = 0.0f;
    float braking = 0.0f;
    // The wheels and their suspension.
    WheelSlot slots[kMaxWheels];
    int count = 0;
    // A sum of radii that RunEngine divides by drivenCount.
    float drivenRadius = 0.0f;
    int drivenCount = 0, drivenGrounded = 0;
    bool anyGrounded = false;
    // Engine and steering.
    float radius = 0.0f;  // of the driven wheels
    float roadRPM = 0.0f;
    float drivePerWheel = 0.0f;
    float steerAngle = 0.0f;
    // Slip of the grounded rear tyres.
    float rearSlip = 0.0f;
    int rearGrounded = 0;
};

// Gives the final drive and air drag usable values from the default parameters before wheels or
// parameters arrive.
VehiclePhysics::VehiclePhysics() { UpdateGearing(); }

VehiclePhysics::~VehiclePhysics() {
    auto& list = Vehicles();
    // Repeats what OnDisable does, so the list keeps no pointer to a destroyed vehicle however it
    // went away.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void VehiclePhysics::Awake() { engineRPM_ = engineRunning_ ? params_.MinEngineRPM : 0.0f; }

void VehiclePhysics::OnEnable() {
    auto& list = Vehicles();
    // A second entry would run Simulate twice in one physics step.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    EnsureHook();
}

void VehiclePhysics::OnDisable() {
    auto& list = Vehicles();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void VehiclePhysics::SetParams(const VehicleParams& params) {
    params_ = params;
    // An empty list becomes a single 1:1 gear, which gives the clamp below a valid range.
    if (params_.GearRatios.empty()) params_.GearRatios = {1.0f};
    // Keeps at least 100 rpm between idle and maximum, so the RPM range cannot collapse or turn
    // over.
    params_.MaxEngineRPM = std::max(params_.MaxEngineRPM, params_.MinEngineRPM + 100.0f);
    // The new list may be shorter: index 5 of six gears becomes 3 when there are four.
    currentGear_ = std::clamp(currentGear_, 0, gearCount() - 1);
    UpdateGearing();
}

void VehiclePhysics::SetWheels(VehicleWheel* frontLeft, VehicleWheel* frontRight, VehicleWheel* rearLeft,
                               VehicleWheel* rearRight, std::vector<VehicleWheel*> extraRear) {
    frontLeft_ = frontLeft;
    frontRight_ = frontRight;
    rearLeft_ = rearLeft;
    rearRight_ = rearRight;
    extraRear_.clear();
    for (VehicleWheel* w : extraRear) extraRear_.push_back(w);
    // The final drive depends on the mean wheel radius, which may have changed.
    UpdateGearing();
}

std::vector<VehicleWheel*> VehiclePhysics::extraRearWheels() const {
    std::vector<VehicleWheel*> out;
    for (auto& w : extraRear_)
        if (w) out.push_back(w.get());
    return out;
}

std::vector<VehicleWheel*> VehiclePhysics::allWheels() const {
    std::vector<VehicleWheel*> out;
    // Missing wheels are skipped, so an index in the result does not tell which corner a wheel
    // belongs to.
    for (VehicleWheel* w : {frontLeft_.get(), frontRight_.get(), rearLeft_.get(), rearRight_.get()})
        if (w) out.push_back(w);
    for (VehicleWheel* w : extraRearWheels()) out.push_back(w);
    return out;
}

Rigidbody* VehiclePhysics::rigidbody() const {
    // Looked up on first use and remembered; while none is found, later calls search again.
    if (!body_) body_ = GetComponent<Rigidbody>();
    return body_.get();
}

VehicleLights* VehiclePhysics::lights() const { return GetComponentInChildren<VehicleLights>(true); }

// Takes effect without the shift time. A shift already under way still ends in its own target
// gear.
void VehiclePhysics::SetCurrentGear(int gear) { currentGear_ = std::clamp(gear, 0, std::max(0, gearCount() - 1)); }

void VehiclePhysics::SetEngineRunning(bool running) {
    engineRunning_ = running;
    // Starting lifts the engine to idle at once; after stopping, RunEngine lets the RPM run down
    // to zero.
    if (running && engineRPM_ < params_.MinEngineRPM) engineRPM_ = params_.MinEngineRPM;
}

void VehiclePhysics::KillOrStartEngine() { SetEngineRunning(!engineRunning_); }

float VehiclePhysics::speed() const {
    Rigidbody* rb = rigidbody();
    // Counts sideways and vertical motion as well, whereas forwardSpeed is signed and follows the
    // car's nose.
    return rb ? rb->velocity().magnitude() * 3.6f : 0.0f;
}

float VehiclePhysics::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    return rb ? Vector3::Dot(rb->velocity(), transform()->forward()) * 3.6f : 0.0f;
}

void VehiclePhysics::SetMaxSpeed(float kmh) {
    // The floor keeps the top speed that UpdateGearing divides by above zero.
    params_.MaxSpeed = std::max(1.0f, kmh);
    UpdateGearing();
}

void VehiclePhysics::SetSuspensionDamping(float damper) {
    for (VehicleWheel* w : allWheels()) w->SetSuspensionDamper(damper);
}

bool VehiclePhysics::isGrounded() const {
    for (VehicleWheel* w : allWheels())
        if (w->isGrounded()) return true;
    return false;
}

void VehiclePhysics::SetNitrousCharge(float charge) { nitrousCharge_ = std::clamp(charge, 0.0f, 100.0f); }

void VehiclePhysics::ToggleHeadLights() {
    if (VehicleLights* l = lights()) l->TriggerHeadLights();
}
void VehiclePhysics::ToggleHazardLights() {
    if (VehicleLights* l = lights()) l->TriggerHazardLights();
}

// The final drive puts the top speed at the top of the top gear, and the air drag takes half of what the
// engine gives there: any top speed the tuning asks for is reachable, and reached with a margin.
void VehiclePhysics::UpdateGearing() {
    float r = 0.0f;
    int n = 0;
    for (VehicleWheel* w : allWheels()) {
        r += w->radius();
        ++n;
    }
    // Mean wheel radius, or 0.34 m as long as there are no wheels.
    r = n ? r / n : 0.34f;
    const float vmax = params_.MaxSpeed / 3.6f;
    const float top = params_.GearRatios.empty() ? 1.0f : params_.GearRatios.back();
    const float rpm = params_.MaxEngineRPM * kTopSpeedRpmShare;
    // By default with a 0.34 m radius, 6790 rpm is 711 rad/s; at 61.1 m/s and a top gear of 0.86
    // that makes a final drive of about 4.6.
    finalDrive_ = (rpm / kRpmPerRadPerSec) * r / (vmax * top);
    const float forceAtTop =
        params_.MaxEngineTorque * Curve(kTopSpeedRpmShare) * top * finalDrive_ * kDriveEfficiency / r;
    // Simulate multiplies this by the speed squared, so at vmax the drag comes to half of
    // forceAtTop.
    aeroDrag_ = 0.5f * forceAtTop / (vmax * vmax);
}

float VehiclePhysics::GearRatio() const {
    // Positive in reverse as well; RunEngine brings in the sign through direction_.
    if (direction_ < 0) return params_.ReverseRatio;
    if (params_.GearRatios.empty()) return 1.0f;
    return params_.GearRatios[std::clamp(currentGear_, 0, gearCount() - 1)];
}

float VehiclePhysics::TorqueCurve(float rpmFraction) const { return Curve(rpmFraction); }

void VehiclePhysics::Gearbox(float dt, bool grounded, float roadRPM) {
    // While a shift runs no other can start, and RunEngine gives no torque.
    if (changingGear_) {
        shiftTimer_ -= dt;
        if (shiftTimer_ <= 0.0f) {
            changingGear_ = false;
            // Clamped again, as SetParams may have shortened the gear list during the shift.
            currentGear_ = std::clamp(shiftTarget_, 0, gearCount() - 1);
        }
        return;
    }
    if (direction_ < 0) {
        // Leaves the car in first gear for when it drives forward again.
        currentGear_ = 0;
        return;
    }
    auto shift = [&](int to) {
        shiftTarget_ = to;
        changingGear_ = true;
        shiftTimer_ = params_.ShiftTime;
        // With no shift time the gear changes within this step and torque is not interrupted.
        if (shiftTimer_ <= 0.0f) {
            changingGear_ = false;
            currentGear_ = to;
        }
    };
    // The thresholds must lie far enough apart that a shift does not undo itself. By default,
    // shifting up from first at 6300 rpm lands at about 4170, well above the 3150 for shifting
    // down. In the air no upshift starts.
    if (currentGear_ < gearCount() - 1 && roadRPM > params_.UpshiftRPM * params_.MaxEngineRPM && grounded)
        shift(currentGear_ + 1);
    else if (currentGear_ > 0 && roadRPM < params_.DownshiftRPM * params_.MaxEngineRPM)
        shift(currentGear_ - 1);
}

void VehiclePhysics::Simulate(float dt) {
    Rigidbody* rb = rigidbody();
    // Written as a negation so that a NaN dt is rejected along with zero and negative ones; later
    // stages divide by dt.
    if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic() || !(dt > 0.0f)) {
        // A vehicle that is not simulated must not go on reporting old ground contact.
        for (VehicleWheel* w : allWheels()) w->grounded_ = false;
        return;
    }
    StepState step;
    step.rb = rb;
    step.dt = dt;
    step.tr = transform();
    step.carPos = step.tr->position();
    step.carRot = step.tr->rotation();
    step.carScale = step.tr->lossyScale();
    step.up = step.carRot * Vector3::up;
    step.fwd = step.carRot * Vector3::forward;
    // Velocity before this step's forces; gearing, steering lock and air drag work from it.
    step.vel = rb->velocity();
    step.speedMs = step.vel.magnitude();
    step.speedKmh = step.speedMs * 3.6f;
    step.fwdMs = Vector3::Dot(step.vel, step.fwd);

    ReadInputs(step);
    GatherWheels(step);
    CastSuspension(step);
    ApplyAntiRoll(step.slots, step.count, params_.AntiRoll);
    RunEngine(step);
    step.steerAngle = SteerAngle(steer_, step.steerIn, step.speedKmh, params_, dt);
    ApplyTyreForces(step);
    // Air drag.
    if (step.speedMs > 0.01f) rb->AddForce(step.vel * (-aeroDrag_ * step.speedMs));
    UpdateFeedback(step);
}

// Inputs. Without a driver only the parking brake acts.
void VehiclePhysics::ReadInputs(StepState& step) {
    const bool control = canControl_;
    const float gas = control ? Mathf::Clamp01(gasInput_) : 0.0f;
    const float brake = control ? Mathf::Clamp01(brakeInput_) : 0.0f;
    step.steerIn = control ? Mathf::Clamp(steerInput_, -1.0f, 1.0f) : 0.0f;
    step.handbrake = handbrakeInput_ > 0.5f;
    step.boost = control ? boostInput_ : 1.0f;

    // For a player, holding the brake below 2 km/h selects reverse and gas selects forward again,
    // so from speed the brake first slows the car. For an AI car direction_ is left as it is.
    if (!aiControlled_ && control) {
        const float kmh = step.fwdMs * 3.6f;
        if (direction_ == 1 && brake > 0.1f && gas < 0.1f && kmh < 2.0f)
            direction_ = -1;
        else if (direction_ == -1 && gas > 0.1f && kmh > -2.0f)
            direction_ = 1;
    }
    // Without a running engine or fuel the throttle is zero, but braking still works.
    const bool fuelled = engineRunning_ && fuelInput_ > 0.0f;
    step.throttle = fuelled ? (direction_ == 1 ? gas : brake) : 0.0f;
    step.braking = direction_ == 1 ? brake : gas;
}

// Wheels in slots: front pair, rear pair, extra rear wheels.
void VehiclePhysics::GatherWheels(StepState& step) {
    WheelSlot* slots = step.slots;
    int& count = step.count;
    auto add = [&](VehicleWheel* w, bool front, bool left) {
        if (!w || count >= StepState::kMaxWheels || !w->isActiveAndEnabled()) return;
        WheelSlot& s = slots[count++];
        s.wheel = w;
        s.front = front;
        s.left = left;
        // With rear drive the inner comparison is false, so it is the wheels with front false that
        // match, extra ones included.
        s.driven = params_.Drive == DriveType::AllWheels || (front == (params_.Drive == DriveType::FrontWheels));
    };
    add(frontLeft_.get(), true, true);
    add(frontRight_.get(), true, false);
    add(rearLeft_.get(), false, true);
    add(rearRight_.get(), false, false);
    for (auto& ref : extraRear_)
        if (VehicleWheel* w = ref.get()) add(w, false, w->transform()->localPosition().x < 0.0f);
    // The wheels' size sets the gearing (a new tire size changes it).
    float radiusSum = 0.0f;
    for (int i = 0; i < count; ++i) radiusSum += slots[i].wheel->radius_;
    // The sum is built in the same order every step, so unchanged radii compare equal and the
    // gearing is left alone.
    if (radiusSum != gearedRadiusSum_) {
        gearedRadiusSum_ = radiusSum;
        UpdateGearing();
    }
}

// Suspension: one ray per wheel, against what the car's layer collides with.
void VehiclePhysics::CastSuspension(StepState& step) {
    const float dt = step.dt;
    // Drops the layers the car does not collide with, so the wheels cannot stand on something the
    // body would pass through.
    const int mask = Physics::DefaultRaycastLayers & Physics::GetLayerCollisionMask(gameObject()->layer());
    for (int i = 0; i < step.count; ++i) {
        WheelSlot& s = step.slots[i];
        VehicleWheel* w = s.wheel;
        Transform* wt = w->transform();
        Vector3 origin, down;
        Vector3 local;
        Quaternion localRot;
        if (PoseInCar(wt, step.tr, local, localRot)) {
            origin = step.carPos + step.carRot * Vector3::Scale(local + localRot * w->center_, step.carScale);
            down = step.carRot * (localRot * Vector3::down);
        } else {
            origin = wt->TransformPoint(w->center_);
            down = -wt->up();
        }
        // Reaches the bottom of the tyre at full droop. With 0.2 m of travel and a 0.34 m radius
        // it is 0.54 m; a hit at 0.44 m means travel 0.10 and compression 0.10.
        const float len = w->suspensionDistance_ + w->radius_;
        RaycastHit hit;
        if (s.driven) {
            step.drivenRadius += w->radius_;
            ++step.drivenCount;
        }
        if (Physics::Raycast(origin, down, hit, len, mask, QueryTriggerInteraction::Ignore, step.rb)) {
            s.grounded = true;
            s.point = hit.point;
            s.normal = hit.normal;
            s.collider = hit.collider;
            w->travel_ = Mathf::Clamp(hit.distance - w->radius_, 0.0f, w->suspensionDistance_);
            s.compression = w->suspensionDistance_ - w->travel_;
            // A negative last compression marks a wheel that was in the air or has just been
            // reset. Its first contact counts as rate zero, since the damper would otherwise
            // answer the jump with a violent kick.
            const float rate = w->lastCompression_ < 0.0f ? 0.0f : (s.compression - w->lastCompression_) / dt;
            w->lastCompression_ = s.compression;
            float f = w->spring_ * s.compression + w->damper_ * rate;
            // Bump stop: the tyre itself is pressed into the ground.
            if (hit.distance < w->radius_) f += w->spring_ * 5.0f * (w->radius_ - hit.distance);
            // On a fast rebound the damper term can outweigh the spring; a wheel can push the car
            // up but not pull it down.
            s.force = std::max(0.0f, f);
            if (s.driven) ++step.drivenGrounded;
        } else {
            w->travel_ = w->suspensionDistance_;
            w->lastCompression_ = -1.0f;
        }
        w->grounded_ = s.grounded;
        step.anyGrounded |= s.grounded;
    }
}

// Engine and gearbox, then the drive force the torque puts on each grounded driven wheel.
void VehiclePhysics::RunEngine(StepState& step) {
    const float dt = step.dt;
    const float throttle = step.throttle;
    // The fallback keeps the divisions by radius defined when no wheel is driven.
    step.radius = step.drivenCount ? step.drivenRadius / step.drivenCount : 0.34f;
    const float wheelRadPerSec = std::fabs(step.fwdMs) / step.radius;
    step.roadRPM = wheelRadPerSec * GearRatio() * finalDrive_ * kRpmPerRadPerSec;
    Gearbox(dt, step.anyGrounded, step.roadRPM);
    // Worked out again because Gearbox may just have changed the ratio; by default second gear
    // cuts it by about a third.
    step.roadRPM = wheelRadPerSec * GearRatio() * finalDrive_ * kRpmPerRadPerSec;
    const float roadRPM = step.roadRPM;

    float targetRPM = 0.0f;
    if (engineRunning_) {
        targetRPM = std::max(params_.MinEngineRPM, roadRPM);
        // The clutch slips at a launch: the engine revs with the throttle.
        const float launch = params_.MinEngineRPM + (0.6f * params_.MaxEngineRPM - params_.MinEngineRPM) * throttle;
        // By default at half throttle, launch is 900 + 3300 * 0.5 = 2550 rpm, and the engine holds
        // that until the road speed catches up.
        if (roadRPM < launch) targetRPM = std::max(targetRPM, launch);
        // Later cases overwrite earlier ones: a shift drops the revs below road speed, and with no
        // wheel on the ground the throttle alone sets them.
        if (changingGear_) targetRPM = std::max(params_.MinEngineRPM, roadRPM * 0.8f);
        if (!step.anyGrounded)
            targetRPM = params_.MinEngineRPM + (params_.MaxEngineRPM - params_.MinEngineRPM) * throttle;
        targetRPM = std::min(targetRPM, params_.MaxEngineRPM * 1.02f);
    }
    // Closes a fifth of the gap at a dt of 0.02. The clamp makes a long step land on the target
    // instead of beyond it.
    engineRPM_ += (targetRPM - engineRPM_) * Mathf::Clamp01(dt * 10.0f);

    bool nitrous = false;
    float torque = 0.0f;
    if (throttle > 0.0f && !changingGear_ && roadRPM < params_.MaxEngineRPM * 1.02f) {
        torque = params_.MaxEngineTorque * Curve(std::max(engineRPM_, roadRPM) / params_.MaxEngineRPM) * throttle;
        if (step.boost > 1.001f && nitrousCharge_ > 0.0f && direction_ == 1) {
            torque *= step.boost;
            nitrous = true;
        }
        // Governor: the torque fades over the last 3 % before the top speed.
        const float vmax =
            (direction_ == 1 ? params_.MaxSpeed * (nitrous ? 1.1f : 1.0f) : params_.MaxReverseSpeed) / 3.6f;
        const float along = std::fabs(step.fwdMs);
        // By default the fade starts at 213.4 km/h, leaves half the torque at 216.7 and none at
        // 220. Nitrous moves the limit up to 242.
        if (along > vmax * 0.97f) torque *= Mathf::Clamp01((vmax - along) / (vmax * 0.03f));
    }
    const float driveTotal =
        torque * GearRatio() * finalDrive_ * kDriveEfficiency / step.radius * static_cast<float>(direction_);
    // Wheels in the air take no share: 6000 N gives two grounded wheels 3000 each, or a single one
    // all of it.
    step.drivePerWheel = step.drivenGrounded ? driveTotal / step.drivenGrounded : 0.0f;

    // Called on steps without nitrous too, because it also times the pause and refills the charge.
    BurnNitrous(nitrousCharge_, nitrousIdle_, nitrous, params_, dt);
}

// Tyres: each wheel's steer, drive and brake, and the force of each grounded tyre on the body.
void VehiclePhysics::ApplyTyreForces(StepState& step) {
    const float dt = step.dt;
    Rigidbody* rb = step.rb;
    for (int i = 0; i < step.count; ++i) {
        WheelSlot& s = step.slots[i];
        VehicleWheel* w = s.wheel;
        w->steerAngle_ = s.front ? step.steerAngle : 0.0f;
        w->motorTorque_ = s.driven ? step.drivePerWheel * w->radius_ : 0.0f;
        const bool locked = !s.front && step.handbrake;
        w->brakeTorque_ = step.braking * params_.BrakeTorque + (locked ? params_.HandbrakeTorque : 0.0f);
        if (!s.grounded) {
            w->rpm_ = Mathf::MoveTowards(w->rpm_, 0.0f, 200.0f * dt);
            // Clears the contact, so readers do not see the ground the wheel has left.
            w->hit_ = WheelHit{};
            continue;
        }
        const Vector3 n = s.normal;
        const Vector3 heading = s.front ? Quaternion::AngleAxis(step.steerAngle, step.up) * step.fwd : step.fwd;
        Contact c;
        // Laid into the ground plane, so that on a slope the drive acts along the surface.
        c.f = (heading - n * Vector3::Dot(heading, n)).normalized();
        // A heading straight along the normal leaves nothing to normalize.
        if (c.f == Vector3::zero) c.f = step.fwd;
        c.side = Vector3::Cross(n, c.f);
        const Vector3 pv = rb->GetPointVelocity(s.point);
        c.vLong = Vector3::Dot(pv, c.f);
        c.vLat = Vector3::Dot(pv, c.side);
        c.fz = s.force;
        // A load of 2943 N counts as 300 kg.
        c.share = c.fz / kGravity;
        // The 0.5 m/s floor calms the angle near standstill: 0.05 m/s sideways at rest reads as
        // 5.7 degrees instead of 90.
        c.slipDeg = std::atan2(std::fabs(c.vLat), std::max(std::fabs(c.vLong), 0.5f)) * Mathf::Rad2Deg;

        const TyreForce t = locked
                                ? SlidingTyre(c, params_, *w, dt)
                                : RollingTyre(c, params_, *w, s.driven ? step.drivePerWheel : 0.0f, aiControlled_, dt);
        // Acting at the contact point rather than the centre of mass, these forces also pitch,
        // roll and turn the body.
        rb->AddForceAtPosition(step.up * s.force + c.f * t.fx + c.side * t.fy, s.point);

        const float surfaceRpm = c.vLong / (2.0f * Mathf::PI * w->radius_) * 60.0f;
        // A locked wheel shows 0 and a spinning one 300 rpm more in the drive direction; no force
        // here is computed from it.
        w->rpm_ = locked ? 0.0f : (t.spinning ? surfaceRpm + SignOf(step.drivePerWheel) * 300.0f : surfaceRpm);
        w->hit_.point = s.point;
        w->hit_.normal = n;
        w->hit_.forwardDir = c.f;
        w->hit_.sidewaysDir = c.side;
        w->hit_.force = s.force;
        // This is a speed in metres per second, while sidewaysSlip is a signed angle in degrees.
        w->hit_.forwardSlip = locked ? c.vLong : 0.0f;
        w->hit_.sidewaysSlip = SignOf(c.vLat) * c.slipDeg;
        w->hit_.collider = s.collider;
        if (!s.front) {
            step.rearSlip += c.slipDeg;
            ++step.rearGrounded;
        }
    }
}

// What the rest of the game reads back: drifting, the streamed clutch and idle, the reversing beeper.
void VehiclePhysics::UpdateFeedback(const StepState& step) {
    // With no rear wheel on the ground this is zero, which also ends a drift.
    rearSlipAngle_ = step.rearGrounded ? step.rearSlip / step.rearGrounded : 0.0f;
    driftingNow_ =
        step.rearGrounded > 0 && step.speedKmh > params_.DriftMinSpeed && rearSlipAngle_ > params_.DriftAngle;
    // Falls from 1 at standstill to 0 when the road RPM reaches idle; 450 of 900 gives 0.5.
    clutchInput_ = changingGear_ ? 1.0f : Mathf::Clamp01(1.0f - step.roadRPM / std::max(1.0f, params_.MinEngineRPM));
    idleInput_ = step.throttle < 0.05f ? 1.0f : 0.0f;
    const bool reversing = direction_ == -1 && step.throttle > 0.05f && step.fwdMs < 0.0f;
    // The source is touched when the state changes, so a clip that has run out is not started
    // again every step.
    if (reversing != reversingSound_) {
        reversingSound_ = reversing;
        if (AudioSource* a = reversingSource_.get()) {
            if (reversing && !a->isPlaying())
                a->Play();
            else if (!reversing && a->isPlaying())
                a->Stop();
        }
    }
}

void VehiclePhysics::StopReversingSound() {
    // With the flag cleared, a car that is still reversing starts the sound again on its next
    // step.
    reversingSound_ = false;
    if (AudioSource* a = reversingSource_.get(); a && a->isPlaying()) a->Stop();
}

bool VehiclePhysics::Reset(bool forceReset) {
    Rigidbody* rb = rigidbody();
    Transform* tr = transform();
    const bool tipped = Vector3::Dot(tr->up(), Vector3::up) < 0.5f;  // more than 60 degrees
    // Unless forced, a car that is not tipped is left untouched and false tells the caller so.
    if (!forceReset && !tipped) return false;

    // Heading: the forward axis flattened; a car standing on its nose keeps the way its roof faced.
    Vector3 flat(tr->forward().x, 0.0f, tr->forward().z);
    if (flat.sqrMagnitude() < 1e-4f) flat = Vector3(-tr->up().x, 0.0f, -tr->up().z);
    const float yaw = flat.sqrMagnitude() < 1e-6f ? 0.0f : std::atan2(flat.x, flat.z) * Mathf::Rad2Deg;

    // Standing height: the wheels half way into their travel on the ground below.
    float rest = 0.5f;
    for (VehicleWheel* w : allWheels()) {
        const Vector3 local = tr->InverseTransformPoint(w->transform()->TransformPoint(w->center()));
        // A hub 0.1 m below the origin with 0.2 m of travel and a 0.34 m radius needs 0.54 m; the
        // wheel that needs the most decides.
        rest = std::max(rest, -local.y + w->suspensionDistance() * 0.5f + w->radius());
    }
    Vector3 pos = tr->position();
    RaycastHit hit;
    const int mask = Physics::DefaultRaycastLayers & Physics::GetLayerCollisionMask(gameObject()->layer());
    // Starts 5 m above the car, so the surface is still found when the car has sunk into it.
    if (Physics::Raycast(pos + Vector3::up * 5.0f, Vector3::down, hit, 50.0f, mask, QueryTriggerInteraction::Ignore,
                         rb))
        pos.y = hit.point.y + rest + 0.1f;
    else
        pos.y += rest;

    tr->SetPositionAndRotation(pos, Quaternion::Euler(0.0f, yaw, 0.0f));
    if (rb) {
        // With its old velocities the car would go on tumbling from the new pose.
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
        rb->SetPosition(pos);
    }
    steer_ = 0.0f;
    // Marks the compression as unknown, so the damper does not take the move for suspension speed.
    for (VehicleWheel* w : allWheels()) w->lastCompression_ = -1.0f;
    return true;
}

void VehiclePhysics::SetReversingSound(AudioSource* source) { reversingSource_ = source; }
