/*
 * Tracks a render target's size and created flag, plus the one target that is active for the whole
 * program.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/object/Ref.h"

namespace {
Ref<RenderTexture>& ActiveTarget() {
    static Ref<RenderTexture> active;
    return active;
}
}  // namespace

// Sizes below 1 become 1, so 0 by -5 gives a 1 by 1 target; depth is taken unchanged.
RenderTexture::RenderTexture(int width, int height, int depth)
    : width_(std::max(1, width)), height_(std::max(1, height)), depth_(depth) {}

void RenderTexture::SetSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    MarkUpdated();
}

bool RenderTexture::Create() {
    created_ = true;
    return true;
}

void RenderTexture::Release() { created_ = false; }

RenderTexture* RenderTexture::active() { return ActiveTarget().get(); }
void RenderTexture::SetActive(RenderTexture* texture) { ActiveTarget() = texture; }
