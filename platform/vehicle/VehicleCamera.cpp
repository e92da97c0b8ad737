/*
 * Works out a camera pose from the target and the current mode. View computes the pose; Snap
 * applies it at once, and LateUpdate eases towards it, except in hood mode, where easing would let
 * the camera drift off the car. View needs a target, so both callers return early without one.
 */
#include "vehicle/VehicleCamera.h"

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

// The second modulo handles negative numbers: -1 becomes 3 and 4 becomes 0.
void VehicleCamera::SetCameraMode(int mode) { mode_ = ((mode % kModeCount) + kModeCount) % kModeCount; }

void VehicleCamera::ChangeCamera() { SetCameraMode(mode_ + 1); }

void VehicleCamera::SetTarget(Transform* target) { target_ = target; }

void VehicleCamera::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    transform()->SetPositionAndRotation(position, rotation);
}

void VehicleCamera::SetPosition(const Vector3& position) { transform()->SetPosition(position); }

Camera* VehicleCamera::camera() const { return GetComponentInChildren<Camera>(true); }

void VehicleCamera::View(Vector3& position, Quaternion& rotation) const {
    Transform* t = target_.get();
    Vector3 fwd = t->forward();
    fwd.y = 0.0f;
    // A car pointing straight up or down has no level heading, so world forward stands in.
    fwd = fwd.sqrMagnitude() > 1e-6f ? fwd.normalized() : Vector3::forward;
    const Vector3 focus = t->position() + Vector3::up * lookHeight;
    switch (mode_) {
        case Hood:
            position = t->TransformPoint(hoodOffset);
            rotation = t->rotation();
            return;
        case Top:
            position = t->position() + Vector3::up * topHeight - fwd * 0.01f;
            // Looking down, the heading serves as the up direction and points to the top of the
            // screen.
            rotation = Quaternion::LookRotation(t->position() - position, fwd);
            return;
        case FarChase: position = t->position() - fwd * farChaseDistance + Vector3::up * farChaseHeight; break;
        default: position = t->position() - fwd * chaseDistance + Vector3::up * chaseHeight; break;
    }
    rotation = Quaternion::LookRotation(focus - position);
}

void VehicleCamera::Snap() {
    if (!target_) return;
    Vector3 p;
    Quaternion r;
    View(p, r);
    transform()->SetPositionAndRotation(p, r);
}

void VehicleCamera::LateUpdate() {
    if (!target_) return;
    Vector3 p;
    Quaternion r;
    View(p, r);
    if (mode_ == Hood) {
        transform()->SetPositionAndRotation(p, r);
        return;
    }
    // Frame-rate independent easing towards the view.
    const float k = 1.0f - std::exp(-followRate * Time::deltaTime());
    // At the default rate and 60 frames per second, k is about 0.095.
    transform()->SetPositionAndRotation(Vector3::Lerp(transform()->position(), p, k),
                                        Quaternion::Slerp(transform()->rotation(), r, k));
}
