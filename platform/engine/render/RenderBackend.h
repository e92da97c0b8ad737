#pragma once
// What draws the frame. The engine calls the active backend at FrameStage::Render, after LateUpdate
// and the UI layout. The backend reads the render data (Camera::allCameras(), Renderer::allRenderers(),
// Light::allLights(), RenderSettings, QualitySettings, Screen) and sets each renderer's isVisible.
// Without another backend the headless NullRenderBackend is active.
#include <memory>
#include <vector>

#include "engine/math/Color.h"

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // One frame.
    virtual void Render() = 0;
    // Pixels of the last drawn frame, rows bottom first, origin at the bottom-left of the screen; false
    // when the backend has no picture.
    virtual bool ReadPixels(int x, int y, int width, int height, std::vector<Color32>& out) = 0;

    // The backend Render and ReadPixels go to (the null backend until another is set).
    static RenderBackend& Active();
    // Takes ownership; nullptr returns to the null backend.
    static void SetActive(std::unique_ptr<RenderBackend> backend);

    // Registers the render stage and the loaders for textures and sprites (png, jpg) with Resources.
    // Safe to call more than once per engine session; call it after every Engine::Init. Shutdown puts the
    // quality, render and light-map settings back to their defaults (the active backend stays).
    static void Install();
};
