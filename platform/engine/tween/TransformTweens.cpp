/*
 * Builds tweens out of four parts: a context pointer, a function that writes a Value to it, a
 * function that reads one back, and a Mix that says how values combine. Transform tweens pass
 * through Make with the transform as context; the To and ToInt overloads wrap the caller's getter
 * and setter in an accessor that the tween owns. Both routes end in CreateValueTween. Apply
 * function, read function and Mix must agree on what the Value holds, as nothing here checks it at
 * run time. Punches and shakes also attach an Oscillation after the tween is created.
 */
#include "engine/tween/TransformTweens.h"

#include <cmath>
#include <type_traits>

#include "engine/object/Transform.h"
#include "internal/TweenCore.h"

using namespace tween_detail;

namespace {

// Undoes the cast in Make: the context was stored as an Object*, so it must return to Object*
// before going down to Transform*. A direct cast from void* would be wrong if the two addresses
// differed.
Transform* T(void* ctx) { return static_cast<Transform*>(static_cast<Object*>(ctx)); }

// Common path for tweens on a transform. A transform that is not alive gives an empty Tween, so
// callers get a handle back in either case.
Tween Make(Transform* t, Mix mix, const Value& end, float duration, ApplyFn apply, ReadFn read) {
    if (!Object::IsAlive(t)) return Tween();
    return CreateValueTween(mix, t, static_cast<Object*>(t), apply, read, end, duration);
}

// The end value is left at its default because the motion is described by the Oscillation instead.
// Its settings are copied into the tween's data, so the caller's object may be a temporary.
Tween MakeOscillation(Transform* t, Mix mix, float duration, ApplyFn apply, ReadFn read, const Oscillation& o) {
    Tween tween = Make(t, mix, Value(), duration, apply, read);
    // Make may have returned an empty Tween; without live data there is nothing to attach to.
    if (TweenData* d = Live(tween)) d->osc = std::make_unique<Oscillation>(o);
    return tween;
}

// Elasticity is held to 0 to 1, so 1.5 becomes 1; vibrato is passed on as given. The rotation flag
// is needed because the amount is a Vector3 even when the tween reads and writes quaternions.
Oscillation Punch(const Vector3& punch, int vibrato, float elasticity, bool rotation) {
    Oscillation o;
    o.amount = punch;
    o.vibrato = vibrato;
    o.elasticity = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    o.rotation = rotation;
    return o;
}

// Randomness is held to 0 to 180. The other settings are stored unchanged.
Oscillation Shake(const Vector3& strength, int vibrato, float randomness, bool snapping, bool fadeOut, bool rotation) {
    Oscillation o;
    o.amount = strength;
    o.vibrato = vibrato;
    o.randomness = randomness < 0.0f ? 0.0f : (randomness > 180.0f ? 180.0f : randomness);
    o.snapping = snapping;
    o.fadeOut = fadeOut;
    o.rotation = rotation;
    // Planar follows from the strength alone: (5, 5, 0) is planar and (5, 5, 5) is not. The
    // comparison is exact, so even a tiny z strength turns it off.
    o.planar = strength.z == 0.0f;
    return o;
}

// The functions below come in pairs: what a Read function packs into the Value, its Apply function
// must unpack in the same form, a Vector3 for position and scale or a Quaternion for rotation.
// Pass both halves of one pair to Make.
void ApplyPosition(void* c, const Value& v) { T(c)->SetPosition(v.v3()); }
Value ReadPosition(void* c) { return T(c)->position(); }
void ApplyLocalPosition(void* c, const Value& v) { T(c)->SetLocalPosition(v.v3()); }
Value ReadLocalPosition(void* c) { return T(c)->localPosition(); }
void ApplyLocalScale(void* c, const Value& v) { T(c)->SetLocalScale(v.v3()); }
Value ReadLocalScale(void* c) { return T(c)->localScale(); }
void ApplyRotation(void* c, const Value& v) { T(c)->SetRotation(v.quat()); }
Value ReadRotation(void* c) { return T(c)->rotation(); }
void ApplyLocalRotation(void* c, const Value& v) { T(c)->SetLocalRotation(v.quat()); }
Value ReadLocalRotation(void* c) { return T(c)->localRotation(); }
// The Euler pairs carry the angles as a Vector3, so they go with Lerp3, not with the quaternion
// mixes.
void ApplyEuler(void* c, const Value& v) { T(c)->SetEulerAngles(v.v3()); }
Value ReadEuler(void* c) { return T(c)->eulerAngles(); }
void ApplyLocalEuler(void* c, const Value& v) { T(c)->SetLocalEulerAngles(v.v3()); }
Value ReadLocalEuler(void* c) { return T(c)->localEulerAngles(); }

// One axis: the other two are read fresh at every step, so other code may move them meanwhile.
template <int Axis, Vector3 (Transform::*Get)() const, void (Transform::*Set)(const Vector3&)>
void ApplyAxis(void* c, const Value& v) {
    Transform* t = T(c);
    Vector3 p = (t->*Get)();
    // A single number travels in the Value's x whichever axis it drives; Axis only picks the
    // component to replace. With the position at (1, 2, 3), a y value of 5 writes (1, 5, 3).
    p[Axis] = v.x;
    (t->*Set)(p);
}
template <int Axis, Vector3 (Transform::*Get)() const>
Value ReadAxis(void* c) {
    // Packs the chosen component as a lone float, the form that Lerp1 and ApplyAxis work with.
    return Value((T(c)->*Get)()[Axis]);
}

// Fixes the mix to Lerp1; apply and read must be instances for the same axis and the same
// property.
Tween Axis(Transform* t, float end, float duration, ApplyFn apply, ReadFn read) {
    return Make(t, Mix::Lerp1, Value(end), duration, apply, read);
}

// The mode decides both the mix and the form of the end value; local only switches between the
// local and world function pairs.
Tween Rotate(Transform* t, const Vector3& euler, float duration, RotationMode mode, bool local) {
    switch (mode) {
        case RotationMode::Shortest:
            // Turning the angles into a quaternion drops whole turns: 370 degrees about one axis
            // ends in the same orientation as 10.
            return Make(t, Mix::Slerp, Value(Quaternion::Euler(euler)), duration,
                        local ? ApplyLocalRotation : ApplyRotation, local ? ReadLocalRotation : ReadRotation);
        case RotationMode::Beyond360:
            // The angles stay plain numbers, so an end of 720 is kept as 720 and the tween can run
            // through full turns.
            return Make(t, Mix::Lerp3, Value(euler), duration, local ? ApplyLocalEuler : ApplyEuler,
                        local ? ReadLocalEuler : ReadEuler);
        case RotationMode::LocalAxisAdd:
            // For both additive modes the end value holds Euler angles to add, while read and
            // apply exchange quaternions. The Add mixes exist for this pairing; Slerp would need a
            // quaternion end.
            return Make(t, Mix::AddLocal, Value(euler), duration, local ? ApplyLocalRotation : ApplyRotation,
                        local ? ReadLocalRotation : ReadRotation);
        case RotationMode::WorldAxisAdd:
            return Make(t, Mix::AddWorld, Value(euler), duration, local ? ApplyLocalRotation : ApplyRotation,
                        local ? ReadLocalRotation : ReadRotation);
    }
    // Reached only by a mode without a case above; the caller then gets an empty Tween.
    return Tween();
}

// Generic tweens: the caller's functions, owned by the tween.
template <class V>
struct FnAccessor : AccessorBase {
    // Both functions exchange a plain V; the lambdas in MakeGeneric convert it to and from Value.
    std::function<V()> get;
    std::function<void(const V&)> set;
};

// Separate from FnAccessor because its setter takes the number by value, matching the signature of
// the public float overload.
struct FloatAccessor : AccessorBase {
    std::function<float()> get;
    std::function<void(float)> set;
};

// The caller sees whole numbers, while the tween itself runs on floats; ToInt converts in both
// directions.
struct IntAccessor : AccessorBase {
    std::function<int()> get;
    std::function<void(int)> set;
};

template <class V>
Tween MakeGeneric(std::function<V()> getter, std::function<void(const V&)> setter, const V& end, float duration,
                  Object* target, Mix mix) {
    // Calling an empty std::function throws, so a missing getter or setter is turned away here,
    // before a tween exists that would call it.
    if (!getter || !setter) return Tween();
    auto acc = std::make_unique<FnAccessor<V>>();
    acc->get = std::move(getter);
    acc->set = std::move(setter);
    // Taken before acc is moved into the call, since acc is null afterwards. Moving the unique_ptr
    // leaves the accessor at the same heap address, so ctx stays valid for as long as the accessor
    // is owned.
    void* ctx = acc.get();
    Tween tw = CreateValueTween(
        mix, nullptr, ctx,
        [](void* c, const Value& v) {
            auto* a = static_cast<FnAccessor<V>*>(c);
            // Only the branch for V is compiled. A type not named here falls to the last branch
            // and is handled as a quaternion, so a new value type needs its own branch. The
            // lambdas capture nothing, which lets them convert to plain function pointers; their
            // state arrives through c.
            if constexpr (std::is_same_v<V, Vector2>)
                a->set(v.v2());
            else if constexpr (std::is_same_v<V, Vector3>)
                a->set(v.v3());
            else if constexpr (std::is_same_v<V, Color>)
                a->set(v.color());
            else
                a->set(v.quat());
        },
        [](void* c) { return Value(static_cast<FnAccessor<V>*>(c)->get()); }, Value(end), duration, std::move(acc));
    // The context is an accessor, not an Object, so the tween is linked to an object only when the
    // caller names one.
    if (target) tw.SetTarget(target);
    return tw;
}

}  // namespace

