#include "vehicle/VehiclePhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Transform.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleLights.h"
#include "vehicle/VehicleWheel.h"

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDriveEfficiency = 0.9f;
constexpr float kRpmPerRadPerSec = 60.0f / (2.0f * Mathf::PI);
// The top gear reaches the top speed at this share of the maximum RPM.
constexpr float kTopSpeedRpmShare = 0.97f;

// Every enabled vehicle, stepped by one pre-step callback of the current physics world.
std::vector<VehiclePhysics*>& Vehicles() {
    static std::vector<VehiclePhysics*> v;
    return v;
}
int g_hookGeneration = 0;

void StepAll(float dt) {
    auto& list = Vehicles();
    for (size_t i = 0; i < list.size(); ++i) {
        VehiclePhysics* v = list[i];
        if (Object::IsAlive(v) && v->isActiveAndEnabled()) v->Simulate(dt);
    }
}

void EnsureHook() {
    const int gen = Physics::worldGeneration();
    if (gen == 0 || gen == g_hookGeneration) return;
    Physics::AddPreStepCallback(StepAll, -100);
    g_hookGeneration = gen;
}

// Piecewise-linear torque over RPM / max RPM: a broad plateau in the upper middle.
float Curve(float x) {
    static const float xs[] = {0.0f, 0.25f, 0.6f, 0.85f, 1.0f};
    static const float ys[] = {0.55f, 0.8f, 1.0f, 0.95f, 0.8f};
    if (x <= 0.0f) return ys[0];
    for (int i = 1; i < 5; ++i)
        if (x <= xs[i]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    return ys[4];
}

float SignOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// A wheel's pose relative to the car from the local values along the chain (no world matrices), when
// nothing between them is scaled.
bool PoseInCar(Transform* wheel, Transform* car, Vector3& pos, Quaternion& rot) {
    pos = wheel->localPosition();
    rot = wheel->localRotation();
    if (wheel->localScale() != Vector3::one) return false;
    for (Transform* p = wheel->parent(); p != car; p = p->parent()) {
        if (!p || p->localScale() != Vector3::one) return false;
        pos = p->localRotation() * pos + p->localPosition();
        rot = p->localRotation() * rot;
    }
    return true;
}

}  // namespace

// Per-wheel working values of one step.
struct VehiclePhysics::WheelSlot {
    VehicleWheel* wheel = nullptr;
    bool front = false;
    bool left = false;
    bool driven = false;
    bool grounded = false;
    float compression = 0.0f;  // metres
    float force = 0.0f;
    Vector3 point, normal;
    Collider* collider = nullptr;
};

VehiclePhysics::VehiclePhysics() { UpdateGearing(); }

