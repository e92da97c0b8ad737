/*
 * Sums pointer movement around a centre into a limited angle and turns it back to zero once
 * released; Drag works between PointerDown and PointerUp.
 */
#include "vehicle/SteeringWheel.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"

// Clockwise from straight up, degrees (screen y grows upwards).
float SteeringWheel::Bearing(const Vector2& v) { return std::atan2(v.x, v.y) * Mathf::Rad2Deg; }

void SteeringWheel::PointerDown(const Vector2& screenPosition) {
    held_ = true;
    lastBearing_ = Bearing(screenPosition - center_);
}

void SteeringWheel::Drag(const Vector2& screenPosition) {
    if (!held_) return;
    const Vector2 d = screenPosition - center_;
    // This close to the centre a tiny movement would swing the bearing wildly.
    if (d.x * d.x + d.y * d.y < 1e-4f) return;
    const float b = Bearing(d);
    // The wrapped difference carries the angle across straight down: from 170 to -170 it adds 20,
    // not -340.
    angle_ = Mathf::Clamp(angle_ + Mathf::DeltaAngle(lastBearing_, b), -maximumSteeringAngle, maximumSteeringAngle);
    lastBearing_ = b;
}

void SteeringWheel::PointerUp() { held_ = false; }

float SteeringWheel::input() const { return maximumSteeringAngle > 0.0f ? angle_ / maximumSteeringAngle : 0.0f; }

void SteeringWheel::Update() {
    if (!held_) angle_ = Mathf::MoveTowards(angle_, 0.0f, wheelReleasedSpeed * Time::deltaTime());
    transform()->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, -angle_));
}