Tween TransformTweens::MoveTo(Transform* t, const Vector3& end, float duration) {
    return Make(t, Mix::Lerp3, Value(end), duration, ApplyPosition, ReadPosition);
}
// Getter and setter are template arguments, so each axis and property gets its own plain function.
// Index and getter must match between ApplyAxis and ReadAxis, or the tween would start from one
// component and write another.
Tween TransformTweens::MoveXTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<0, &Transform::position, &Transform::SetPosition>,
                ReadAxis<0, &Transform::position>);
}
Tween TransformTweens::MoveYTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<1, &Transform::position, &Transform::SetPosition>,
                ReadAxis<1, &Transform::position>);
}
Tween TransformTweens::MoveZTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<2, &Transform::position, &Transform::SetPosition>,
                ReadAxis<2, &Transform::position>);
}
// Same as MoveTo, but relative to the parent, so the tweened value does not change when the parent
// moves.
Tween TransformTweens::LocalMoveTo(Transform* t, const Vector3& end, float duration) {
    return Make(t, Mix::Lerp3, Value(end), duration, ApplyLocalPosition, ReadLocalPosition);
}
Tween TransformTweens::LocalMoveXTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<0, &Transform::localPosition, &Transform::SetLocalPosition>,
                ReadAxis<0, &Transform::localPosition>);
}
Tween TransformTweens::LocalMoveYTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<1, &Transform::localPosition, &Transform::SetLocalPosition>,
                ReadAxis<1, &Transform::localPosition>);
}
Tween TransformTweens::LocalMoveZTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<2, &Transform::localPosition, &Transform::SetLocalPosition>,
                ReadAxis<2, &Transform::localPosition>);
}

