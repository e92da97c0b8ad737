#pragma once
// Ready-made tweens of transforms and of any property (the UI ones: engine/ui/TweenShortcuts.h).
// Each tween's target is the object it animates, so it dies with it and TweenManager::KillTarget(object)
// stops it. A null or destroyed object gives an inert handle.
// Start values are read when the tween starts (after its delay). Punch and shake act on local values
// and end exactly on the start value.
#include <cstdint>
#include <functional>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"

class Object;
class Transform;

// How a rotation given as Euler angles is reached.
enum class RotationMode : std::uint8_t {
    Shortest,      // the shorter arc to the end rotation
    Beyond360,     // the Euler angles themselves are interpolated, so (0, 0, 720) turns twice
    LocalAxisAdd,  // the angles are added about the object's own axes
    WorldAxisAdd,  // the angles are added about the world axes
};

class TransformTweens {
public:
    // Transform position (world, local, one axis).
    static Tween MoveTo(Transform* t, const Vector3& end, float duration);
    static Tween MoveXTo(Transform* t, float end, float duration);
    static Tween MoveYTo(Transform* t, float end, float duration);
    static Tween MoveZTo(Transform* t, float end, float duration);
    static Tween LocalMoveTo(Transform* t, const Vector3& end, float duration);
    static Tween LocalMoveXTo(Transform* t, float end, float duration);
    static Tween LocalMoveYTo(Transform* t, float end, float duration);
    static Tween LocalMoveZTo(Transform* t, float end, float duration);

    // Rotation.
    static Tween RotateTo(Transform* t, const Vector3& eulerEnd, float duration,
                          RotationMode mode = RotationMode::Shortest);
    static Tween RotateTo(Transform* t, const Quaternion& end, float duration);
    static Tween LocalRotateTo(Transform* t, const Vector3& eulerEnd, float duration,
                               RotationMode mode = RotationMode::Shortest);
    static Tween LocalRotateTo(Transform* t, const Quaternion& end, float duration);

    // Local scale.
    static Tween ScaleTo(Transform* t, const Vector3& end, float duration);
    static Tween ScaleTo(Transform* t, float uniformEnd, float duration);
    static Tween ScaleXTo(Transform* t, float end, float duration);
    static Tween ScaleYTo(Transform* t, float end, float duration);
    static Tween ScaleZTo(Transform* t, float end, float duration);

    // Punch: swings towards `punch` and back, `vibrato` swings in all, those past the start scaled by
    // `elasticity` (0: never past the start, 1: as far the other way), decaying to the start.
    static Tween PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
    static Tween PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    // Punch of Euler angles (degrees) on the local rotation.
    static Tween PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);

    // Shake: `vibrato` random offsets within `strength` (per axis), each turned up to `randomness`
    // degrees from the reverse of the one before, shrinking when fadeOut, then back to the start.
    // Random offsets come from the engine's Random.
    static Tween ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform* t, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

    // Any property, through a getter and a setter. `target` (optional) ties the tween's life to an object.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                    Object* target = nullptr);
    // Interpolates as a float and hands the setter the nearest integer (the end value exactly).
    static Tween ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration,
                       Object* target = nullptr);
    static Tween To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter, const Vector2& end,
                    float duration, Object* target = nullptr);
    static Tween To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter, const Vector3& end,
                    float duration, Object* target = nullptr);
    static Tween To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                    float duration, Object* target = nullptr);
    // Along the shorter arc; SetRelative makes `end` a rotation applied after the start one.
    static Tween To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                    const Quaternion& end, float duration, Object* target = nullptr);
};
