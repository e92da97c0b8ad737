// The animator's parameters and states, and the walking character's movement, stamina and health.
#include <gtest/gtest.h>

#include <cmath>

#include "character/Animator.h"
#include "character/CharacterBuilder.h"
#include "character/ThirdPersonCamera.h"
#include "character/ThirdPersonCharacter.h"
#include "engine/object/GameObject.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "support/EngineFixture.h"

namespace {

// Drives the animator's state machine and the walking figure by setting parameters or input,
// moving time on, and reading back state names, speed, position, stamina and health. The animator
// tests use a bare figure with the character's default controller and set its parameters directly.
// The character tests build a whole figure on a ground slab, and its input source reads the
// fixture's own input record, so a test changes that record and then steps. Input stays as written
// between steps, so a one-frame press has to be cleared by hand.
class AnimatorTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        anim = GameObject::Create("Figure")->AddComponent<Animator>();
        anim->SetController(ThirdPersonCharacter::DefaultAnimatorController());
    }
    std::string State(int layer) const { return anim->GetCurrentAnimatorStateInfo(layer).name; }
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, ParametersOfEveryKindKeepTheirValues) {
    anim->SetInteger("Emote-Id", 7);
    anim->SetFloat("Speed", 0.05f);
    anim->SetBool("Crouch", true);
    EXPECT_EQ(anim->GetInteger("Emote-Id"), 7);
    // The hash has to reach the same parameter as the name it was made from.
    EXPECT_EQ(anim->GetInteger(Animator::StringToHash("Emote-Id")), 7);
    EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.05f);
    EXPECT_TRUE(anim->GetBool("Crouch"));
    EXPECT_EQ(State(0), "Crouch");  // taken at once
    // A trigger stays set until a transition uses it.
    anim->SetTrigger("Roll");
    // No frame has run since the trigger was set, so the transition was taken inside the call.
    // Taking it used the trigger up, which is why "Roll" then reads false without a reset.
    EXPECT_EQ(State(0), "Roll");
    EXPECT_FALSE(anim->GetBool("Roll"));
    anim->SetTrigger("Jump");  // nothing leaves "Roll" on a jump: it waits
    EXPECT_TRUE(anim->GetBool("Jump"));
    anim->ResetTrigger("Jump");
    EXPECT_FALSE(anim->GetBool("Jump"));
    // Unknown names change nothing and say so.
    anim->SetInteger("No-Such", 1);
    EXPECT_EQ(anim->GetInteger("No-Such"), 0);
    EXPECT_EQ(log->Entries().back().level, LogLevel::Warning);
}

TEST_F(AnimatorTest, EmoteReachesEmoteEndedOnItsLayerWhenItsClipEnds) {
    // Nine layers are numbered 0 to 8, so "Emotes" is the last one. The rest of the test reads
    // index 8 and means nothing if this fails.
    ASSERT_EQ(anim->layerCount(), 9);
    EXPECT_EQ(anim->GetLayerName(8), "Emotes");
    EXPECT_EQ(anim->GetLayerIndex("Emotes"), 8);
    EXPECT_EQ(State(8), "Empty");
    // The id has to be set before the trigger, because the trigger is acted on at once and the id
    // picks the state: 3 leads to "Emote-3".
    anim->SetInteger("Emote-Id", 3);
    anim->SetTrigger("Emote");
    // Held by value, so the length stays at hand after the layer has moved on to another state.
    const AnimatorStateInfo playing = anim->GetCurrentAnimatorStateInfo(8);
    EXPECT_EQ(playing.name, "Emote-3");
    EXPECT_FALSE(playing.IsName("Emote-Ended"));
    const float length = playing.length;
    ASSERT_GT(length, 0.5f);
    // Another emote request does not cut the playing one short.
    anim->SetInteger("Emote-Id", 1);
    anim->SetTrigger("Emote");
    // An unused trigger would stay set and start "Emote-1" as soon as "Emote-Ended" is reached,
    // spoiling the later check that the layer rests there.
    anim->ResetTrigger("Emote");
    StepSeconds(length - 0.2f);
    EXPECT_EQ(State(8), "Emote-3");
    // Normalized time is the share of the clip already played: a 2 s clip would read 1.8 / 2 = 0.9
    // here.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(8).normalizedTime, (length - 0.2f) / length, 0.02f);
    // 0.2 s of the clip were left, so this goes about 0.1 s past its end.
    StepSeconds(0.3f);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(8).IsName("Emote-Ended"));
    // IsName takes the bare state name as well as the name with its layer in front.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(8).IsName("Emotes.Emote-Ended"));
    StepSeconds(5.0f);
    EXPECT_EQ(State(8), "Emote-Ended");  // it rests there
    EXPECT_EQ(State(0), "Idle");         // the other layers are their own
    // The next emote starts from there.
    anim->SetInteger("Emote-Id", 0);
    anim->SetTrigger("Emote");
    EXPECT_EQ(State(8), "Emote-0");
}

TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheClip) {
    anim->SetTrigger("Jump");
    EXPECT_EQ(State(0), "Jump");
    // Advance moves the animator alone, without stepping the engine. The state has to hold at 0.5
    // s and be left by 1.0 s, with no parameter touched in between.
    anim->Advance(0.5f);
    EXPECT_EQ(State(0), "Jump");
    anim->Advance(0.5f);
    EXPECT_EQ(State(0), "Idle");
    // Play enters a state directly; no parameter or trigger is needed.
    anim->Play("Dead");
    EXPECT_EQ(State(0), "Dead");
}

class CharacterTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::Install();
        GameObject* ground = GameObject::Create("Ground");
        // The slab is 1 unit thick and centred at -0.5, so its top lies at y = 0 and a figure's y
        // reads as its height above ground.
        ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->SetSize(Vector3(200, 1, 200));
        figure = CharacterBuilder::Build("Tovel", Vector3(0, 0.05f, 0));
        tp = figure->GetComponent<ThirdPersonCharacter>();
        rb = figure->GetComponent<Rigidbody>();
        // The lambda hands back a copy of the record each time it is called, so writing to "in" is
        // all a test needs to do to steer the figure.
        tp->SetInputSource([this] { return in; });
        // The figure starts 0.05 above the slab; this gives it time to drop and settle before a
        // test begins.
        StepSeconds(0.5f);
    }
    // Leaves out the vertical part, so falling or jumping does not count as walking: a velocity of
    // (3, 5, 4) gives 5.
    float FlatSpeed() const {
        const Vector3 v = rb->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    GameObject* figure = nullptr;
    ThirdPersonCharacter* tp = nullptr;
    Rigidbody* rb = nullptr;
    ThirdPersonInput in;
};