Tween TransformTweens::RotateTo(Transform* t, const Vector3& eulerEnd, float duration, RotationMode mode) {
    return Rotate(t, eulerEnd, duration, mode, false);
}
// The end is already a quaternion, so no mode is needed; it is handled as Rotate handles Shortest.
Tween TransformTweens::RotateTo(Transform* t, const Quaternion& end, float duration) {
    return Make(t, Mix::Slerp, Value(end), duration, ApplyRotation, ReadRotation);
}
Tween TransformTweens::LocalRotateTo(Transform* t, const Vector3& eulerEnd, float duration, RotationMode mode) {
    return Rotate(t, eulerEnd, duration, mode, true);
}
Tween TransformTweens::LocalRotateTo(Transform* t, const Quaternion& end, float duration) {
    return Make(t, Mix::Slerp, Value(end), duration, ApplyLocalRotation, ReadLocalRotation);
}

Tween TransformTweens::ScaleTo(Transform* t, const Vector3& end, float duration) {
    return Make(t, Mix::Lerp3, Value(end), duration, ApplyLocalScale, ReadLocalScale);
}
Tween TransformTweens::ScaleTo(Transform* t, float uniformEnd, float duration) {
    return ScaleTo(t, Vector3(uniformEnd, uniformEnd, uniformEnd), duration);
}
// Changes one component of the local scale; tweens on different axes can run together, because
// ApplyAxis rereads the other two before each write.
Tween TransformTweens::ScaleXTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<0, &Transform::localScale, &Transform::SetLocalScale>,
                ReadAxis<0, &Transform::localScale>);
}
Tween TransformTweens::ScaleYTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<1, &Transform::localScale, &Transform::SetLocalScale>,
                ReadAxis<1, &Transform::localScale>);
}
Tween TransformTweens::ScaleZTo(Transform* t, float end, float duration) {
    return Axis(t, end, duration, ApplyAxis<2, &Transform::localScale, &Transform::SetLocalScale>,
                ReadAxis<2, &Transform::localScale>);
}

