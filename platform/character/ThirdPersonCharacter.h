#pragma once
// The walking character: a capsule on a Rigidbody moved by its driver's input (move stick, look pad,
// sprint, crouch, jump, roll, stop, aim), with stamina for sprinting, health, and an Animator whose
// parameters follow the movement ("Speed", "Grounded", "Crouch", "Sprint", "Aim", "Dead"; triggers
// "Jump" and "Roll"). Movement is relative to the camera's heading when a camera is set.
#include <functional>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Animator;
class AnimatorController;
class CapsuleCollider;
class Rigidbody;
class ThirdPersonCamera;
class Transform;

// What the driver asks for this frame. move.y is forward, move.x right; look turns the camera.
// jump and roll are the frames the buttons went down; the others are held states.
struct ThirdPersonInput {
    Vector2 move;
    Vector2 look;
    bool sprint = false;
    bool crouch = false;
    bool jump = false;
    bool roll = false;
    bool stop = false;
    bool aim = false;
};

class ThirdPersonCharacter : public Behaviour {
public:
    // Speeds in m/s.
    float walkSpeed = 2.0f;  // aiming
    float runSpeed = 4.5f;
    float sprintSpeed = 7.0f;
    float crouchSpeed = 1.6f;
    float rollSpeed = 6.0f;
    float rollTime = 0.8f;
    float jumpHeight = 1.2f;
    float turnSpeed = 720.0f;  // degrees per second
    float airControl = 0.3f;
    float acceleration = 20.0f;  // m/s^2 towards the wanted speed on the ground
    float maxStamina = 100.0f;
    float staminaDrain = 20.0f;  // per second while sprinting
    float staminaRegen = 12.0f;  // per second after the pause
    float staminaRegenDelay = 1.0f;
    float maxHealth = 100.0f;

    // Read at the start of every frame; without a source the last SetInput stays.
    void SetInputSource(std::function<ThirdPersonInput()> source) { source_ = std::move(source); }
    void SetInput(const ThirdPersonInput& input);
    const ThirdPersonInput& input() const { return input_; }
    // Movement follows this camera's heading; it also receives the look input.
    void SetCamera(ThirdPersonCamera* camera);
    ThirdPersonCamera* camera() const { return camera_.get(); }

    float currentHealth() const { return health_; }
    void SetCurrentHealth(float h);
    void TakeDamage(float amount);
    bool isDead() const { return health_ <= 0.0f; }
    float currentStamina() const { return stamina_; }
    void SetCurrentStamina(float s);

    bool isGrounded() const { return grounded_; }
    bool isSprinting() const { return sprinting_; }
    bool isCrouching() const { return input_.crouch; }
    bool isRolling() const { return rollTimer_ > 0.0f; }

    Animator* animator() const;
    Rigidbody* rigidbody() const;
    // The built-in state machine: locomotion on layer 0, layers 1..7 for overlays, emotes on layer 8
    // ("Emote-0".. "Emote-9" chosen by the int "Emote-Id" and the trigger "Emote", each ending in
    // "Emote-Ended"), plus the game's "DriveCar", "CharacterCustomIdle" and "CustomizationIdleAnim".
    static const AnimatorController& DefaultAnimatorController();

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void CheckGround();
    Vector3 MoveDirection() const;

    std::function<ThirdPersonInput()> source_;
    ThirdPersonInput input_;
    bool jumpQueued_ = false;
    bool rollQueued_ = false;
    Ref<ThirdPersonCamera> camera_;
    mutable Ref<Rigidbody> body_;
    mutable Ref<Animator> animator_;
    float health_ = 100.0f;
    float stamina_ = 100.0f;
    float staminaIdle_ = 0.0f;
    bool exhausted_ = false;
    bool sprinting_ = false;
    bool grounded_ = false;
    float rollTimer_ = 0.0f;
    Vector3 rollDir_;
};