TEST_F(CharacterTest, StandsOnTheGroundAndRunsWhereTheStickPoints) {
    EXPECT_TRUE(tp->isGrounded());
    EXPECT_NEAR(figure->transform()->position().y, 0.0f, 0.05f);
    in.move = Vector2(0, 1);
    StepSeconds(1.0f);
    EXPECT_NEAR(FlatSpeed(), tp->runSpeed, 0.1f);
    EXPECT_GT(figure->transform()->position().z, 3.0f);
    EXPECT_NEAR(figure->transform()->position().x, 0.0f, 0.05f);
    EXPECT_EQ(tp->animator()->GetCurrentAnimatorStateInfo(0).name, "Run");
    // Stop holds it in place, the stick notwithstanding.
    in.stop = true;
    StepSeconds(1.0f);
    EXPECT_LT(FlatSpeed(), 0.05f);
    EXPECT_EQ(tp->animator()->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

TEST_F(CharacterTest, MovementFollowsTheCameraHeading) {
    ThirdPersonCamera* cam = CharacterBuilder::AddCamera(figure);
    // A yaw of 90 turns the heading from +z to +x, so the same stick push that moved the figure
    // along z in the test above must now move it along x.
    cam->SetYawPitch(90.0f, 10.0f);  // looking along +x
    in.move = Vector2(0, 1);
    StepSeconds(1.0f);
    EXPECT_GT(figure->transform()->position().x, 3.0f);
    EXPECT_NEAR(figure->transform()->position().z, 0.0f, 0.1f);
    // Both vectors have length 1, so their dot product is the cosine of the angle between them;
    // 0.99 lets the figure be about 8 degrees off.
    EXPECT_NEAR(Vector3::Dot(figure->transform()->forward(), Vector3::right), 1.0f, 0.01f);
    // The camera sits behind and above, looking at the figure.
    const Vector3 toFigure = figure->transform()->position() - cam->transform()->position();
    // The vector runs from camera to figure, so a positive x puts the camera on the -x side,
    // behind a figure that faces +x.
    EXPECT_GT(Vector3::Dot(toFigure, Vector3::right), 2.0f);
    EXPECT_GT(cam->transform()->position().y, 1.6f);
    EXPECT_NE(cam->camera(), nullptr);
}

TEST_F(CharacterTest, SprintSpendsStaminaUntilWindedThenItComesBack) {
    in.move = Vector2(0, 1);
    in.sprint = true;
    StepSeconds(1.0f);
    EXPECT_TRUE(tp->isSprinting());
    EXPECT_NEAR(FlatSpeed(), tp->sprintSpeed, 0.2f);
    EXPECT_NEAR(tp->currentStamina(), tp->maxStamina - tp->staminaDrain * 1.0f, 2.0f);
    // Makes 5.5 s of sprinting in all, half a second past empty. Stamina must still be exactly 0
    // then, so nothing comes back during the pause.
    StepSeconds(4.5f);  // runs dry at 5 s
    EXPECT_FALSE(tp->isSprinting());
    EXPECT_NEAR(FlatSpeed(), tp->runSpeed, 0.2f);
    EXPECT_FLOAT_EQ(tp->currentStamina(), 0.0f);
    // Still holding sprint: winded until a fifth is back (after the pause).
    StepSeconds(2.0f);
    // About 2.5 s after running dry the figure is still winded; one second later it sprints again,
    // though the button was never let go.
    EXPECT_FALSE(tp->isSprinting());
    StepSeconds(1.0f);
    EXPECT_TRUE(tp->isSprinting());
    in.sprint = false;
    StepSeconds(3.0f);
    EXPECT_GT(tp->currentStamina(), 20.0f);
}

TEST_F(CharacterTest, CrouchJumpAndRoll) {
    in.crouch = true;
    in.move = Vector2(0, 1);
    StepSeconds(1.0f);
    EXPECT_NEAR(FlatSpeed(), tp->crouchSpeed, 0.1f);
    EXPECT_EQ(tp->animator()->GetCurrentAnimatorStateInfo(0).name, "Crouch");
    in = ThirdPersonInput{};
    StepSeconds(0.5f);
    // Jump: the press lasts one frame; the figure rises about jumpHeight and lands again.
    in.jump = true;
    Step();
    in.jump = false;
    float top = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Step();
        top = std::max(top, figure->transform()->position().y);
    }
    EXPECT_NEAR(top, tp->jumpHeight, 0.15f);
    EXPECT_TRUE(tp->isGrounded());
    // Roll: a burst along the way it faces.
    const float z0 = figure->transform()->position().z;
    in.roll = true;
    Step();
    in.roll = false;
    // The press is already over, so the roll has to carry on by itself.
    Step(5);
    EXPECT_TRUE(tp->isRolling());
    StepSeconds(1.0f);
    EXPECT_FALSE(tp->isRolling());
    EXPECT_GT(figure->transform()->position().z - z0, 2.5f);
}

TEST_F(CharacterTest, HealthRunsOutAndTheFigureStops) {
    EXPECT_FLOAT_EQ(tp->currentHealth(), 100.0f);
    tp->TakeDamage(30.0f);
    EXPECT_FLOAT_EQ(tp->currentHealth(), 70.0f);
    // 500 against the 70 left stops at 0 and does not go down to -430.
    tp->TakeDamage(500.0f);
    EXPECT_TRUE(tp->isDead());
    EXPECT_FLOAT_EQ(tp->currentHealth(), 0.0f);
    EXPECT_EQ(tp->animator()->GetCurrentAnimatorStateInfo(0).name, "Dead");
    in.move = Vector2(0, 1);
    StepSeconds(1.0f);
    EXPECT_LT(FlatSpeed(), 0.05f);
    tp->SetCurrentHealth(100.0f);  // a remote copy takes the owner's value
    EXPECT_FALSE(tp->isDead());
}

}  // namespace
