#pragma once
// The writing on a car's front and rear windows: two labels on a canvas placed on the glass.
#include <string>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Text;

namespace Orvan::CarCustomization {

class CarCanvasContainer : public Behaviour {
public:
    Ref<Text> FrontGlassText;  // scene data
    Ref<Text> RearGlassText;

    void SetFrontText(const std::string& value);
    void SetFrontColor(const Color& color);
    void SetFront(const std::string& value, const Color& color);
    void SetRearText(const std::string& value);
    void SetRearColor(const Color& color);
    void SetRear(const std::string& value, const Color& color);

protected:
    // Drawn above the car's other canvases, at the size the window labels are laid out for.
    void Start() override;
};

}  // namespace Orvan::CarCustomization