VehiclePhysics::~VehiclePhysics() {
    auto& list = Vehicles();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void VehiclePhysics::Awake() { engineRPM_ = engineRunning_ ? params_.MinEngineRPM : 0.0f; }

void VehiclePhysics::OnEnable() {
    auto& list = Vehicles();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    EnsureHook();
}

void VehiclePhysics::OnDisable() {
    auto& list = Vehicles();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void VehiclePhysics::SetParams(const VehicleParams& params) {
    params_ = params;
    if (params_.GearRatios.empty()) params_.GearRatios = {1.0f};
    params_.MaxEngineRPM = std::max(params_.MaxEngineRPM, params_.MinEngineRPM + 100.0f);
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
    for (VehicleWheel* w : {frontLeft_.get(), frontRight_.get(), rearLeft_.get(), rearRight_.get()})
        if (w) out.push_back(w);
    for (VehicleWheel* w : extraRearWheels()) out.push_back(w);
    return out;
}

Rigidbody* VehiclePhysics::rigidbody() const {
    if (!body_) body_ = GetComponent<Rigidbody>();
    return body_.get();
}

VehicleLights* VehiclePhysics::lights() const { return GetComponentInChildren<VehicleLights>(true); }

void VehiclePhysics::SetCurrentGear(int gear) { currentGear_ = std::clamp(gear, 0, std::max(0, gearCount() - 1)); }

void VehiclePhysics::SetEngineRunning(bool running) {
    engineRunning_ = running;
    if (running && engineRPM_ < params_.MinEngineRPM) engineRPM_ = params_.MinEngineRPM;
}

void VehiclePhysics::KillOrStartEngine() { SetEngineRunning(!engineRunning_); }

float VehiclePhysics::speed() const {
    Rigidbody* rb = rigidbody();
    return rb ? rb->velocity().magnitude() * 3.6f : 0.0f;
}

float VehiclePhysics::forwardSpeed() const {
    Rigidbody* rb = rigidbody();
    return rb ? Vector3::Dot(rb->velocity(), transform()->forward()) * 3.6f : 0.0f;
}

void VehiclePhysics::SetMaxSpeed(float kmh) {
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
    r = n ? r / n : 0.34f;
    const float vmax = params_.MaxSpeed / 3.6f;
    const float top = params_.GearRatios.empty() ? 1.0f : params_.GearRatios.back();
    const float rpm = params_.MaxEngineRPM * kTopSpeedRpmShare;
    finalDrive_ = (rpm / kRpmPerRadPerSec) * r / (vmax * top);
    const float forceAtTop =
        params_.MaxEngineTorque * Curve(kTopSpeedRpmShare) * top * finalDrive_ * kDriveEfficiency / r;
    aeroDrag_ = 0.5f * forceAtTop / (vmax * vmax);
}

float VehiclePhysics::GearRatio() const {
    if (direction_ < 0) return params_.ReverseRatio;
    if (params_.GearRatios.empty()) return 1.0f;
    return params_.GearRatios[std::clamp(currentGear_, 0, gearCount() - 1)];
}

float VehiclePhysics::TorqueCurve(float rpmFraction) const { return Curve(rpmFraction); }

void VehiclePhysics::Gearbox(float dt, bool grounded, float roadRPM) {
    if (changingGear_) {
        shiftTimer_ -= dt;
        if (shiftTimer_ <= 0.0f) {
            changingGear_ = false;
            currentGear_ = std::clamp(shiftTarget_, 0, gearCount() - 1);
        }
        return;
    }
    if (direction_ < 0) {
        currentGear_ = 0;
        return;
    }
    auto shift = [&](int to) {
        shiftTarget_ = to;
        changingGear_ = true;
        shiftTimer_ = params_.ShiftTime;
        if (shiftTimer_ <= 0.0f) {
            changingGear_ = false;
            currentGear_ = to;
        }
    };
    if (currentGear_ < gearCount() - 1 && roadRPM > params_.UpshiftRPM * params_.MaxEngineRPM && grounded)
        shift(currentGear_ + 1);
    else if (currentGear_ > 0 && roadRPM < params_.DownshiftRPM * params_.MaxEngineRPM)
        shift(currentGear_ - 1);
}

void VehiclePhysics::Simulate(float dt) {
    Rigidbody* rb = rigidbody();
    if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic() || !(dt > 0.0f)) {
        for (VehicleWheel* w : allWheels()) w->grounded_ = false;
        return;
    }
    Transform* tr = transform();
    const Vector3 carPos = tr->position();
    const Quaternion carRot = tr->rotation();
    const Vector3 carScale = tr->lossyScale();
    const Vector3 up = carRot * Vector3::up;
    const Vector3 fwd = carRot * Vector3::forward;
    const Vector3 vel = rb->velocity();
    const float speedMs = vel.magnitude();
    const float speedKmh = speedMs * 3.6f;
    const float fwdMs = Vector3::Dot(vel, fwd);

    // Inputs. Without a driver only the parking brake acts.
    const bool control = canControl_;
    const float gas = control ? Mathf::Clamp01(gasInput_) : 0.0f;
    const float brake = control ? Mathf::Clamp01(brakeInput_) : 0.0f;
    const float steerIn = control ? Mathf::Clamp(steerInput_, -1.0f, 1.0f) : 0.0f;
    const bool handbrake = handbrakeInput_ > 0.5f;
    const float boost = control ? boostInput_ : 1.0f;

    if (!aiControlled_ && control) {
        const float kmh = fwdMs * 3.6f;
        if (direction_ == 1 && brake > 0.1f && gas < 0.1f && kmh < 2.0f)
            direction_ = -1;
        else if (direction_ == -1 && gas > 0.1f && kmh > -2.0f)
            direction_ = 1;
    }
    const bool fuelled = engineRunning_ && fuelInput_ > 0.0f;
    const float throttle = fuelled ? (direction_ == 1 ? gas : brake) : 0.0f;
    const float braking = direction_ == 1 ? brake : gas;

    // Wheels in slots: front pair, rear pair, extra rear wheels.
    WheelSlot slots[16];
    int count = 0;
    auto add = [&](VehicleWheel* w, bool front, bool left) {
        if (!w || count >= 16 || !w->isActiveAndEnabled()) return;
        WheelSlot& s = slots[count++];
        s.wheel = w;
        s.front = front;
        s.left = left;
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
    if (radiusSum != gearedRadiusSum_) {
        gearedRadiusSum_ = radiusSum;
        UpdateGearing();
    }

    // Suspension: one ray per wheel, against what the car's layer collides with.
    const int mask = Physics::DefaultRaycastLayers & Physics::GetLayerCollisionMask(gameObject()->layer());
    float drivenRadius = 0.0f;
    int drivenCount = 0, drivenGrounded = 0;
    bool anyGrounded = false;
    for (int i = 0; i < count; ++i) {
        WheelSlot& s = slots[i];
        VehicleWheel* w = s.wheel;
        Transform* wt = w->transform();
        Vector3 origin, down;
        Vector3 local;
        Quaternion localRot;
        if (PoseInCar(wt, tr, local, localRot)) {
            origin = carPos + carRot * Vector3::Scale(local + localRot * w->center_, carScale);
            down = carRot * (localRot * Vector3::down);
        } else {
            origin = wt->TransformPoint(w->center_);
            down = -wt->up();
        }
        const float len = w->suspensionDistance_ + w->radius_;
        RaycastHit hit;
        if (s.driven) {
            drivenRadius += w->radius_;
            ++drivenCount;
        }
        if (Physics::Raycast(origin, down, hit, len, mask, QueryTriggerInteraction::Ignore, rb)) {
            s.grounded = true;
            s.point = hit.point;
            s.normal = hit.normal;
            s.collider = hit.collider;
            w->travel_ = Mathf::Clamp(hit.distance - w->radius_, 0.0f, w->suspensionDistance_);
            s.compression = w->suspensionDistance_ - w->travel_;
            const float rate = w->lastCompression_ < 0.0f ? 0.0f : (s.compression - w->lastCompression_) / dt;
            w->lastCompression_ = s.compression;
            float f = w->spring_ * s.compression + w->damper_ * rate;
            // Bump stop: the tyre itself is pressed into the ground.
            if (hit.distance < w->radius_) f += w->spring_ * 5.0f * (w->radius_ - hit.distance);
            s.force = std::max(0.0f, f);
            if (s.driven) ++drivenGrounded;
        } else {
            w->travel_ = w->suspensionDistance_;
            w->lastCompression_ = -1.0f;
        }
        w->grounded_ = s.grounded;
        anyGrounded |= s.grounded;
    }
    // Anti-roll bars keep the pairs level.
    for (int i = 0; i + 1 < std::min(count, 4); i += 2) {
        WheelSlot& l = slots[i];
        WheelSlot& r = slots[i + 1];
        if (!l.grounded || !r.grounded) continue;
        const float f = (l.compression - r.compression) * params_.AntiRoll;
        l.force = std::max(0.0f, l.force + f);
        r.force = std::max(0.0f, r.force - f);
    }

    // Engine and gearbox.
    const float radius = drivenCount ? drivenRadius / drivenCount : 0.34f;
    const float wheelRadPerSec = std::fabs(fwdMs) / radius;
    float roadRPM = wheelRadPerSec * GearRatio() * finalDrive_ * kRpmPerRadPerSec;
    Gearbox(dt, anyGrounded, roadRPM);
    roadRPM = wheelRadPerSec * GearRatio() * finalDrive_ * kRpmPerRadPerSec;

    float targetRPM = 0.0f;
    if (engineRunning_) {
        targetRPM = std::max(params_.MinEngineRPM, roadRPM);
        // The clutch slips at a launch: the engine revs with the throttle.
        const float launch = params_.MinEngineRPM + (0.6f * params_.MaxEngineRPM - params_.MinEngineRPM) * throttle;
        if (roadRPM < launch) targetRPM = std::max(targetRPM, launch);
        if (changingGear_) targetRPM = std::max(params_.MinEngineRPM, roadRPM * 0.8f);
        if (!anyGrounded) targetRPM = params_.MinEngineRPM + (params_.MaxEngineRPM - params_.MinEngineRPM) * throttle;
        targetRPM = std::min(targetRPM, params_.MaxEngineRPM * 1.02f);
    }
    engineRPM_ += (targetRPM - engineRPM_) * Mathf::Clamp01(dt * 10.0f);

    bool nitrous = false;
    float torque = 0.0f;
    if (throttle > 0.0f && !changingGear_ && roadRPM < params_.MaxEngineRPM * 1.02f) {
        torque = params_.MaxEngineTorque * Curve(std::max(engineRPM_, roadRPM) / params_.MaxEngineRPM) * throttle;
        if (boost > 1.001f && nitrousCharge_ > 0.0f && direction_ == 1) {
            torque *= boost;
            nitrous = true;
        }
        // Governor: the torque fades over the last 3 % before the top speed.
        const float vmax = (direction_ == 1 ? params_.MaxSpeed * (nitrous ? 1.1f : 1.0f) : params_.MaxReverseSpeed) / 3.6f;
        const float along = std::fabs(fwdMs);
        if (along > vmax * 0.97f) torque *= Mathf::Clamp01((vmax - along) / (vmax * 0.03f));
    }
    const float driveTotal = torque * GearRatio() * finalDrive_ * kDriveEfficiency / radius * static_cast<float>(direction_);
    const float drivePerWheel = drivenGrounded ? driveTotal / drivenGrounded : 0.0f;

    if (nitrous) {
        nitrousCharge_ = std::max(0.0f, nitrousCharge_ - params_.NitrousDrainRate * dt);
        nitrousIdle_ = 0.0f;
    } else {
        nitrousIdle_ += dt;
        if (nitrousIdle_ >= params_.NitrousRefillDelay)
            nitrousCharge_ = std::min(100.0f, nitrousCharge_ + params_.NitrousRefillRate * dt);
    }

    // Steering: the wheels follow the input at SteerSpeed; less lock at speed.
    steer_ = Mathf::MoveTowards(steer_, steerIn, params_.SteerSpeed * dt);
    const float lock =
        Mathf::Lerp(params_.MaxSteerAngle, params_.HighSpeedSteerAngle, speedKmh / std::max(1.0f, params_.MaxSpeed));
    const float steerAngle = steer_ * lock;

    // Tyres.
    float rearSlip = 0.0f;
    int rearGrounded = 0;
    for (int i = 0; i < count; ++i) {
        WheelSlot& s = slots[i];
        VehicleWheel* w = s.wheel;
        w->steerAngle_ = s.front ? steerAngle : 0.0f;
        w->motorTorque_ = s.driven ? drivePerWheel * w->radius_ : 0.0f;
        const bool locked = !s.front && handbrake;
        w->brakeTorque_ = braking * params_.BrakeTorque + (locked ? params_.HandbrakeTorque : 0.0f);
        if (!s.grounded) {
            w->rpm_ = Mathf::MoveTowards(w->rpm_, 0.0f, 200.0f * dt);
            w->hit_ = WheelHit{};
            continue;
        }
        const Vector3 n = s.normal;
        const Vector3 heading = s.front ? Quaternion::AngleAxis(steerAngle, up) * fwd : fwd;
        Vector3 f = (heading - n * Vector3::Dot(heading, n)).normalized();
        if (f == Vector3::zero) f = fwd;
        const Vector3 side = Vector3::Cross(n, f);
        const Vector3 pv = rb->GetPointVelocity(s.point);
        const float vLong = Vector3::Dot(pv, f);
        const float vLat = Vector3::Dot(pv, side);
        const float fz = s.force;
        const float share = fz / kGravity;  // the mass this wheel carries
        const float mu = params_.Grip * w->gripFactor_;
        const float slipDeg = std::atan2(std::fabs(vLat), std::max(std::fabs(vLong), 0.5f)) * Mathf::Rad2Deg;

        float fx = 0.0f, fy = 0.0f;
        bool spinning = false;
        if (locked) {
            // A locked wheel slides along its whole slip velocity with sliding friction.
            const Vector3 slip = f * vLong + side * vLat;
            const float sm = slip.magnitude();
            if (sm > 1e-4f) {
                const float mag = std::min(params_.SlideGrip * w->gripFactor_ * fz, sm * share / dt);
                fx = -vLong / sm * mag;
                fy = -vLat / sm * mag;
            }
        } else {
            const float peak = std::max(0.5f, params_.PeakSlipAngle);
            const float curve = slipDeg < peak ? slipDeg / peak
                                               : Mathf::Lerp(1.0f, params_.SlideLateralFactor, (slipDeg - peak) / (3.0f * peak));
            fy = -SignOf(vLat) * std::min(mu * fz * curve, std::fabs(vLat) * share / dt);
            float drive = s.driven ? drivePerWheel : 0.0f;
            const float fmax = mu * fz;
            if (aiControlled_ && drive != 0.0f) {
                // Traction control for AI drivers: steering grip first.
                const float room = 0.9f * std::sqrt(std::max(0.0f, fmax * fmax - fy * fy));
                drive = Mathf::Clamp(drive, -room, room);
            }
            const float brakeForce = w->brakeTorque_ / w->radius_ + params_.RollingResistance * fz;
            const float stop = -SignOf(vLong) * std::min(brakeForce, std::fabs(vLong) * share / dt);
            fx = drive + stop;
            const float total = std::sqrt(fx * fx + fy * fy);
            if (total > fmax && total > 0.0f) {
                spinning = std::fabs(drive) > fmax * 0.95f;
                fx *= fmax / total;
                fy *= fmax / total;
            }
        }
        rb->AddForceAtPosition(up * s.force + f * fx + side * fy, s.point);

        const float surfaceRpm = vLong / (2.0f * Mathf::PI * w->radius_) * 60.0f;
        w->rpm_ = locked ? 0.0f : (spinning ? surfaceRpm + SignOf(drivePerWheel) * 300.0f : surfaceRpm);
        w->hit_.point = s.point;
        w->hit_.normal = n;
        w->hit_.forwardDir = f;
        w->hit_.sidewaysDir = side;
        w->hit_.force = s.force;
        w->hit_.forwardSlip = locked ? vLong : 0.0f;
        w->hit_.sidewaysSlip = SignOf(vLat) * slipDeg;
        w->hit_.collider = s.collider;
        if (!s.front) {
            rearSlip += slipDeg;
            ++rearGrounded;
        }
    }

    // Air drag.
    if (speedMs > 0.01f) rb->AddForce(vel * (-aeroDrag_ * speedMs));

    rearSlipAngle_ = rearGrounded ? rearSlip / rearGrounded : 0.0f;
    driftingNow_ = rearGrounded > 0 && speedKmh > params_.DriftMinSpeed && rearSlipAngle_ > params_.DriftAngle;
    clutchInput_ = changingGear_ ? 1.0f : Mathf::Clamp01(1.0f - roadRPM / std::max(1.0f, params_.MinEngineRPM));
    idleInput_ = throttle < 0.05f ? 1.0f : 0.0f;
    const bool reversing = direction_ == -1 && throttle > 0.05f && fwdMs < 0.0f;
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
    reversingSound_ = false;
    if (AudioSource* a = reversingSource_.get(); a && a->isPlaying()) a->Stop();
}

bool VehiclePhysics::Reset(bool forceReset) {
    Rigidbody* rb = rigidbody();
    Transform* tr = transform();
    const bool tipped = Vector3::Dot(tr->up(), Vector3::up) < 0.5f;  // more than 60 degrees
    if (!forceReset && !tipped) return false;

    // Heading: the forward axis flattened; a car standing on its nose keeps the way its roof faced.
    Vector3 flat(tr->forward().x, 0.0f, tr->forward().z);
    if (flat.sqrMagnitude() < 1e-4f) flat = Vector3(-tr->up().x, 0.0f, -tr->up().z);
    const float yaw = flat.sqrMagnitude() < 1e-6f ? 0.0f : std::atan2(flat.x, flat.z) * Mathf::Rad2Deg;

    // Standing height: the wheels half way into their travel on the ground below.
    float rest = 0.5f;
    for (VehicleWheel* w : allWheels()) {
        const Vector3 local = tr->InverseTransformPoint(w->transform()->TransformPoint(w->center()));
        rest = std::max(rest, -local.y + w->suspensionDistance() * 0.5f + w->radius());
    }
    Vector3 pos = tr->position();
    RaycastHit hit;
    const int mask = Physics::DefaultRaycastLayers & Physics::GetLayerCollisionMask(gameObject()->layer());
    if (Physics::Raycast(pos + Vector3::up * 5.0f, Vector3::down, hit, 50.0f, mask, QueryTriggerInteraction::Ignore, rb))
        pos.y = hit.point.y + rest + 0.1f;
    else
        pos.y += rest;

    tr->SetPositionAndRotation(pos, Quaternion::Euler(0.0f, yaw, 0.0f));
    if (rb) {
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
        rb->SetPosition(pos);
    }
    steer_ = 0.0f;
    for (VehicleWheel* w : allWheels()) w->lastCompression_ = -1.0f;
    return true;
}

void VehiclePhysics::SetReversingSound(AudioSource* source) { reversingSource_ = source; }
