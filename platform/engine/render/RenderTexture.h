#pragma once
// An off-screen target a camera can draw into. The headless backend keeps only its size.
#include "engine/render/Texture.h"

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depth_; }
    void SetSize(int width, int height);
    bool IsCreated() const { return created_; }
    bool Create();
    void Release();

    // The target ReadPixels reads from; null means the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* texture);

private:
    int width_;
    int height_;
    int depth_;
    bool created_ = false;
};
