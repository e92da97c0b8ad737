#pragma once
// Clips the children to the shape of the Graphic on the same object. The renderer clips to the graphic's
// rect (UIDrawItem::clipRect) and may stencil the exact shape; the ray caster ignores hits outside it.
#include "engine/object/Behaviour.h"

class Graphic;
class RectTransform;

class Mask : public Behaviour {
public:
    // Whether the masking graphic itself is drawn.
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool v) { showMaskGraphic_ = v; }
    Graphic* graphic() const;
    RectTransform* rectTransform() const;
    // Active, enabled and with a graphic to mask with.
    bool MaskEnabled() const;

private:
    bool showMaskGraphic_ = true;
};
