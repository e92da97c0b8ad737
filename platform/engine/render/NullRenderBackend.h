#pragma once
// The headless backend: keeps the data, draws nothing. Each frame it marks a renderer visible when it is
// enabled and active, its layer is in the main camera's culling mask and its bounds touch the main
// camera's view frustum. Its "picture" is the main camera's background colour.
#include "engine/render/RenderBackend.h"

class NullRenderBackend : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void Render() override;
    bool ReadPixels(int x, int y, int width, int height, std::vector<Color32>& out) override;

    int framesRendered() const { return frames_; }

private:
    int frames_ = 0;
};
