/*
 * Keeps a yaw and a pitch and turns them into a camera pose behind a pivot above the target. Look
 * input and SetYawPitch change the angles alone; the pose follows in Snap, run from LateUpdate or
 * called directly.
 */
#include "character/ThirdPersonCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"

void ThirdPersonCamera::SetTarget(Transform* target) { target_ = target; }

void ThirdPersonCamera::AddLookInput(const Vector2& look) {
    yaw_ += look.x * lookSensitivity;
    // Positive look.y lowers the pitch: 0.1 at 120 degrees per unit takes 15 to 3.
    pitch_ = Mathf::Clamp(pitch_ - look.y * lookSensitivity, minPitch, maxPitch);
}

void ThirdPersonCamera::SetYawPitch(float yaw, float pitch) {
    yaw_ = yaw;
    pitch_ = Mathf::Clamp(pitch, minPitch, maxPitch);
}

Vector3 ThirdPersonCamera::flatForward() const { return Quaternion::Euler(0.0f, yaw_, 0.0f) * Vector3::forward; }

Camera* ThirdPersonCamera::camera() const { return GetComponentInChildren<Camera>(true); }

void ThirdPersonCamera::Snap() {
    Transform* t = target_.get();
    if (!t) return;
    const Vector3 pivot = t->position() + Vector3::up * height;
    const Quaternion rot = Quaternion::Euler(pitch_, yaw_, 0.0f);
    float d = distance;
    // Keep a wall between us from hiding the target: stop short of it.
    RaycastHit hit;
    const Vector3 back = rot * Vector3::back;
    Rigidbody* own = t->gameObject()->GetComponentInParent<Rigidbody>();
    // The ray runs one radius past the wanted distance: a wall at 4.1 gives 3.9, one at 3.0 gives
    // 2.8, and the 0.3 floor keeps the camera off the pivot.
    if (Physics::Raycast(pivot, back, hit, distance + collisionRadius, collisionMask, QueryTriggerInteraction::Ignore,
                         own))
        d = std::max(0.3f, hit.distance - collisionRadius);
    transform()->SetPositionAndRotation(pivot + back * d, rot);
}

void ThirdPersonCamera::LateUpdate() { Snap(); }
