// The vehicle model on flat ground: top speed, braking distance, sliding, the gearbox, nitrous, reset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/object/GameObject.h"
#include "engine/object/Time.h"
#include "physics/BoxCollider.h"
#include "physics/Physics.h"
#include "physics/Rigidbody.h"
#include "support/EngineFixture.h"
#include "vehicle/VehicleBuilder.h"
#include "vehicle/VehiclePhysics.h"
#include "vehicle/VehicleTemplate.h"
#include "vehicle/VehicleWheel.h"

namespace {

// The car starts at z = -1500 facing +z on ground that reaches to z = 2000, which leaves 3500 m of
// run. A minute at 200 km/h covers 55.6 * 60 = 3333 m, so the long top speed run still ends on the
// ground.
class VehicleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Physics::Install();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->SetSize(Vector3(4000, 1, 4000));
        GameObject* go = VehicleBuilder::Spawn("Sandbox-Car", Vector3(0, 0.2f, -1500));
        // A fatal failure in SetUp() makes gtest skip the test body, so the tests can use car and
        // rb without a null check.
        ASSERT_NE(go, nullptr);
        car = go->GetComponent<VehiclePhysics>();
        rb = go->GetComponent<Rigidbody>();
        StepSeconds(1.0f);  // settle on the springs
    }

    // Runs fixed steps for `seconds` of game time, calling `each` after every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        // One Step() counts as 1/60 s. Rounding instead of truncating keeps a product that lands
        // just under a whole number from losing a frame; 0.2 s gives 12 frames.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            Step();
            if (each) each();
        }
    }
    // Straight ahead at `kmh`, wheels rolling.
    void Launch(float kmh) {
        // Replaces the whole linear velocity, so sideways and vertical motion is dropped while
        // spin is left as it was. 100 km/h becomes 27.8 m/s.
        rb->SetVelocity(car->transform()->forward() * (kmh / 3.6f));
        Step();
    }

    VehiclePhysics* car = nullptr;
    Rigidbody* rb = nullptr;
};

TEST_F(VehicleTest, SettlesOnItsSpringsWithAllWheelsDown) {
    EXPECT_TRUE(car->isGrounded());
    // The compression expected below works out as 13243.5 N / 4 / 35000 = 0.0946 m, or 0.473 of
    // the travel: compression() is a fraction, not metres.
    for (VehicleWheel* w : car->allWheels()) {
        EXPECT_TRUE(w->isGrounded()) << w->gameObject()->name();
        // mg / 4k of compression out of 0.2 m of travel.
        EXPECT_NEAR(w->compression(), 1350.0f * 9.81f / 4.0f / 35000.0f / 0.2f, 0.08f);
    }
    EXPECT_NEAR(car->speed(), 0.0f, 0.5f);
    EXPECT_EQ(car->frontLeftWheel()->transform()->localPosition().z, 1.3f);
    EXPECT_FLOAT_EQ(car->engineRPM(), car->minEngineRPM());
}

TEST_F(VehicleTest, FullGasReachesTheTopSpeedSetting) {
    for (float top : {200.0f, 150.0f}) {
        car->SetMaxSpeed(top);
        car->SetGasInput(1.0f);
        float fastest = 0.0f;
        int highestGear = 0;
        bool shifted = false;
        // The peak catches an overshoot and the last value catches a car that cannot hold its
        // speed, so both are compared with the setting. Engine speed may pass its maximum by 3 %
        // at most.
        Run(60.0f, [&] {
            fastest = std::max(fastest, car->speed());
            highestGear = std::max(highestGear, car->currentGear());
            shifted |= car->changingGear();
            EXPECT_LE(car->engineRPM(), car->maxEngineRPM() * 1.03f);
        });
        EXPECT_NEAR(fastest, top, top * 0.1f) << "top speed setting " << top;
        EXPECT_NEAR(car->speed(), top, top * 0.1f) << "held at " << top;
        EXPECT_TRUE(shifted);
        EXPECT_GE(highestGear, 3);
        // Back to a standstill for the next setting.
        car->SetGasInput(0.0f);
        // Both velocities go to zero before the move, since a new position alone would leave the
        // car travelling. Going back to z = -1500 also restores the run needed for the second
        // setting.
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
        car->transform()->SetPositionAndRotation(Vector3(0, 0.2f, -1500), Quaternion::identity);
        Run(1.0f);
    }
}

