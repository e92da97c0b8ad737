/*
 * Sizes the rect to the texels its UV rect covers: a 256 wide texture at UV width 0.5 gives 128.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture_) return;
    const float w = std::round(static_cast<float>(texture_->width()) * uvRect_.width);
    const float h = std::round(static_cast<float>(texture_->height()) * uvRect_.height);
    // With the anchors together, sizeDelta is the whole size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(w, h));
}
