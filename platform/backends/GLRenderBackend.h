#pragma once
// The desktop client's renderer: OpenGL 3.3 core (Mesa's software renderer included).
//
// Each frame, into an off-screen picture the size of Screen:
//   1. the sun's shadow map, when QualitySettings has shadows on and the sun (RenderSettings::sun(), else
//      the first directional light) casts them;
//   2. every enabled camera by depth: its clear (colour, gradient sky or depth), opaque meshes front to
//      back, world-space canvases, then transparent meshes back to front; the 3D view is drawn at
//      QualitySettings::resolutionScalingFactor() of the screen and scaled up;
//   3. the screen-space UI in canvas order;
// then the picture is handed to the presenter (the window blits and swaps it). ReadPixels reads the
// picture (or the active RenderTexture), so screenshots never depend on the window's back buffer.
//
// Materials: "_Color" times "_MainTex" (with its offset and scale) times vertex colours; "_Metallic" and
// "_Glossiness" (smoothness) shade the sun and the ambient light physically plausibly; "_EmissionColor"
// (times "_EmissionMap") glows when the keyword "_EMISSION" is on. A material is transparent (alpha
// blended, sorted back to front) when its render queue is 2500 or more, its "_Mode" is 2 (fade) or 3
// (transparent), a keyword _ALPHABLEND_ON / _ALPHAPREMULTIPLY_ON is on, or its shader's name contains
// "Transparent" or "Fade"; "_Mode" 1 or _ALPHATEST_ON cuts out below "_Cutoff". Shaders under "Unlit/",
// "UI/" and "Sprites/" are not lit. "_Cull" 0 draws both faces.
#include <functional>
#include <memory>

#include "engine/render/RenderBackend.h"

struct RenderFrameStats {
    // The last Render, up to handing the picture over: CPU time of this thread (our code and the driver's
    // work on it) and wall time (also waiting for the GPU, or Mesa's rasteriser threads).
    double cpuMilliseconds = 0.0;
    double wallMilliseconds = 0.0;
    int drawCalls = 0;  // mesh draws (shadow pass included)
    int shadowCasters = 0;
    int uiQuads = 0;
    int screenWidth = 0, screenHeight = 0;
    int sceneWidth = 0, sceneHeight = 0;  // the 3D view's framebuffer
    bool shadows = false;
    int frames = 0;  // frames rendered so far
};

class GLRenderBackend : public RenderBackend {
public:
    // Needs a current OpenGL 3.3 core context for its whole life (it frees its GL objects on destruction).
    GLRenderBackend();
    ~GLRenderBackend() override;

    const char* name() const override { return "sdl"; }
    void Render() override;
    bool ReadPixels(int x, int y, int width, int height, std::vector<Color32>& out) override;

    // False when the shaders did not build (the driver lacks GL 3.3); Render then draws nothing.
    bool ok() const;
    const RenderFrameStats& lastFrame() const;

    // Called at the end of every Render; usually blits the picture to the window (BlitToWindow) and swaps.
    void SetPresenter(std::function<void(GLRenderBackend&)> presenter);
    // Scales the picture onto the default framebuffer of this size.
    void BlitToWindow(int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