// Punches act on the local position, so the object swings in its parent's space.
Tween TransformTweens::PunchPosition(Transform* t, const Vector3& punch, float duration, int vibrato,
                                     float elasticity) {
    return MakeOscillation(t, Mix::Punch, duration, ApplyLocalPosition, ReadLocalPosition,
                           Punch(punch, vibrato, elasticity, false));
}
Tween TransformTweens::PunchScale(Transform* t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return MakeOscillation(t, Mix::Punch, duration, ApplyLocalScale, ReadLocalScale,
                           Punch(punch, vibrato, elasticity, false));
}
// The punch vector stays a Vector3 while the tween reads and writes quaternions, so the rotation
// flag must be true here, unlike in the position and scale punches.
Tween TransformTweens::PunchRotation(Transform* t, const Vector3& punch, float duration, int vibrato,
                                     float elasticity) {
    return MakeOscillation(t, Mix::Punch, duration, ApplyLocalRotation, ReadLocalRotation,
                           Punch(punch, vibrato, elasticity, true));
}

Tween TransformTweens::ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato,
                                     float randomness, bool snapping, bool fadeOut) {
    return MakeOscillation(t, Mix::Shake, duration, ApplyLocalPosition, ReadLocalPosition,
                           Shake(strength, vibrato, randomness, snapping, fadeOut, false));
}
// The strength goes to all three axes, so any value but 0 also shakes z. For a planar shake, call
// the vector overload with z = 0.
Tween TransformTweens::ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                                     bool snapping, bool fadeOut) {
    return ShakePosition(t, duration, Vector3(strength, strength, strength), vibrato, randomness, snapping, fadeOut);
}
// Snapping is fixed at false for rotation and scale shakes; only position shakes offer it.
Tween TransformTweens::ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato,
                                     float randomness, bool fadeOut) {
    return MakeOscillation(t, Mix::Shake, duration, ApplyLocalRotation, ReadLocalRotation,
                           Shake(strength, vibrato, randomness, false, fadeOut, true));
}
Tween TransformTweens::ShakeScale(Transform* t, float duration, const Vector3& strength, int vibrato, float randomness,
                                  bool fadeOut) {
    return MakeOscillation(t, Mix::Shake, duration, ApplyLocalScale, ReadLocalScale,
                           Shake(strength, vibrato, randomness, false, fadeOut, false));
}

// Follows the same steps as MakeGeneric for a lone float, which is carried in the Value's x and
// mixed with Lerp1. The raw context pointer is again taken before the accessor is moved.
Tween TransformTweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                          Object* target) {
    if (!getter || !setter) return Tween();
    auto acc = std::make_unique<FloatAccessor>();
    acc->get = std::move(getter);
    acc->set = std::move(setter);
    void* ctx = acc.get();
    Tween tw = CreateValueTween(
        Mix::Lerp1, nullptr, ctx, [](void* c, const Value& v) { static_cast<FloatAccessor*>(c)->set(v.x); },
        [](void* c) { return Value(static_cast<FloatAccessor*>(c)->get()); }, Value(end), duration, std::move(acc));
    if (target) tw.SetTarget(target);
    return tw;
}

// Start and end are converted to float, which holds each whole number exactly up to 16,777,216 in
// size.
Tween TransformTweens::ToInt(std::function<int()> getter, std::function<void(int)> setter, int end, float duration,
                             Object* target) {
    if (!getter || !setter) return Tween();
    auto acc = std::make_unique<IntAccessor>();
    acc->get = std::move(getter);
    acc->set = std::move(setter);
    void* ctx = acc.get();
    Tween tw = CreateValueTween(
        Mix::Lerp1, nullptr, ctx,
        [](void* c, const Value& v) { static_cast<IntAccessor*>(c)->set(static_cast<int>(std::lround(v.x))); },
        [](void* c) { return Value(static_cast<float>(static_cast<IntAccessor*>(c)->get())); },
        Value(static_cast<float>(end)), duration, std::move(acc));
    if (target) tw.SetTarget(target);
    return tw;
}

// In these overloads the mix has to fit the type: Lerp2 for two components, Lerp3 for three, Lerp4
// for a colour's four channels.
Tween TransformTweens::To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
                          const Vector2& end, float duration, Object* target) {
    return MakeGeneric<Vector2>(std::move(getter), std::move(setter), end, duration, target, Mix::Lerp2);
}
Tween TransformTweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                          const Vector3& end, float duration, Object* target) {
    return MakeGeneric<Vector3>(std::move(getter), std::move(setter), end, duration, target, Mix::Lerp3);
}
Tween TransformTweens::To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                          float duration, Object* target) {
    return MakeGeneric<Color>(std::move(getter), std::move(setter), end, duration, target, Mix::Lerp4);
}
// Quaternions use Slerp, not a component-wise mix, and rely on the final branch in MakeGeneric's
// apply function.
Tween TransformTweens::To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                          const Quaternion& end, float duration, Object* target) {
    return MakeGeneric<Quaternion>(std::move(getter), std::move(setter), end, duration, target, Mix::Slerp);
}
