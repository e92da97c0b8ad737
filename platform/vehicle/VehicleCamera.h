#pragma once
// The driving camera: follows its target car in one of its view modes and eases into each new view.
// Modes, in ChangeCamera order: 0 chase (close behind), 1 far chase, 2 top (from above), 3 hood.
// The Camera itself sits on this object or a child.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Camera;
class Transform;

class VehicleCamera : public Behaviour {
public:
    enum Mode { Chase = 0, FarChase = 1, Top = 2, Hood = 3 };
    static constexpr int kModeCount = 4;

    float chaseDistance = 6.0f;
    float chaseHeight = 2.2f;
    float farChaseDistance = 11.0f;
    float farChaseHeight = 4.0f;
    float topHeight = 20.0f;
    float lookHeight = 1.0f;
    Vector3 hoodOffset{0.0f, 1.3f, 0.6f};
    float followRate = 6.0f;  // 1/s: how quickly the camera closes on its place

    int cameraMode() const { return mode_; }
    void SetCameraMode(int mode);
    // The next view mode, back to the first after the last.
    void ChangeCamera();
    Transform* target() const { return target_.get(); }
    void SetTarget(Transform* target);
    // Puts the camera here now; it eases from here to its view.
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    void SetPosition(const Vector3& position);
    Camera* camera() const;
    // Jumps straight to the view of the current mode.
    void Snap();

protected:
    void LateUpdate() override;

private:
    void View(Vector3& position, Quaternion& rotation) const;

    int mode_ = Chase;
    Ref<Transform> target_;
};
