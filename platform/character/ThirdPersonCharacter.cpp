/*
 * Turns driver input into physics velocity, stamina and animator parameters, and builds the
 * fallback animation graph. Update reads the input, settles whether the character sprints and
 * reports the last known motion to the Animator; FixedUpdate probes the ground, then steers, rolls
 * and jumps by rewriting the body's velocity. The two share the held input, the sprint and ground
 * flags, and the queued jump and roll presses, which SetInput sets and a physics step uses up.
 */
#include "character/ThirdPersonCharacter.h"

#include <algorithm>
#include <cmath>

#include "character/Animator.h"
#include "character/AnimatorController.h"
#include "character/ThirdPersonCamera.h"
#include "engine/assets/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"
#include "physics/CapsuleCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"

namespace {

AnimatorParameter Param(const char* name, AnimatorControllerParameterType type) {
    AnimatorParameter p;
    p.Name = name;
    p.Type = type;
    return p;
}
AnimatorStateData State(const std::string& name, float length, bool loop) {
    AnimatorStateData s;
    s.Name = name;
    s.Length = length;
    s.Loop = loop;
    return s;
}
AnimatorCondition Cond(const char* p, AnimatorConditionMode m, float threshold = 0.0f) {
    AnimatorCondition c;
    c.Parameter = p;
    c.Mode = m;
    c.Threshold = threshold;
    return c;
}
// With exitTime set, the transition waits for the whole clip (share 1.0); an empty condition list
// then means it leaves on time alone, as Jump does after its 0.9 seconds.
AnimatorTransition Go(const std::string& from, const std::string& to, std::vector<AnimatorCondition> conds,
                      bool exitTime = false) {
    AnimatorTransition t;
    t.From = from;
    t.To = to;
    t.Conditions = std::move(conds);
    t.HasExitTime = exitTime;
    t.ExitTime = 1.0f;
    return t;
}

AnimatorController* BuildDefault() {
    using T = AnimatorControllerParameterType;
    using M = AnimatorConditionMode;
    auto* c = new AnimatorController();
    c->Parameters = {Param("Speed", T::Float),
                     Param("Grounded", T::Bool),
                     Param("Crouch", T::Bool),
                     Param("Sprint", T::Bool),
                     Param("Aim", T::Bool),
                     Param("Dead", T::Bool),
                     Param("Jump", T::Trigger),
                     Param("Roll", T::Trigger),
                     Param("DriveCar", T::Bool),
                     Param("Emote-Id", T::Int),
                     Param("Emote", T::Trigger),
                     Param("CharacterCustomIdle", T::Int),
                     Param("CustomizationIdleAnim", T::Trigger)};
    // Index 1 is "Grounded", so this line depends on the order of the list above. The graph starts
    // out standing on the ground.
    c->Parameters[1].DefaultBool = true;

    AnimatorLayerData base;
    base.Name = "Base Layer";
    base.DefaultState = "Idle";
    base.States = {State("Idle", 2.0f, true),
                   State("Walk", 1.0f, true),
                   State("Run", 0.7f, true),
                   State("Sprint", 0.6f, true),
                   State("Crouch", 1.2f, true),
                   State("Jump", 0.9f, false),
                   State("Roll", 0.8f, false),
                   State("Drive", 2.0f, true),
                   State("Dead", 1.5f, false),
                   State("Customization-Idle-0", 3.0f, false),
                   State("Customization-Idle-1", 3.0f, false)};
    auto& tr = base.Transitions;
    tr.push_back(Go("Any", "Dead", {Cond("Dead", M::If)}));
    tr.push_back(Go("Dead", "Idle", {Cond("Dead", M::IfNot)}));
    tr.push_back(Go("Any", "Drive", {Cond("DriveCar", M::If)}));
    tr.push_back(Go("Drive", "Idle", {Cond("DriveCar", M::IfNot)}));
    for (const char* from : {"Idle", "Walk", "Run", "Sprint", "Crouch"}) {
        tr.push_back(Go(from, "Jump", {Cond("Jump", M::If)}));
        tr.push_back(Go(from, "Roll", {Cond("Roll", M::If)}));
    }
    tr.push_back(Go("Jump", "Idle", {}, true));
    tr.push_back(Go("Roll", "Idle", {}, true));
    for (int i = 0; i < 2; ++i) {
        const std::string s = "Customization-Idle-" + std::to_string(i);
        // Both conditions must hold: the trigger starts the clip and the int picks which one. The
        // index is cast because thresholds are stored as floats, even for int parameters.
        tr.push_back(
            Go("Idle", s, {Cond("CustomizationIdleAnim", M::If), Cond("CharacterCustomIdle", M::Equals, float(i))}));
        tr.push_back(Go(s, "Idle", {}, true));
    }
    // Locomotion by speed, crouch first.
    for (const char* from : {"Idle", "Walk", "Run", "Sprint"})
        tr.push_back(Go(from, "Crouch", {Cond("Crouch", M::If)}));
    tr.push_back(Go("Crouch", "Idle", {Cond("Crouch", M::IfNot)}));
    // Speeds step through neighbouring states: at 4.5 m/s Idle passes to Walk (above 0.1) and Walk
    // to Run (above 3.0). Sprint likewise falls back through Run and Walk before it reaches Idle.
    tr.push_back(Go("Idle", "Walk", {Cond("Speed", M::Greater, 0.1f)}));
    tr.push_back(Go("Walk", "Idle", {Cond("Speed", M::Less, 0.1f)}));
    tr.push_back(Go("Walk", "Run", {Cond("Speed", M::Greater, 3.0f)}));
    tr.push_back(Go("Run", "Walk", {Cond("Speed", M::Less, 3.0f)}));
    tr.push_back(Go("Run", "Sprint", {Cond("Sprint", M::If)}));
    tr.push_back(Go("Sprint", "Run", {Cond("Sprint", M::IfNot)}));
    c->Layers.push_back(base);

    // These seven follow the base layer and take indices 1 to 7, which puts the emotes at 8. Their
    // weight starts at 0, and apart from "Aim" they hold just an empty state.
    for (const char* name : {"Upper-Body", "Aim", "Face", "Hands", "Additive", "Lean", "Extra"}) {
        AnimatorLayerData l;
        l.Name = name;
        l.DefaultState = "Empty";
        l.Weight = 0.0f;
        l.States = {State("Empty", 1.0f, true)};
        c->Layers.push_back(l);
    }
    // Index 2 is "Aim": base is 0 and "Upper-Body" is 1. Reordering the names above would attach
    // the aiming state to another layer.
    c->Layers[2].States.push_back(State("Aiming", 1.0f, true));
    c->Layers[2].Transitions = {Go("Empty", "Aiming", {Cond("Aim", M::If)}),
                                Go("Aiming", "Empty", {Cond("Aim", M::IfNot)})};

    // Emotes: one clip per id; an emote plays to its end, then the layer rests in "Emote-Ended" until the
    // next one. No emote starts while another plays.
    AnimatorLayerData emotes;
    emotes.Name = "Emotes";
    emotes.DefaultState = "Empty";
    emotes.States = {State("Empty", 1.0f, true), State("Emote-Ended", 1.0f, true)};
    for (int i = 0; i < 10; ++i) {
        const std::string s = "Emote-" + std::to_string(i);
        // Lengths cycle through five values from 2.0 to 3.0 seconds; Emote-7, for instance, gets
        // 2.0 + 0.25 * 2 = 2.5.
        emotes.States.push_back(State(s, 2.0f + 0.25f * static_cast<float>(i % 5), false));
        for (const char* from : {"Empty", "Emote-Ended"})
            emotes.Transitions.push_back(Go(from, s, {Cond("Emote", M::If), Cond("Emote-Id", M::Equals, float(i))}));
        emotes.Transitions.push_back(Go(s, "Emote-Ended", {}, true));
    }
    c->Layers.push_back(emotes);
    return c;
}

}  // namespace

