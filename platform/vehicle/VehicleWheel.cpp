/*
 * Answers queries about one wheel's suspension and poses its visible model. The physics step
 * leaves travel, rpm, steer angle and contact in the fields; LateUpdate then turns them into a
 * position and rotation once per frame.
 */
#include "vehicle/VehicleWheel.h"

#include <algorithm>

#include "engine/math/Quaternion.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"

void VehicleWheel::SetRadius(float r) { radius_ = std::max(0.01f, r); }
void VehicleWheel::SetSuspensionDistance(float d) { suspensionDistance_ = std::max(0.0f, d); }
void VehicleWheel::SetSuspensionSpring(float k) { spring_ = std::max(0.0f, k); }
void VehicleWheel::SetSuspensionDamper(float c) { damper_ = std::max(0.0f, c); }

bool VehicleWheel::GetGroundHit(WheelHit& hit) const {
    // In the air the caller's hit is left untouched, so check the result before reading it.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

float VehicleWheel::compression() const {
    // With travel 0.05 of 0.2 this gives 0.75; the test avoids dividing by zero for a rigid wheel.
    return suspensionDistance_ > 0.0f ? 1.0f - travel_ / suspensionDistance_ : 0.0f;
}

Vector3 VehicleWheel::wheelCenterWorld() const {
    Transform* t = transform();
    return t->TransformPoint(center_) - t->up() * travel_;
}

void VehicleWheel::LateUpdate() {
    Transform* model = wheelModel_.get();
    spin_ += rpm_ / 60.0f * 360.0f * Time::deltaTime();
    // Drops whole turns but keeps the sign (370 becomes 10, -370 becomes -10), so the angle stays
    // small enough for float precision.
    spin_ = spin_ - 360.0f * static_cast<float>(static_cast<int>(spin_ / 360.0f));
    if (!model) return;
    Transform* t = transform();
    // Left wheels lean the other way for the same camber, and show their outer face to the left.
    const bool left = t->localPosition().x < 0.0f;
    const float lean = left ? -camber_ : camber_;
    Quaternion turn = Quaternion::identity;
    if (steerAngle_ != 0.0f) turn = Quaternion::AngleAxis(steerAngle_, Vector3::up);
    if (lean != 0.0f) turn = turn * Quaternion::AngleAxis(lean, Vector3::forward);
    if (left) turn = turn * Quaternion(0.0f, 1.0f, 0.0f, 0.0f);  // half a turn about up
    // The rightmost rotation acts first: roll, half turn, camber, steer. The half turn reverses
    // the axle, so the left roll is negated.
    turn = turn * Quaternion::AngleAxis(left ? -spin_ : spin_, Vector3::right);
    if (model->parent() == t->parent()) {
        // Siblings: local values only, no world matrices.
        const Quaternion r = t->localRotation();
        // Travel is in world units: 0.1 under a parent scaled by 2 is 0.05 locally.
        const float scale = t->parent() ? t->parent()->lossyScale().y : 1.0f;
        const Vector3 centre = t->localPosition() + r * Vector3::Scale(center_, t->localScale());
        model->SetLocalPosition(centre - r * Vector3::up * (scale != 0.0f ? travel_ / scale : travel_));
        model->SetLocalRotation(r * turn);
        return;
    }
    model->SetPositionAndRotation(wheelCenterWorld(), t->rotation() * turn);
}
