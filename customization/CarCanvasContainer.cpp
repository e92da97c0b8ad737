/*
 * Passes the window writing to the two text labels on a car's glass. A caller sets text and colour
 * separately or together, and each setter forwards its value straight to the label without keeping
 * a copy here, so a value sent while a label is missing is dropped.
 */
#include "customization/CarCanvasContainer.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Orvan::CarCustomization {

void CarCanvasContainer::Start() {
    if (auto* canvas = GetComponent<Canvas>()) canvas->SetSortingOrder(1);
    if (FrontGlassText) FrontGlassText->SetFontSize(10);
    if (RearGlassText) RearGlassText->SetFontSize(10);
}

void CarCanvasContainer::SetFrontText(const std::string& value) {
    if (FrontGlassText) FrontGlassText->SetText(value);
}
void CarCanvasContainer::SetFrontColor(const Color& color) {
    if (FrontGlassText) FrontGlassText->SetColor(color);
}
// Goes through the two single setters, which do their own null checks.
void CarCanvasContainer::SetFront(const std::string& value, const Color& color) {
    SetFrontText(value);
    SetFrontColor(color);
}
void CarCanvasContainer::SetRearText(const std::string& value) {
    if (RearGlassText) RearGlassText->SetText(value);
}
void CarCanvasContainer::SetRearColor(const Color& color) {
    if (RearGlassText) RearGlassText->SetColor(color);
}
void CarCanvasContainer::SetRear(const std::string& value, const Color& color) {
    SetRearText(value);
    SetRearColor(color);
}

}  // namespace Orvan::CarCustomization
