/*
 * Reports a mask as in effect only while it and the Graphic that GetComponent finds are both
 * active and enabled.
 */
#include "engine/Mask.h"

#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/RectTransform.h"

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }
RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
bool Mask::MaskEnabled() const {
    Graphic* g = graphic();
    return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}
