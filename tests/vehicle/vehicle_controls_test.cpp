// The driving camera's view modes, the on-screen steering wheel and the shared vehicle settings.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehicleSettings.h"

namespace {

class VehicleControlsTest : public EngineFixture {};

TEST_F(VehicleControlsTest, CameraCyclesItsViewsAroundTheTarget) {
    GameObject* car = GameObject::Create("Car");
    // The yaw of 90 degrees points the car along +x at x = 10, so the distance behind it is simply
    // 10 - p.x, and with the car at y = 0 the rig's y is its height above the car.
    car->transform()->SetPositionAndRotation(Vector3(10, 0, 10), Quaternion::Euler(0, 90, 0));  // facing +x
    GameObject* rig = GameObject::Create("VehicleCamera");
    auto* cam = rig->AddComponent<VehicleCamera>();
    GameObject::Create("Camera", rig->transform())->AddComponent<Camera>();
    // The Camera child is added after the VehicleCamera component, so the component has to pick up
    // a camera that arrives later than itself.
    ASSERT_NE(cam->camera(), nullptr);
    cam->SetTarget(car->transform());

    struct View {
        int mode;
        float behind;  // metres behind the car along its heading
        float above;
    };
    const View views[] = {{VehicleCamera::Chase, cam->chaseDistance, cam->chaseHeight},
                          {VehicleCamera::FarChase, cam->farChaseDistance, cam->farChaseHeight},
                          {VehicleCamera::Top, 0.0f, cam->topHeight}};
    EXPECT_EQ(cam->cameraMode(), 0);
    // The views are listed in cycling order. A pass ends with ChangeCamera(), so after the third
    // pass the mode is already Hood, and one more change wraps to Chase.
    for (const View& v : views) {
        ASSERT_EQ(cam->cameraMode(), v.mode);
        StepSeconds(3.0f);  // eased in
        const Vector3 p = rig->transform()->position();
        EXPECT_NEAR(10.0f - p.x, v.behind, 0.05f) << v.mode;
        EXPECT_NEAR(p.y, v.above, 0.05f) << v.mode;
        // Always looking towards the car.
        EXPECT_GT(Vector3::Dot(rig->transform()->forward(), (car->transform()->position() - p).normalized()), 0.95f);
        cam->ChangeCamera();
    }
    EXPECT_EQ(cam->cameraMode(), VehicleCamera::Hood);
    cam->ChangeCamera();
    EXPECT_EQ(cam->cameraMode(), VehicleCamera::Chase);

    // Placed by hand, it starts from there and eases back to its view.
    cam->SetPositionAndRotation(Vector3(0, 50, 0), Quaternion::identity);
    // One frame must not cover the whole drop from 50, so a height still above 40 shows easing
    // rather than a snap to the view.
    Step();
    EXPECT_GT(rig->transform()->position().y, 40.0f);
    StepSeconds(3.0f);
    EXPECT_NEAR(rig->transform()->position().y, cam->chaseHeight, 0.05f);
}

TEST_F(VehicleControlsTest, SteeringWheelTurnsWithTheDragAndReturnsWhenReleased) {
    auto* wheel = GameObject::Create("SteeringWheel")->AddComponent<SteeringWheel>();
    wheel->SetCenter(Vector2(100, 100));
    wheel->PointerDown(Vector2(100, 200));  // top of the wheel
    wheel->Drag(Vector2(200, 100));         // a quarter turn clockwise
    EXPECT_NEAR(wheel->angle(), 90.0f, 0.01f);
    EXPECT_NEAR(wheel->input(), 90.0f / wheel->maximumSteeringAngle, 1e-4f);
    // The pointer goes on to the bottom, the left and the top, 90 degrees clockwise each time, so
    // the drag adds up to 360 and the input has to clamp at 1.
    wheel->Drag(Vector2(100, 0));
    wheel->Drag(Vector2(0, 100));
    wheel->Drag(Vector2(100, 200));  // a whole turn: stops at the lock
    EXPECT_FLOAT_EQ(wheel->input(), 1.0f);
    wheel->PointerUp();
    // After 0.3 s the wheel must have begun to return, and by 1.3 s it must rest at exactly zero.
    StepSeconds(0.3f);
    EXPECT_LT(wheel->input(), 1.0f);
    StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(wheel->input(), 0.0f);
}

TEST_F(VehicleControlsTest, SharedSettings) {
    // The settings are static and outlive a test, so they go back to their defaults before the
    // first read.
    VehicleSettings::Reset();
    EXPECT_FLOAT_EQ(VehicleSettings::gyroSensitivity(), 2.0f);
    VehicleSettings::SetUseSteeringWheel(true);
    VehicleSettings::SetUseAccelerometer(true);
    VehicleSettings::SetGyroSensitivity(3.5f);
    EXPECT_TRUE(VehicleSettings::useSteeringWheel());
    EXPECT_TRUE(VehicleSettings::useAccelerometer());
    EXPECT_FLOAT_EQ(VehicleSettings::gyroSensitivity(), 3.5f);
    VehicleSettings::Reset();
    EXPECT_FALSE(VehicleSettings::useSteeringWheel());
}

}  // namespace