TEST_F(VehicleTest, BrakingFrom100StopsWithinTheDistanceGripPredicts) {
    Launch(100.0f);
    const Vector3 start = car->transform()->position();
    car->SetBrakeInput(1.0f);
    float stopped = -1.0f;
    // A value of -1 means not stopped yet, and the first frame under 1 km/h fixes the distance.
    // The brake stays held for the full 10 s and at a standstill it engages reverse, so a distance
    // read at the end would include the way back.
    Run(10.0f, [&] {
        if (stopped < 0.0f && car->speed() < 1.0f) stopped = Vector3::Distance(start, car->transform()->position());
    });
    ASSERT_GT(stopped, 0.0f);
    // v^2 / (2 mu g): the tyres hold the car at the grip limit.
    const float v = 100.0f / 3.6f;
    // With a Grip of 1.0 this would be 27.78^2 / 19.62 = 39.3 m; the checks allow 15 % either way.
    const float predicted = v * v / (2.0f * car->params().Grip * 9.81f);
    EXPECT_GT(stopped, predicted * 0.85f);
    EXPECT_LT(stopped, predicted * 1.15f);
    // It stopped straight.
    EXPECT_NEAR(car->transform()->position().x, start.x, 0.5f);
}

TEST_F(VehicleTest, HandbrakeTurnDriftsThenRecoversWhenStraightened) {
    Launch(60.0f);
    car->SetGasInput(0.3f);
    Run(0.2f);
    EXPECT_FALSE(car->driftingNow());
    car->SetHandbrakeInput(1.0f);
    car->SetSteerInput(1.0f);
    float drifting = 0.0f;
    // Drift time is summed in frames of 1/60 s over the second on the handbrake and the half
    // second after it, so about 30 of the 90 frames have to be drifting.
    Run(1.0f, [&] {
        if (car->driftingNow()) drifting += 1.0f / 60.0f;
    });
    car->SetHandbrakeInput(0.0f);
    car->SetSteerInput(0.0f);
    car->SetGasInput(0.0f);
    Run(0.5f, [&] {
        if (car->driftingNow()) drifting += 1.0f / 60.0f;
    });
    EXPECT_GE(drifting, 0.5f);
    EXPECT_TRUE(car->isGrounded());
    // Straightened out: the flag clears and stays clear.
    Run(4.0f);
    int driftingFrames = 0;
    Run(1.0f, [&] { driftingFrames += car->driftingNow() ? 1 : 0; });
    EXPECT_EQ(driftingFrames, 0);
    EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up), 0.95f);
}

TEST_F(VehicleTest, GripAtSpeedDoesNotDrift) {
    Launch(60.0f);
    car->SetGasInput(0.4f);
    car->SetSteerInput(0.05f);  // a gentle curve: about 0.3 g
    int driftingFrames = 0;
    Run(3.0f, [&] { driftingFrames += car->driftingNow() ? 1 : 0; });
    EXPECT_EQ(driftingFrames, 0);
    EXPECT_LT(car->rearSlipAngle(), car->params().DriftAngle);
}

TEST_F(VehicleTest, ResetRightsACarOnItsRoof) {
    EXPECT_FALSE(car->Reset(false));  // upright: nothing to do
    // The roll of 180 degrees turns the car over, while the yaw of 30 gives it a heading that
    // Reset() has to keep.
    car->transform()->SetPositionAndRotation(Vector3(0, 2.5f, -1500), Quaternion::Euler(0, 30, 180));
    Run(3.0f);
    ASSERT_LT(Vector3::Dot(car->transform()->up(), Vector3::up), -0.9f);
    EXPECT_FALSE(car->isGrounded());
    EXPECT_TRUE(car->Reset(false));
    // No frame runs between Reset() and these checks, so the car must be upright and without
    // velocity as soon as the call returns.
    EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up), 0.999f);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 30.0f, 1.0f);  // heading kept
    EXPECT_EQ(rb->velocity(), Vector3::zero);
    Run(2.0f);
    EXPECT_TRUE(car->isGrounded());
    EXPECT_GT(Vector3::Dot(car->transform()->up(), Vector3::up), 0.99f);
    EXPECT_TRUE(car->Reset(true));  // forced: always
}

TEST_F(VehicleTest, BrakeAtAStandstillReversesAndGasGoesForwardAgain) {
    car->SetBrakeInput(1.0f);
    Run(2.0f);
    EXPECT_EQ(car->direction(), -1);
    EXPECT_LT(car->forwardSpeed(), -5.0f);
    EXPECT_TRUE(car->isReversingSoundPlaying());
    EXPECT_LE(car->speed(), car->params().MaxReverseSpeed * 1.05f);
    car->SetBrakeInput(0.0f);
    car->SetGasInput(1.0f);  // brakes the backward roll first, then drives
    Run(3.0f);
    EXPECT_EQ(car->direction(), 1);
    EXPECT_GT(car->forwardSpeed(), 10.0f);
    EXPECT_FALSE(car->isReversingSoundPlaying());
}

