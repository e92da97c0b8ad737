#include "vehicle/VehicleWheel.h"

#include <algorithm>

#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void VehicleWheel::SetRadius(float r) { radius_ = std::max(0.01f, r); }
void VehicleWheel::SetSuspensionDistance(float d) { suspensionDistance_ = std::max(0.0f, d); }
void VehicleWheel::SetSuspensionSpring(float k) { spring_ = std::max(0.0f, k); }
void VehicleWheel::SetSuspensionDamper(float c) { damper_ = std::max(0.0f, c); }

bool VehicleWheel::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

float VehicleWheel::compression() const {
    return suspensionDistance_ > 0.0f ? 1.0f - travel_ / suspensionDistance_ : 0.0f;
}

Vector3 VehicleWheel::wheelCenterWorld() const {
    Transform* t = transform();
    return t->TransformPoint(center_) - t->up() * travel_;
}

void VehicleWheel::LateUpdate() {
    Transform* model = wheelModel_.get();
    spin_ += rpm_ / 60.0f * 360.0f * Time::deltaTime();
    spin_ = spin_ - 360.0f * static_cast<float>(static_cast<int>(spin_ / 360.0f));
    if (!model) return;
    Transform* t = transform();
    // Left wheels lean the other way for the same camber, and show their outer face to the left.
    const bool left = t->localPosition().x < 0.0f;
    const float lean = left ? -camber_ : camber_;
    Quaternion r = t->rotation() * Quaternion::AngleAxis(steerAngle_, Vector3::up) *
                   Quaternion::AngleAxis(lean, Vector3::forward);
    if (left)
        r = r * Quaternion::AngleAxis(180.0f, Vector3::up) * Quaternion::AngleAxis(-spin_, Vector3::right);
    else
        r = r * Quaternion::AngleAxis(spin_, Vector3::right);
    model->SetPositionAndRotation(wheelCenterWorld(), r);
}
