#pragma once
// One wheel of a vehicle: a ray-cast wheel collider on its own object under the car. The ray starts at
// `center` (local to the wheel object) and runs down the wheel object's -up for suspensionDistance + radius;
// at full extension the wheel's centre sits suspensionDistance below `center`. The vehicle model drives it
// every physics step (VehiclePhysics); this component holds the geometry, the spring and the last contact.
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

class Collider;
class Transform;

// The last ground contact of a wheel.
struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;  // rolling direction on the ground
    Vector3 sidewaysDir;
    float force = 0.0f;         // suspension force, newtons
    float forwardSlip = 0.0f;   // m/s the tread slides along forwardDir
    float sidewaysSlip = 0.0f;  // slip angle, degrees (positive: sliding to the right)
    Collider* collider = nullptr;
};

class VehicleWheel : public Behaviour {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) { center_ = c; }
    float radius() const { return radius_; }
    void SetRadius(float r);
    float suspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float d);
    // Spring rate (N/m) and damper (N*s/m) of the suspension.
    float suspensionSpring() const { return spring_; }
    void SetSuspensionSpring(float k);
    float suspensionDamper() const { return damper_; }
    void SetSuspensionDamper(float c);
    // Tilt of the wheel about the car's forward axis, degrees; shown on the wheel model.
    float camber() const { return camber_; }
    void SetCamber(float degrees) { camber_ = degrees; }
    // Multiplies the car's grip at this wheel.
    float gripFactor() const { return gripFactor_; }
    void SetGripFactor(float f) { gripFactor_ = f; }
    // The visible wheel that follows the suspension and spins (optional).
    Transform* wheelModel() const { return wheelModel_.get(); }
    void SetWheelModel(Transform* model) { wheelModel_ = model; }

    // Written by the vehicle each step.
    float steerAngle() const { return steerAngle_; }
    float motorTorque() const { return motorTorque_; }
    float brakeTorque() const { return brakeTorque_; }
    // Revolutions per minute of the wheel.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    // 0 at full extension, 1 fully compressed.
    float compression() const;
    // World position of the wheel's centre on its suspension.
    Vector3 wheelCenterWorld() const;

protected:
    void LateUpdate() override;

private:
    friend class VehiclePhysics;
    Vector3 center_;
    float radius_ = 0.34f;
    float suspensionDistance_ = 0.2f;
    float spring_ = 35000.0f;
    float damper_ = 3500.0f;
    float camber_ = 0.0f;
    float gripFactor_ = 1.0f;
    Ref<Transform> wheelModel_;

    float steerAngle_ = 0.0f;
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float rpm_ = 0.0f;
    float spin_ = 0.0f;  // degrees of roll, for the model
    bool grounded_ = false;
    float travel_ = 0.0f;  // distance from center to the wheel's centre, 0..suspensionDistance
    float lastCompression_ = -1.0f;
    WheelHit hit_;
};