const AnimatorController& ThirdPersonCharacter::DefaultAnimatorController() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid for its callers.
    static const AnimatorController* c = BuildDefault();
    return *c;
}

Animator* ThirdPersonCharacter::animator() const {
    // Looked up on first use and cached; an empty result is not final, so an Animator added later
    // is still found on the next call.
    if (!animator_) animator_ = GetComponentInChildren<Animator>(true);
    return animator_.get();
}

Rigidbody* ThirdPersonCharacter::rigidbody() const {
    if (!body_) body_ = GetComponent<Rigidbody>();
    return body_.get();
}

void ThirdPersonCharacter::Awake() {
    // Health and stamina start from the maxima as they stand now, so limits changed before Awake
    // take effect here.
    health_ = maxHealth;
    stamina_ = maxStamina;
    if (Animator* a = animator(); a && !a->hasController()) {
        // A data asset overrides the built-in graph when the content has one.
        if (auto* data = Resources::Load<AnimatorController>("Characters/Character-Animator"))
            a->SetController(*data);
        else
            a->SetController(DefaultAnimatorController());
    }
    // Contacts must not tip the capsule over; FixedUpdate turns the character through its
    // transform instead.
    if (Rigidbody* rb = rigidbody()) rb->SetConstraints(FreezeRotation);
}

