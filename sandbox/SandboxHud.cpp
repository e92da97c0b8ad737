#include "sandbox/SandboxHud.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/object/Transform.h"
#include "vehicle/VehicleCamera.h"
#include "vehicle/VehiclePhysics.h"

namespace {

// A box hanging from the canvas's top-left corner, `at` pixels in from it.
GameObject* TopLeft(const std::string& name, Transform* parent, const Vector2& at, const Vector2& size) {
    GameObject* go = CreateUIObject(name, parent);
    static_cast<RectTransform*>(go->transform())
        ->SetLayout(Vector2(0, 1), Vector2(0, 1), Vector2(0, 1), Vector2(at.x, -at.y), size);
    return go;
}

Text* Label(GameObject* go, int fontSize, FontStyle style, const std::string& text) {
    auto* t = go->AddComponent<Text>();
    t->SetFontSize(fontSize);
    t->SetFontStyle(style);
    t->SetColor(Color::white);
    t->SetAlignment(TextAnchor::MiddleLeft);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    t->SetRaycastTarget(false);
    t->SetText(text);
    return t;
}

}  // namespace

SandboxHud* SandboxHud::Create(VehicleCamera* camera) {
    GameObject* root = CreateUIObject("HUD");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceOverlay);
    // Laid out in pixels of a 1280 x 720 screen and scaled to the real one.
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(Vector2(1280, 720));
    scaler->SetMatchWidthOrHeight(0.5f);
    // A dark backing keeps the white labels readable over the bright sky.
    GameObject* panel = TopLeft("Panel", root->transform(), Vector2(12, 12), Vector2(250, 92));
    auto* back = panel->AddComponent<Image>();
    back->SetColor(Color(0.0f, 0.0f, 0.0f, 0.45f));
    back->SetRaycastTarget(false);
    Label(TopLeft("Title", root->transform(), Vector2(24, 16), Vector2(230, 40)), 30, FontStyle::Bold, kTitle);
    Text* speed = Label(TopLeft("Speed", root->transform(), Vector2(24, 58), Vector2(230, 40)), 28, FontStyle::Normal, "");

    auto* hud = root->AddComponent<SandboxHud>();
    hud->camera_ = camera;
    hud->speed_ = speed;
    return hud;
}

std::string SandboxHud::Readout(float speedKmh, int gear, int direction) {
    const long kmh = std::lround(std::fabs(speedKmh));
    return std::to_string(kmh) + " km/h  " + (direction < 0 ? std::string("R") : std::to_string(gear + 1));
}

void SandboxHud::LateUpdate() {
    if (!speed_) return;
    Transform* target = camera_ ? camera_->target() : nullptr;
    VehiclePhysics* car = target ? target->GetComponent<VehiclePhysics>() : nullptr;
    const std::string text = car ? Readout(car->speed(), car->currentGear(), car->direction()) : "";
    if (speed_->text() != text) speed_->SetText(text);
}
