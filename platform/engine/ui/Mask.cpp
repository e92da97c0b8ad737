/*
 * Looks the Graphic up on each call, and counts the mask as on only while both components are
 * active and enabled.
 */
#include "engine/ui/Mask.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }
RectTransform* Mask::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
bool Mask::MaskEnabled() const {
    Graphic* g = graphic();
    return isActiveAndEnabled() && g && g->isActiveAndEnabled();
}
