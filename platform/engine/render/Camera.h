#pragma once
// A view into the world. View space is the camera's own frame (left-handed: x right, y up, z forward);
// screen points are pixels with the origin at the bottom-left and z the distance in front of the camera
// along its forward axis (negative behind it). Viewport points are 0..1 across the camera's rect.
// Defaults: perspective, field of view 60 degrees (vertical), near 0.3, far 1000.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    ~Camera() override;

    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees);  // clamped to 0.00001..179
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float distance) { far_ = distance; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool ortho) { orthographic_ = ortho; }
    // Half the view's height in world units when orthographic.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Width / height; follows the pixel rect unless set.
    float aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect; }
    void ResetAspect() { aspect_ = 0.0f; }

    // Normalised viewport rect (0, 0, 1, 1 is the whole target).
    const Rect& rect() const { return rect_; }
    void SetRect(const Rect& r) { rect_ = r; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    const Color& backgroundColor() const { return background_; }
    void SetBackgroundColor(const Color& c) { background_ = c; }
    // Bit i set draws layer i.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    RenderTexture* targetTexture() const { return target_.get(); }
    void SetTargetTexture(RenderTexture* texture);

    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    // From the near plane through the point (z ignored).
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;

    // The first enabled, active camera tagged "MainCamera", or nullptr.
    static Camera* main();
    // Enabled, active cameras in the order they were enabled.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    void OnEnable() override;
    void OnDisable() override;

private:
    // A view-space point for a viewport point at view depth z.
    Vector3 ViewportToView(float vx, float vy, float z) const;

    float fieldOfView_ = 60.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float aspect_ = 0.0f;
    Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
    float depth_ = 0.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    int cullingMask_ = -1;
    Ref<RenderTexture> target_;
    bool listed_ = false;
};