void ThirdPersonCharacter::SetInput(const ThirdPersonInput& input) {
    input_ = input;
    // Presses are OR-ed in because several frames can pass between physics steps. A jump in one
    // frame survives a following SetInput with jump false, until FixedUpdate clears it.
    jumpQueued_ |= input.jump;
    rollQueued_ |= input.roll;
}

void ThirdPersonCharacter::SetCamera(ThirdPersonCamera* camera) { camera_ = camera; }

void ThirdPersonCharacter::SetCurrentHealth(float h) {
    health_ = Mathf::Clamp(h, 0.0f, maxHealth);
    // A controller loaded from data may lack "Dead", so the parameter is checked before it is
    // written.
    if (Animator* a = animator(); a && a->HasParameter(Animator::StringToHash("Dead"))) a->SetBool("Dead", isDead());
}

// Negative amounts count as zero, so damage cannot heal; 50 damage at 30 health ends at 0 through
// the clamp.
void ThirdPersonCharacter::TakeDamage(float amount) { SetCurrentHealth(health_ - std::max(0.0f, amount)); }

void ThirdPersonCharacter::SetCurrentStamina(float s) { stamina_ = Mathf::Clamp(s, 0.0f, maxStamina); }

Vector3 ThirdPersonCharacter::MoveDirection() const {
    Vector3 fwd = camera_ ? camera_->flatForward() : Vector3::forward;
    // Up comes first in the cross product; swapping the operands would mirror the sideways
    // movement.
    const Vector3 right = Vector3::Cross(Vector3::up, fwd);
    Vector3 dir = fwd * input_.move.y + right * input_.move.x;
    // The stick's tilt sets the share of the speed; beyond full tilt it is direction only.
    if (dir.sqrMagnitude() > 1.0f) dir.Normalize();
    return dir;
}

void ThirdPersonCharacter::Update() {
    if (source_) SetInput(source_());
    const float dt = Time::deltaTime();
    // Look input acts as a rate: a full unit over a 0.02 second frame turns the camera 120 * 0.02
    // = 2.4 degrees at the default sensitivity.
    if (camera_ && (input_.look.x != 0.0f || input_.look.y != 0.0f)) camera_->AddLookInput(input_.look * dt);

    // Sprint: needs stamina; running dry leaves the character winded until a fifth has come back.
    const bool moving = !input_.stop && MoveDirection().sqrMagnitude() > 0.01f;
    if (exhausted_ && stamina_ >= maxStamina * 0.2f) exhausted_ = false;
    sprinting_ =
        input_.sprint && moving && !input_.crouch && !input_.aim && !exhausted_ && stamina_ > 0.0f && !isDead();
    if (sprinting_) {
        // At the defaults a full bar lasts 100 / 20 = 5 seconds. Once empty, it takes the 1 second
        // pause plus about 1.7 seconds at 12 per second to reach the 20 that ends exhaustion.
        stamina_ = std::max(0.0f, stamina_ - staminaDrain * dt);
        staminaIdle_ = 0.0f;
        if (stamina_ <= 0.0f) {
            exhausted_ = true;
            sprinting_ = false;
        }
    } else {
        staminaIdle_ += dt;
        if (staminaIdle_ >= staminaRegenDelay) stamina_ = std::min(maxStamina, stamina_ + staminaRegen * dt);
    }

    if (Animator* a = animator()) {
        Rigidbody* rb = rigidbody();
        const Vector3 v = rb ? rb->velocity() : Vector3::zero;
        // Vertical velocity is left out, so falling does not read as running.
        a->SetFloat("Speed", std::sqrt(v.x * v.x + v.z * v.z));
        a->SetBool("Grounded", grounded_);
        a->SetBool("Crouch", input_.crouch);
        a->SetBool("Sprint", sprinting_);
        a->SetBool("Aim", input_.aim);
    }
}

