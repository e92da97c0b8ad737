#pragma once
// The character's camera: orbits its target at a distance, turned by look input, pulled in when a wall
// stands between the target and the camera. The actual Camera sits on this object or a child.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Camera;
class Transform;

class ThirdPersonCamera : public Behaviour {
public:
    float distance = 4.0f;
    float height = 1.6f;             // look-at point above the target's origin
    float lookSensitivity = 120.0f;  // degrees per unit of look input
    float minPitch = -30.0f;
    float maxPitch = 70.0f;
    float collisionRadius = 0.2f;
    int collisionMask = ~(1 << 2);

    Transform* target() const { return target_.get(); }
    void SetTarget(Transform* target);
    void AddLookInput(const Vector2& look);
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }
    void SetYawPitch(float yaw, float pitch);
    // Heading on the ground plane (movement is relative to it).
    Vector3 flatForward() const;
    Camera* camera() const;
    // Places the camera for the current target and angles at once.
    void Snap();

protected:
    void LateUpdate() override;

private:
    Ref<Transform> target_;
    float yaw_ = 0.0f;
    float pitch_ = 15.0f;
};