TEST_F(VehicleTest, AIDirectionIsLeftToTheDriver) {
    car->SetAIControlled(true);
    car->SetBrakeInput(1.0f);
    Run(1.0f);
    EXPECT_EQ(car->direction(), 1);  // an AI brake only brakes
    EXPECT_NEAR(car->speed(), 0.0f, 0.5f);
    car->SetDirection(-1);
    Run(1.0f);
    EXPECT_LT(car->forwardSpeed(), -3.0f);  // with direction -1 the brake input drives backwards
}

TEST_F(VehicleTest, NitrousBoostsDrainsAndRefills) {
    // Speed gained in two seconds of full gas from 150 km/h (fast enough that the tyres are not the
    // limit), in a gear the gearbox has already settled on.
    auto gain = [&](float boost) {
        car->transform()->SetPositionAndRotation(Vector3(0, 0.2f, -1500), Quaternion::identity);
        Launch(150.0f);
        car->SetGasInput(1.0f);
        Run(2.0f);
        // The second launch takes the speed back to 150 km/h after the gearbox has settled, so the
        // plain and the boosted run measure from the same start. Boost returns to 1 afterwards,
        // which stops the burn.
        Launch(150.0f);
        car->SetBoostInput(boost);
        const float start = car->speed();
        Run(2.0f);
        car->SetBoostInput(1.0f);
        return car->speed() - start;
    };
    const float plain = gain(1.0f);
    EXPECT_FLOAT_EQ(car->nitrousCharge(), 100.0f);
    const float boosted = gain(1.51f);
    EXPECT_GT(boosted, plain * 1.2f);
    // It burns while the engine pulls (not during a gear change).
    EXPECT_LT(car->nitrousCharge(), 100.0f - 1.5f * car->params().NitrousDrainRate);
    // Together with the check above this puts the burn between 1.5 and 2 s: at a drain rate of 10
    // the charge would end between 79.5 and 85.
    EXPECT_GE(car->nitrousCharge(), 100.0f - 2.0f * car->params().NitrousDrainRate - 0.5f);
    // It refills after a pause of a second.
    car->SetGasInput(0.0f);
    Run(0.9f);
    const float held = car->nitrousCharge();
    // The 0.9 s falls inside the pause, so held is the charge before refilling. After 3.0 s in
    // all, 2 s of refill have passed.
    Run(2.1f);
    EXPECT_NEAR(car->nitrousCharge(), held + 2.0f * car->params().NitrousRefillRate, 1.0f);
}

TEST_F(VehicleTest, NoDriverNoEngineNoFuelMeansNoDrive) {
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"cannot control", [&] { car->SetCanControl(false); }},
        {"engine off",
         [&] {
             car->KillOrStartEngine();
             EXPECT_FALSE(car->engineRunning());
         }},
        {"no fuel", [&] { car->SetFuelInput(0.0f); }},
    };
    // A pass first restores all three conditions and then breaks one, so no case inherits the
    // block set by the one before. KillOrStartEngine() toggles, which is why the engine has to be
    // running first.
    for (const Case& c : cases) {
        car->SetCanControl(true);
        car->StartEngine();
        car->SetFuelInput(1.0f);
        c.apply();
        car->SetGasInput(1.0f);
        Run(1.0f);
        EXPECT_LT(car->speed(), 0.5f) << c.what;
    }
}

TEST_F(VehicleTest, SuspensionDampingAndTopSpeedAreSettable) {
    car->SetSuspensionDamping(2500.0f);
    for (VehicleWheel* w : car->allWheels()) EXPECT_FLOAT_EQ(w->suspensionDamper(), 2500.0f);
    car->SetMaxSpeed(260.0f);
    EXPECT_FLOAT_EQ(car->maxSpeed(), 260.0f);
}

TEST_F(VehicleTest, MissingTemplateLogsAndGivesNull) {
    EXPECT_EQ(VehicleBuilder::Spawn("No-Such-Car", Vector3::zero), nullptr);
    EXPECT_TRUE(Logged("[VehicleBuilder] Vehicle template Vehicles/No-Such-Car NOT Found !!!"));
}

}  // namespace