void ThirdPersonCharacter::CheckGround() {
    Rigidbody* rb = rigidbody();
    auto* capsule = GetComponent<CapsuleCollider>();
    const float half = capsule ? capsule->height() * 0.5f : 1.0f;
    const Vector3 centre = transform()->TransformPoint(capsule ? capsule->center() : Vector3(0, 1, 0));
    RaycastHit hit;
    // The ray starts at the capsule's centre and reaches 0.15 past its bottom: 0.9 + 0.15 = 1.05
    // for a 1.8 capsule. The margin keeps small gaps under the feet from counting as air.
    grounded_ = Physics::Raycast(centre, Vector3::down, hit, half + 0.15f, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore, rb);
}

void ThirdPersonCharacter::FixedUpdate() {
    Rigidbody* rb = rigidbody();
    if (!rb || rb->isKinematic()) return;
    const float dt = Time::fixedDeltaTime();
    CheckGround();
    Vector3 v = rb->velocity();
    Vector3 wish = Vector3::zero;
    if (!isDead() && !input_.stop) {
        const Vector3 dir = MoveDirection();
        // Crouching wins over aiming, and aiming over sprinting.
        float speed = input_.crouch ? crouchSpeed : (input_.aim ? walkSpeed : (sprinting_ ? sprintSpeed : runSpeed));
        wish = dir * speed;
        // A near-zero direction gives no usable heading, so it is kept away from LookRotation.
        // While aiming, the body faces the camera's heading and moves sideways or backwards
        // without turning.
        if (dir.sqrMagnitude() > 1e-4f) {
            const Quaternion want =
                Quaternion::LookRotation(input_.aim && camera_ ? camera_->flatForward() : dir.normalized());
            transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), want, turnSpeed * dt));
        } else if (input_.aim && camera_) {
            const Quaternion want = Quaternion::LookRotation(camera_->flatForward());
            transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), want, turnSpeed * dt));
        }
    }
    if (rollQueued_ && grounded_ && rollTimer_ <= 0.0f && !isDead() && !input_.stop) {
        rollTimer_ = rollTime;
        // The direction is fixed at the start, after this step's turn, so steering during the roll
        // does not bend its path.
        rollDir_ = transform()->forward();
        if (Animator* a = animator()) a->SetTrigger("Roll");
    }
    // Cleared whether or not a roll began: a press made in the air is dropped, not saved for the
    // landing.
    rollQueued_ = false;
    if (rollTimer_ > 0.0f) {
        rollTimer_ -= dt;
        wish = rollDir_ * rollSpeed;
    }
    // This is the largest speed change in one step. With a 0.02 second step it is 0.4 m/s on the
    // ground and 0.12 in the air, so reaching 4.5 m/s from rest takes 12 ground steps.
    const float accel = (grounded_ ? 1.0f : airControl) * acceleration * dt;
    const Vector3 flat = Vector3::MoveTowards(Vector3(v.x, 0.0f, v.z), wish, accel);
    // Just the horizontal part is replaced; v.y keeps what gravity and contacts have made of it.
    v.x = flat.x;
    v.z = flat.z;
    if (jumpQueued_ && grounded_ && !input_.crouch && !isDead() && !input_.stop) {
        // Launch speed that peaks at jumpHeight, from v * v = 2 * g * h: with gravity at -9.81 and
        // 1.2 m it is about 4.85 m/s. Gravity's y has to be negative for the root to be real.
        v.y = std::sqrt(2.0f * -Physics::gravity().y * jumpHeight);
        grounded_ = false;
        if (Animator* a = animator()) a->SetTrigger("Jump");
    }
    jumpQueued_ = false;
    rb->SetVelocity(v);
}
