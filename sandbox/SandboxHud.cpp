/*
 * Builds a small overlay in the top-left corner and keeps its speed line up to date. Create makes
 * the canvas, backing and labels, then adds the component and gives it the camera and the speed
 * label. From then on LateUpdate goes from the camera to its target to that object's
 * VehiclePhysics, and Readout turns the car's values into text.
 */
#include "sandbox/SandboxHud.h"

#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"

using UIBuild::Label;
using UIBuild::Placed;

SandboxHud* SandboxHud::Create(VehicleCamera* camera) {
    GameObject* root = CreateUIObject("HUD");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    // Laid out in pixels of a 1280 x 720 screen and scaled to the real one.
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(Vector2(1280, 720));
    // Halfway between matching the width and matching the height, so neither alone decides the
    // scale.
    scaler->SetMatchWidthOrHeight(0.5f);
    // Boxes hang from the top-left corner (anchor and pivot), placed in pixels right of and below it.
    const Vector2 topLeft(0, 1);
    // A dark backing keeps the white labels readable over the bright sky.
    GameObject* panel = Placed("Panel", root->transform(), topLeft, topLeft, Vector2(12, -12), Vector2(250, 92));
    // The panel reaches from 12 to 104 pixels below the top edge. The title takes 16 to 56 and the
    // speed 58 to 98, so both rows fit inside; a change to one box means checking the others.
    auto* back = panel->AddComponent<Image>();
    back->SetColor(Color(0.0f, 0.0f, 0.0f, 0.45f));
    back->SetRaycastTarget(false);
    Text* title = Label(Placed("Title", root->transform(), topLeft, topLeft, Vector2(24, -16), Vector2(230, 40)), 30,
                        Color::white, TextAnchor::MiddleLeft);
    title->SetFontStyle(FontStyle::Bold);
    title->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    title->SetText(kTitle);
    Text* speed = Label(Placed("Speed", root->transform(), topLeft, topLeft, Vector2(24, -58), Vector2(230, 40)), 28,
                        Color::white, TextAnchor::MiddleLeft);
    speed->SetHorizontalOverflow(HorizontalWrapMode::Overflow);

    auto* hud = root->AddComponent<SandboxHud>();
    // Both references are set after AddComponent, and LateUpdate returns early while the label is
    // still missing.
    hud->camera_ = camera;
    hud->speed_ = speed;
    return hud;
}

// The sign of the speed is dropped, as the "R" already tells the way: (-12.6, 0, -1) gives "13
// km/h  R", and (87.2, 2, 1) gives "87 km/h  3".
std::string SandboxHud::Readout(float speedKmh, int gear, int direction) {
    const long kmh = std::lround(std::fabs(speedKmh));
    return std::to_string(kmh) + " km/h  " + (direction < 0 ? std::string("R") : std::to_string(gear + 1));
}

void SandboxHud::LateUpdate() {
    if (!speed_) return;
    // Looked up anew each frame, so a change of camera target shows at once. With no camera, no
    // target or a target that is not a car, the line goes blank.
    Transform* target = camera_ ? camera_->target() : nullptr;
    VehiclePhysics* car = target ? target->GetComponent<VehiclePhysics>() : nullptr;
    const std::string text = car ? Readout(car->speed(), car->currentGear(), car->direction()) : "";
    // The label is touched when its text differs, so a steady speed sets nothing.
    if (speed_->text() != text) speed_->SetText(text);
}
