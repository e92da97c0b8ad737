/*
 * Keeps the list of enabled cameras and converts points between world, view, viewport and screen
 * space. Going out, a world point passes through the inverse of the camera's own matrix, the
 * projection and the division by w, then is scaled into the pixel rect. Coming back, a viewport
 * point is placed at a chosen view depth and carried to the world by the camera's matrix. Matrices
 * and rects are computed on each call, so results follow the current transform, target and rect.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/object/Transform.h"
#include "engine/render/RenderTexture.h"

namespace {
std::vector<Camera*>& Listed() {
    static std::vector<Camera*> cams;
    return cams;
}
}  // namespace

// A camera destroyed while still listed would leave a dangling pointer in the shared list, so it
// removes itself here.
Camera::~Camera() {
    if (listed_) {
        auto& c = Listed();
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

void Camera::OnEnable() {
    auto& c = Listed();
    // The search keeps one entry per camera even if this runs twice. A camera that was disabled
    // comes back at the end of the list.
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
    listed_ = true;
}

void Camera::OnDisable() {
    auto& c = Listed();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    listed_ = false;
}

Camera* Camera::main() {
    for (Camera* c : Listed())
        if (c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return Listed(); }

void Camera::SetTargetTexture(RenderTexture* texture) { target_ = texture; }

// The bounds keep the tangent of the half angle above zero and finite; at 180 degrees it would be
// the tangent of 90.
void Camera::SetFieldOfView(float degrees) { fieldOfView_ = std::clamp(degrees, 0.00001f, 179.0f); }

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A target texture replaces the screen as the source of the size.
    if (RenderTexture* t = target_.get()) {
        w = static_cast<float>(t->width());
        h = static_cast<float>(t->height());
    }
    // The viewport rect is clipped to the target.
    const float x0 = std::clamp(rect_.xMin(), 0.0f, 1.0f), y0 = std::clamp(rect_.yMin(), 0.0f, 1.0f);
    const float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f);
    // On a 1920x1080 target, a rect of (0.5, 0, 1, 1) has xMax 1.5, clamped to 1, which gives
    // (960, 0, 960, 1080).
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
    // Zero, the value ResetAspect stores, means no override. An empty pixel rect yields 1 instead
    // of dividing by zero.
    if (aspect_ > 0.0f) return aspect_;
    const Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic_) {
        const float h = orthographicSize_, w = orthographicSize_ * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, near_, far_);
    }
    return Matrix4x4::Perspective(fieldOfView_, aspect(), near_, far_);
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    if (!t) return Matrix4x4::identity;
    // Unit scale keeps the object's own or inherited scale from stretching the view.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one);
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // Behind the camera w is negative: the point comes out mirrored, with a negative z, as engines report it.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // Maps -1..1 to 0..1, so the centre lands on 0.5. The z returned is view depth, not projected
    // depth, which lets ViewportToWorldPoint take the result straight back.
    return Vector3((clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
    const Rect r = pixelRect();
    return Vector3(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    const Rect r = pixelRect();
    return Vector3(r.width > 0.0f ? (p.x - r.x) / r.width : 0.0f, r.height > 0.0f ? (p.y - r.y) / r.height : 0.0f, p.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

// Inverse of the projection at a known depth. With a 60 degree field of view and z = 10, vy = 1
// gives y = tan(30) * 10, about 5.77; the orthographic size ignores z.
Vector3 Camera::ViewportToView(float vx, float vy, float z) const {
    const float nx = vx * 2.0f - 1.0f, ny = vy * 2.0f - 1.0f;
    if (orthographic_) return Vector3(nx * orthographicSize_ * aspect(), ny * orthographicSize_, z);
    const float halfH = std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
    return Vector3(nx * halfH * aspect() * z, ny * halfH * z, z);
}

// In perspective, p.z = 0 collapses every viewport point onto the camera's position, so callers
// pass the wanted distance.
Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToView(p.x, p.y, p.z));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(const Vector3& p) const {
    const Matrix4x4 toWorld = cameraToWorldMatrix();
    const Vector3 nearPoint = toWorld.MultiplyPoint3x4(ViewportToView(p.x, p.y, near_));
    // Orthographic rays are parallel and differ only in origin; perspective rays fan out from the
    // camera's position.
    if (orthographic_) return Ray(nearPoint, toWorld.MultiplyVector(Vector3::forward));
    return Ray(nearPoint, nearPoint - toWorld.GetPosition());
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }
