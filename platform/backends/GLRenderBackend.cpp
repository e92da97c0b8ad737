/*
 * Draws the engine's scene into an offscreen picture and hands it to a presenter. Render picks the
 * sun, draws one shadow map fitted to the main camera, then runs the cameras in depth order: sky,
 * opaque meshes, world-space UI, see-through meshes. The scene may be drawn smaller and stretched
 * into the picture, after which screen UI goes on top at full size. Light state, material
 * parameters and GPU copies live in Impl and are shared by the passes, so their order matters.
 * Everything here, destruction included, needs the GL context to be current.
 */
#include "backends/GLRenderBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <unordered_map>

#include "backends/GlyphAtlas.h"
#include "backends/internal/GL.h"
#include "backends/internal/GpuCache.h"
#include "backends/internal/Shaders.h"
#include "backends/internal/UIRenderer.h"
#include "engine/math/Frustum.h"
#include "engine/math/Mathf.h"
#include "engine/object/Debug.h"
#include "engine/object/GameObject.h"
#include "engine/object/QualitySettings.h"
#include "engine/object/Screen.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"

namespace {

constexpr int kShadowMapSize = 2048;
constexpr int kIdleFramesBeforeFree = 600;
// Sky palette for cameras that clear to the skybox (gamma space).
constexpr Color kZenith{0.30f, 0.50f, 0.80f, 1.0f};
constexpr Color kHorizon{0.70f, 0.80f, 0.90f, 1.0f};
constexpr Color kGround{0.36f, 0.34f, 0.31f, 1.0f};

// Processor time of the calling thread alone; it leaves out time spent waiting, so it can be well
// below the wall time.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// The range test comes first because shifting by a negative count or by 32 and more is undefined.
// Example: mask 5 holds layers 0 and 2, since 5 >> 2 = 1 has its lowest bit set, while 5 >> 1 = 2
// has not.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The material as the lit shader reads it; remade when the material's version moves on.
struct MaterialParams {
    // Tells a living material from a new one that happens to sit at the same address.
    Ref<Material> ref;
    std::uint32_t version = 0;
    Color color;
    // Texture scale in x and y, offset in z and w.
    Vector4 st{1, 1, 0, 0};
    float metallic = 0.0f;
    float smoothness = 0.5f;
    Vector3 emission;
    bool emissive = false;
    // Negative means no alpha test.
    float cutoff = -1.0f;
    bool lit = true;
    int blend = 0;  // 0 opaque, 1 fade, 2 transparent
    int cull = 2;   // 0 off, 1 front, 2 back
};

void ReadMaterial(Material& m, MaterialParams& p) {
    p.ref = Ref<Material>(&m);
    p.version = m.version();
    p.color = m.HasProperty("_Color") ? m.GetColor("_Color") : Color::white;
    const Vector2 scale = m.GetTextureScale("_MainTex"), offset = m.GetTextureOffset("_MainTex");
    p.st = Vector4(scale.x, scale.y, offset.x, offset.y);
    p.metallic = Mathf::Clamp01(m.GetFloat("_Metallic"));
    // _Glossiness wins when a material has both properties.
    p.smoothness = Mathf::Clamp01(m.HasProperty("_Glossiness") ? m.GetFloat("_Glossiness") : m.GetFloat("_Smoothness"));
    p.emissive = m.IsKeywordEnabled("_EMISSION");
    const Color e = m.GetColor("_EmissionColor");
    p.emission = p.emissive ? Vector3(e.r, e.g, e.b) : Vector3::zero;
    const std::string& shader = m.shader();
    p.lit = !(StartsWith(shader, "Unlit/") || StartsWith(shader, "UI/") || StartsWith(shader, "Sprites/"));
    const float mode = m.HasProperty("_Mode") ? m.GetFloat("_Mode") : 0.0f;
    const int queue = m.renderQueue();
    // Any one sign is enough: a late queue, the mode, a keyword or the shader's name. A material
    // with mode 0 but queue 3000 is therefore see-through.
    const bool transparent = queue >= 2500 || mode >= 1.5f || m.IsKeywordEnabled("_ALPHABLEND_ON") ||
                             m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON") ||
                             shader.find("Transparent") != std::string::npos ||
                             shader.find("Fade") != std::string::npos;
    // Mode 2 gives 1 (fade) and mode 3 gives 2 (transparent). An unlit shader gets 1 even in mode
    // 3.
    p.blend = !transparent ? 0 : (mode >= 2.5f || m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON")) && p.lit ? 2 : 1;
    // Independent of the blend above, so a material can be both alpha-tested and blended.
    const bool cutout =
        (mode >= 0.5f && mode < 1.5f) || m.IsKeywordEnabled("_ALPHATEST_ON") || (queue >= 2450 && queue < 2500);
    p.cutoff = cutout ? (m.HasProperty("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f) : -1.0f;
    // Adding a half rounds to the nearest whole number, so 0.9999 reads as 1.
    p.cull = m.HasProperty("_Cull") ? std::clamp(static_cast<int>(m.GetFloat("_Cull") + 0.5f), 0, 2) : 2;
}

struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;

    void Ensure(int w, int h) {
        // Called every frame, so an unchanged size has to cost nothing. After a rebuild the new
        // framebuffer is left bound.
        if (fbo && w == width && h == height) return;
        Release();
        width = w;
        height = h;
        // Renderbuffers are enough, because the colour is blitted or read back and not sampled by
        // a shader here.
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Debug::LogError("[Render] A framebuffer of " + std::to_string(w) + " x " + std::to_string(h) +
                            " is incomplete.");
    }
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        // Zeroed names make a second Release do nothing and make the next Ensure build anew.
        fbo = color = depth = 0;
        width = height = 0;
    }
};

struct LitUniforms {
    GLint model, viewProj, normalMat, mainST, shadowVP, shadowNormalOffset;
    GLint mainTex, emissionTex, shadowMap, color, metallic, smoothness, emission, cutoff, lit, blend;
    GLint sunDir, sunColor, ambSky, ambEquator, ambGround, camPos, fogMode, fogColor, fogParams;
    GLint shadowOn, shadowStrength, receiveShadows;

    void Find(GLuint p) {
        // A uniform the linker removed yields -1, which glUniform calls ignore, so no check is
        // needed when setting it.
        auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
        model = u("uModel");
        viewProj = u("uViewProj");
        normalMat = u("uNormalMat");
        mainST = u("uMainST");
        shadowVP = u("uShadowVP");
        shadowNormalOffset = u("uShadowNormalOffset");
        mainTex = u("uMainTex");
        emissionTex = u("uEmissionTex");
        shadowMap = u("uShadowMap");
        color = u("uColor");
        metallic = u("uMetallic");
        smoothness = u("uSmoothness");
        emission = u("uEmission");
        cutoff = u("uCutoff");
        lit = u("uLit");
        blend = u("uBlend");
        sunDir = u("uSunDir");
        sunColor = u("uSunColor");
        ambSky = u("uAmbSky");
        ambEquator = u("uAmbEquator");
        ambGround = u("uAmbGround");
        camPos = u("uCamPos");
        fogMode = u("uFogMode");
        fogColor = u("uFogColor");
        fogParams = u("uFogParams");
        shadowOn = u("uShadowOn");
        shadowStrength = u("uShadowStrength");
        receiveShadows = u("uReceiveShadows");
    }
};

struct Draw {
    Renderer* renderer;
    // Borrowed from the GPU cache, whose clean-up runs after all cameras have drawn.
    const GpuMesh* mesh;
    int submesh;
    Material* material;
    // Points into the materials map. An unordered_map keeps its elements in place as it grows, and
    // entries are erased only at the end of the frame.
    const MaterialParams* params;
    Matrix4x4 model;
    // Depth along the camera's forward axis, measured to the centre of the bounds.
    float distance;
};

// Alpha is dropped: these uniforms take three components.
void Uniform(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }
void Uniform(GLint loc, const Vector3& v) { glUniform3f(loc, v.x, v.y, v.z); }

// Upper 3x3 of the inverse transpose, column-major, for normals under non-uniform scale.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    // Example: a scale of (2, 1, 1) gives normals a factor of (0.5, 1, 1), which keeps them at
    // right angles to the stretched surface.
    const Matrix4x4 it = m.inverse().transpose();
    out[0] = it.m00;
    out[1] = it.m10;
    out[2] = it.m20;
    out[3] = it.m01;
    out[4] = it.m11;
    out[5] = it.m21;
    out[6] = it.m02;
    out[7] = it.m12;
    out[8] = it.m22;
}

}  // namespace

struct GLRenderBackend::Impl {
    // Must stay declared before ui, which is constructed with a reference to it.
    GpuCache cache;
    UIRenderer ui;
    GLuint litProgram = 0, depthProgram = 0, skyProgram = 0;
    LitUniforms lit{};
    GLint depthModel = -1, depthViewProj = -1;
    GLint skyInvVP = -1, skyZenith = -1, skyHorizon = -1, skyGround = -1, skySunDir = -1, skySunColor = -1;
    // A core profile draws nothing without a bound vertex array, even when the shader needs no
    // attributes; the sky uses this one.
    GLuint emptyVao = 0;
    // The picture has Screen's size and is what gets shown and read back. The scene exists only
    // while the resolution is scaled down.
    Framebuffer picture, scene;
    GLuint shadowFbo = 0, shadowTex = 0;
    std::unordered_map<const Material*, MaterialParams> materials;
    std::function<void(GLRenderBackend&)> presenter;
    RenderFrameStats stats;
    // False until a first frame is complete, so that ReadPixels can refuse instead of returning
    // undefined pixels.
    bool hasPicture = false;

    // Per-frame light state.
    Vector3 sunDir{0, -1, 0};
    Color sunColor{0, 0, 0, 1};
    float sunStrength = 0.0f;
    bool shadowsOn = false;
    float shadowStrength = 1.0f;
    Matrix4x4 shadowVP = Matrix4x4::identity;
    // World size of one shadow map texel, set by ShadowPass and used for the normal offset.
    float shadowTexel = 0.0f;
    std::vector<Draw> opaque, transparent;

    Impl() : ui(cache, GlyphAtlas::Shared()) {
        litProgram = gl::MakeProgram("lit", shaders::kLitVertex, shaders::kLitFragment);
        depthProgram = gl::MakeProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment);
        skyProgram = gl::MakeProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
        if (litProgram) lit.Find(litProgram);
        if (depthProgram) {
            depthModel = glGetUniformLocation(depthProgram, "uModel");
            depthViewProj = glGetUniformLocation(depthProgram, "uViewProj");
        }
        if (skyProgram) {
            skyInvVP = glGetUniformLocation(skyProgram, "uInvViewProj");
            skyZenith = glGetUniformLocation(skyProgram, "uZenith");
            skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
            skyGround = glGetUniformLocation(skyProgram, "uGround");
            skySunDir = glGetUniformLocation(skyProgram, "uSunDir");
            skySunColor = glGetUniformLocation(skyProgram, "uSunColor");
        }
        glGenVertexArrays(1, &emptyVao);

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        // Hard shadows: one texel, one comparison.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes lookups return the result of a depth comparison instead of the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        // There is no colour attachment; without these two calls the framebuffer would count as
        // incomplete in OpenGL 3.3.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    ~Impl() {
        picture.Release();
        scene.Release();
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        for (GLuint p : {litProgram, depthProgram, skyProgram})
            if (p) glDeleteProgram(p);
    }

    bool ok() const { return litProgram && depthProgram && skyProgram && ui.ok(); }

    const MaterialParams& Params(Material* m) {
        MaterialParams& p = materials[m];
        // Read again when the entry is new, when the address now belongs to another material, or
        // when the version has moved. The returned reference stays good until the entry is erased
        // at the end of the frame.
        if (p.ref.get() != m || p.version != m->version()) ReadMaterial(*m, p);
        return p;
    }

    // Renderers of other kinds, and those without a filter, yield null and are skipped by the
    // callers.
    static Mesh* MeshOf(Renderer* r) {
        if (!dynamic_cast<MeshRenderer*>(r)) return nullptr;
        MeshFilter* f = r->gameObject()->GetComponent<MeshFilter>();
        return f ? f->sharedMesh() : nullptr;
    }

    static bool Drawable(Renderer* r) {
        // The alive test comes first because the later ones call into the object.
        return Object::IsAlive(r) && r->enabled() && r->gameObject() && r->gameObject()->activeInHierarchy();
    }

    void FindSun() {
        Light* sun = RenderSettings::sun();
        // A chosen sun that is dead, off or not directional is dropped, and the first directional
        // light in the list takes its place.
        if (sun && (!Object::IsAlive(sun) || !sun->isActiveAndEnabled() || sun->type() != LightType::Directional))
            sun = nullptr;
        if (!sun)
            for (Light* l : Light::allLights())
                if (l->type() == LightType::Directional) {
                    sun = l;
                    break;
                }
        // Cleared before the early return, so a frame without a sun has no shadows. In that case
        // the direction keeps its last value, which is harmless as the colour is black.
        shadowsOn = false;
        if (!sun) {
            sunColor = Color(0, 0, 0, 1);
            sunStrength = 0.0f;
            return;
        }
        sunDir = sun->transform()->forward().normalized();
        const Color c = sun->color();
        sunColor = Color(c.r * sun->intensity(), c.g * sun->intensity(), c.b * sun->intensity(), 1.0f);
        sunStrength = sun->intensity();
        shadowStrength = Mathf::Clamp01(sun->shadowStrength());
        // Quality settings and the light itself both have to allow shadows.
        shadowsOn = QualitySettings::shadows() != ShadowQuality::Disable && sun->shadows() != LightShadows::None &&
                    QualitySettings::shadowDistance() > 0.0f;
    }

    // Fits the sun's view around the part of the main camera's view within the shadow distance.
    void ShadowPass(Camera* cam) {
        if (!shadowsOn || !cam) {
            shadowsOn = false;
            return;
        }
        const float nearZ = cam->nearClipPlane();
        // Shadows reach no further than the shadow distance. The small margin keeps the far end
        // beyond the near one even when that distance is tiny.
        const float farZ = std::max(nearZ + 0.1f, std::min(QualitySettings::shadowDistance(), cam->farClipPlane()));
        const Matrix4x4 toWorld = cam->cameraToWorldMatrix();
        Vector3 corners[8];
        Vector3 center;
        int k = 0;
        for (float z : {nearZ, farZ}) {
            // Half height of the view at depth z: with a 60 degree field of view and z = 10 it is
            // tan(30) * 10 = 5.77. An orthographic view has the same size at both depths.
            const float hh = cam->orthographic() ? cam->orthographicSize()
                                                 : std::tan(cam->fieldOfView() * 0.5f * Mathf::Deg2Rad) * z;
            const float hw = hh * cam->aspect();
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) {
                    corners[k] = toWorld.MultiplyPoint3x4(Vector3(sx * hw, sy * hh, z));
                    center += corners[k];
                    ++k;
                }
        }
        center = center / 8.0f;
        // A sphere round the corners has the same size however the camera turns, which an
        // axis-aligned box would not. Rounding up also hides tiny float differences that would
        // change the texel size.
        float radius = 0.0f;
        for (const Vector3& c : corners) radius = std::max(radius, (c - center).magnitude());
        radius = std::ceil(radius);
        // LookRotation needs an up vector that is not parallel to the view direction; with the sun
        // almost overhead, world up would be.
        const Vector3 up = std::fabs(sunDir.y) > 0.99f ? Vector3::forward : Vector3::up;
        // Rotation only, with no position, so the texel grid below stays fixed to the world.
        const Matrix4x4 lightView = Matrix4x4::Rotate(Quaternion::LookRotation(sunDir, up)).inverse();
        Vector3 c = lightView.MultiplyPoint3x4(center);
        // Whole texels only, so the shadows do not crawl as the camera moves.
        shadowTexel = 2.0f * radius / static_cast<float>(kShadowMapSize);
        c.x = std::floor(c.x / shadowTexel) * shadowTexel;
        c.y = std::floor(c.y / shadowTexel) * shadowTexel;
        // Moves the near side towards the sun, so that objects outside the camera's view can still
        // throw shadows into it.
        const float behind = 150.0f;  // casters between the sun and the view
        const Matrix4x4 proj = Matrix4x4::Ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                                c.z - radius - behind, c.z + radius);
        shadowVP = proj * lightView;

        const Frustum frustum = Frustum::FromMatrix(shadowVP);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // A leftover scissor box or a closed depth mask would keep glClear from clearing the whole
        // map.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        // Both faces cast, so neither open meshes nor mirrored ones need special care here.
        glDisable(GL_CULL_FACE);
        // Pushes the stored depth slightly away from the sun, so that surfaces do not shadow
        // themselves through rounding.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 2.0f);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, gl::Ptr(shadowVP));
        int casters = 0;
        for (Renderer* r : Renderer::allRenderers()) {
            // ShadowsOnly renderers pass this test; RenderCamera is where they are left out.
            if (!Drawable(r) || r->shadowCastingMode() == ShadowCastingMode::Off) continue;
            Mesh* mesh = MeshOf(r);
            if (!mesh || !frustum.Touches(r->bounds())) continue;
            const GpuMesh* g = cache.MeshFor(mesh);
            if (!g) continue;
            const std::vector<Material*> mats = r->sharedMaterials();
            const Matrix4x4 model = r->transform()->localToWorldMatrix();
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, gl::Ptr(model));
            glBindVertexArray(g->vao);
            bool any = false;
            // Submesh s uses material s. Submeshes without a material, and surplus materials, are
            // skipped.
            for (size_t s = 0; s < g->submeshes.size() && s < mats.size(); ++s) {
                if (!mats[s] || g->submeshes[s].count == 0) continue;
                // Glass and other see-through surfaces let the sun through.
                if (Params(mats[s]).blend != 0) continue;
                glDrawElements(
                    GL_TRIANGLES, g->submeshes[s].count, GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>(static_cast<uintptr_t>(g->submeshes[s].first) * sizeof(unsigned)));
                ++stats.drawCalls;
                any = true;
            }
            // Counts renderers, however many submeshes each one drew.
            if (any) ++casters;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
        stats.shadowCasters = casters;
    }

    void Ambient(Color& sky, Color& equator, Color& ground) const {
        const float k = RenderSettings::ambientIntensity();
        switch (RenderSettings::ambientMode()) {
            case AmbientMode::Trilight:
                sky = RenderSettings::ambientSkyColor();
                equator = RenderSettings::ambientEquatorColor();
                ground = RenderSettings::ambientGroundColor();
                break;
            case AmbientMode::Flat:
            case AmbientMode::Custom: sky = equator = ground = RenderSettings::ambientLight(); break;
            case AmbientMode::Skybox: {
                // What the gradient sky would shed: bluish from above, dim from below.
                const float day = sunStrength > 0.0f ? std::clamp(sunStrength, 0.15f, 1.0f) : 1.0f;
                sky = kZenith * (0.75f * day);
                equator = kHorizon * (0.55f * day);
                ground = kGround * (0.45f * day);
                break;
            }
        }
        // The intensity applies to every mode, so it is multiplied in once, after the switch.
        sky = sky * k;
        equator = equator * k;
        ground = ground * k;
    }

    // Sets what stays the same for all meshes of one camera. Uniforms belong to the program, so
    // they outlast a switch to the UI's program and back.
    void SetFrameUniforms(const Matrix4x4& viewProj, const Vector3& camPos) {
        glUseProgram(litProgram);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, gl::Ptr(viewProj));
        glUniformMatrix4fv(lit.shadowVP, 1, GL_FALSE, gl::Ptr(shadowVP));
        // One and a half texels in world units, for example 0.0459 * 1.5 = 0.069; nothing without
        // shadows.
        glUniform1f(lit.shadowNormalOffset, shadowsOn ? shadowTexel * 1.5f : 0.0f);
        // Texture units: 0 main, 1 shadow map, 2 emission. DrawMesh rebinds 0 and 2 and leaves 1
        // alone.
        glUniform1i(lit.mainTex, 0);
        glUniform1i(lit.shadowMap, 1);
        glUniform1i(lit.emissionTex, 2);
        Uniform(lit.sunDir, sunDir);
        Uniform(lit.sunColor, sunColor);
        Color sky, equator, ground;
        Ambient(sky, equator, ground);
        Uniform(lit.ambSky, sky);
        Uniform(lit.ambEquator, equator);
        Uniform(lit.ambGround, ground);
        Uniform(lit.camPos, camPos);
        if (RenderSettings::fog()) {
            // Moved up by one because 0 tells the shader that fog is off.
            glUniform1i(lit.fogMode, static_cast<int>(RenderSettings::fogMode()) + 1);
            Uniform(lit.fogColor, RenderSettings::fogColor());
            glUniform3f(lit.fogParams, RenderSettings::fogDensity(), RenderSettings::fogStartDistance(),
                        RenderSettings::fogEndDistance());
        } else {
            glUniform1i(lit.fogMode, 0);
        }
        glUniform1i(lit.shadowOn, shadowsOn ? 1 : 0);
        glUniform1f(lit.shadowStrength, shadowStrength);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glActiveTexture(GL_TEXTURE0);
    }

    // Expects the lit program in use with SetFrameUniforms already called; depth and blend state
    // are the caller's job.
    void DrawMesh(const Draw& d) {
        const MaterialParams& p = *d.params;
        glUniformMatrix4fv(lit.model, 1, GL_FALSE, gl::Ptr(d.model));
        float nm[9];
        NormalMatrix(d.model, nm);
        glUniformMatrix3fv(lit.normalMat, 1, GL_FALSE, nm);
        glUniform4f(lit.color, p.color.r, p.color.g, p.color.b, p.color.a);
        glUniform4f(lit.mainST, p.st.x, p.st.y, p.st.z, p.st.w);
        glUniform1f(lit.metallic, p.metallic);
        glUniform1f(lit.smoothness, p.smoothness);
        Uniform(lit.emission, p.emission);
        glUniform1f(lit.cutoff, p.cutoff);
        glUniform1i(lit.lit, p.lit ? 1 : 0);
        glUniform1i(lit.blend, p.blend);
        glUniform1i(lit.receiveShadows, d.renderer->receiveShadows() ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, cache.TextureFor(d.material->GetTexture("_MainTex")));
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D,
                      p.emissive ? cache.TextureFor(d.material->GetTexture("_EmissionMap")) : cache.white());
        glActiveTexture(GL_TEXTURE0);
        // The model matrix may mirror the mesh; that turns its winding round as well.
        const bool mirrored = d.model.determinant() < 0.0f;
        // Not-equal works as exclusive or: a counter-clockwise mesh that is mirrored becomes
        // clockwise, and a clockwise one becomes counter-clockwise.
        const bool ccw = d.mesh->counterClockwise != mirrored;
        if (p.cull == 0) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(ccw ? GL_CCW : GL_CW);
            glCullFace(p.cull == 1 ? GL_FRONT : GL_BACK);
        }
        const GpuMesh::Range& r = d.mesh->submeshes[static_cast<size_t>(d.submesh)];
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * sizeof(unsigned)));
        ++stats.drawCalls;
    }

    void Sky(const Matrix4x4& viewProj) {
        glUseProgram(skyProgram);
        // The inverse takes screen positions back to world space, from which the shader can find
        // the view direction.
        const Matrix4x4 inv = viewProj.inverse();
        glUniformMatrix4fv(skyInvVP, 1, GL_FALSE, gl::Ptr(inv));
        const float day = sunStrength > 0.0f ? std::clamp(sunStrength, 0.1f, 1.0f) : 1.0f;
        Color zenith = kZenith * day, horizon = kHorizon * day, ground = kGround * day;
        if (RenderSettings::fog()) {
            const Color f = RenderSettings::fogColor();
            // The horizon takes the fog colour outright, so that distant geometry fades into the
            // sky without an edge.
            horizon = f;
            zenith = Color::Lerp(zenith, f, 0.6f);
            ground = Color::Lerp(ground, f, 0.8f);
        }
        Uniform(skyZenith, zenith);
        Uniform(skyHorizon, horizon);
        Uniform(skyGround, ground);
        Uniform(skySunDir, sunDir);
        Uniform(skySunColor, sunColor);
        // The sky is drawn before the meshes and neither tests nor writes depth, so everything
        // drawn later covers it.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(emptyVao);
        // Three vertices without attributes: the vertex shader has to make their positions itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    void RenderCamera(Camera* cam, GLuint fbo, int targetW, int targetH, float scale,
                      const std::vector<UIDrawItem>& ui3d) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const Rect pr = cam->pixelRect();
        // The camera's rectangle is in Screen pixels, while the target may be smaller. At a scale
        // of 0.75, x = 640 becomes 480.
        const int vx = static_cast<int>(std::floor(pr.x * scale)), vy = static_cast<int>(std::floor(pr.y * scale));
        const int vw = std::min(targetW - vx, static_cast<int>(std::ceil(pr.width * scale)));
        const int vh = std::min(targetH - vy, static_cast<int>(std::ceil(pr.height * scale)));
        // An empty or fully outside rectangle skips the camera altogether, its clear included.
        if (vw <= 0 || vh <= 0) return;
        glViewport(vx, vy, vw, vh);
        // glClear ignores the viewport; the scissor box keeps it inside this camera's rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const CameraClearFlags flags = cam->clearFlags();
        if (flags == CameraClearFlags::SolidColor) {
            const Color& bg = cam->backgroundColor();
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        } else if (flags == CameraClearFlags::Skybox || flags == CameraClearFlags::Depth) {
            // The sky will paint every pixel, so its colour needs no clear. Depth keeps what
            // earlier cameras drew and starts with fresh depth. With the remaining flags nothing
            // is cleared.
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);

        const Matrix4x4 view = cam->worldToCameraMatrix();
        const Matrix4x4 viewProj = cam->projectionMatrix() * view;
        if (flags == CameraClearFlags::Skybox) Sky(viewProj);

        const Frustum frustum = Frustum::FromMatrix(viewProj);
        const Vector3 camPos = cam->transform()->position();
        const Vector3 camFwd = cam->transform()->forward();
        // Members rather than locals, so their memory is reused from camera to camera.
        opaque.clear();
        transparent.clear();
        for (Renderer* r : Renderer::allRenderers()) {
            if (!Drawable(r) || !InMask(cam->cullingMask(), r->gameObject()->layer())) continue;
            const Bounds b = r->bounds();
            if (!frustum.Touches(b)) continue;
            // Set once the bounds touch the view, before the mesh is looked at. Render clears the
            // flag each frame, so one camera that sees the renderer is enough.
            r->SetVisible(true);
            if (r->shadowCastingMode() == ShadowCastingMode::ShadowsOnly) continue;
            Mesh* mesh = MeshOf(r);
            const GpuMesh* g = mesh ? cache.MeshFor(mesh) : nullptr;
            if (!g) continue;
            const std::vector<Material*> mats = r->sharedMaterials();
            const Matrix4x4 model = r->transform()->localToWorldMatrix();
            const float dist = Vector3::Dot(b.center - camPos, camFwd);
            for (size_t s = 0; s < g->submeshes.size() && s < mats.size(); ++s) {
                if (!mats[s] || g->submeshes[s].count == 0) continue;
                const MaterialParams& p = Params(mats[s]);
                Draw d{r, g, static_cast<int>(s), mats[s], &p, model, dist};
                (p.blend == 0 ? opaque : transparent).push_back(d);
            }
        }
        // Near first for the depth test's sake; see-through surfaces far first so they blend in order.
        std::stable_sort(opaque.begin(), opaque.end(),
                         [](const Draw& a, const Draw& b) { return a.distance < b.distance; });
        std::stable_sort(transparent.begin(), transparent.end(), [](const Draw& a, const Draw& b) {
            // The queue outranks distance: a surface in queue 3000 that is 5 units away is drawn
            // before one in queue 3100 at 50 units.
            if (a.material->renderQueue() != b.material->renderQueue())
                return a.material->renderQueue() < b.material->renderQueue();
            return a.distance > b.distance;
        });

        SetFrameUniforms(viewProj, camPos);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        for (const Draw& d : opaque) DrawMesh(d);

        // World-space UI comes after the opaque meshes, which can hide it, and before the
        // see-through ones, which blend over it.
        if (!ui3d.empty()) {
            stats.uiQuads += ui.Draw(ui3d, true, viewProj, 1.0f);
            // The UI leaves its own program in use; the lit one still holds this camera's
            // uniforms.
            glUseProgram(litProgram);
        }

        if (!transparent.empty()) {
            glEnable(GL_BLEND);
            // Source colours count as already multiplied by alpha: 0.25 at alpha 0.25 over 0.4
            // gives 0.25 + 0.4 * 0.75 = 0.55.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // See-through surfaces are still hidden by opaque ones but do not hide each other.
            glDepthMask(GL_FALSE);
            for (const Draw& d : transparent) DrawMesh(d);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
    }

    void Render(GLRenderBackend& self) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        stats.drawCalls = 0;
        stats.shadowCasters = 0;
        stats.uiQuads = 0;
        // Before the ok test, so that no renderer stays marked visible when nothing can be drawn.
        for (Renderer* r : Renderer::allRenderers()) r->SetVisible(false);
        if (!ok()) return;

        const int sw = std::max(1, Screen::width()), sh = std::max(1, Screen::height());
        picture.Ensure(sw, sh);
        const float factor = std::clamp(QualitySettings::resolutionScalingFactor(), 0.1f, 1.0f);
        // Factors this close to 1 draw straight into the picture and save the extra copy.
        const bool scaled = factor < 0.999f;
        // 1280 x 720 at a factor of 0.75 gives a scene of 960 x 540.
        const int scw = std::max(1, static_cast<int>(std::lround(sw * factor)));
        const int sch = std::max(1, static_cast<int>(std::lround(sh * factor)));
        if (scaled)
            scene.Ensure(scw, sch);
        else
            scene.Release();
        const GLuint sceneFbo = scaled ? scene.fbo : picture.fbo;
        stats.screenWidth = sw;
        stats.screenHeight = sh;
        stats.sceneWidth = scaled ? scw : sw;
        stats.sceneHeight = scaled ? sch : sh;

        // Clears the whole target once: cameras may cover only part of it, and with no camera at
        // all the frame is black. The masks are opened first because glClear obeys them.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        std::vector<Camera*> cams;
        for (Camera* c : Camera::allCameras())
            if (Object::IsAlive(c) && c->isActiveAndEnabled()) cams.push_back(c);
        // Lower depth draws first, so a camera with higher depth lands on top; equal depths keep
        // their list order.
        std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });

        // Built once per frame and used by all cameras and by the screen pass below.
        const std::vector<UIDrawItem> items = Canvas::BuildDrawList();
        std::vector<UIDrawItem> world;
        for (const UIDrawItem& it : items)
            if (it.worldSpace) world.push_back(it);

        // Must run before ShadowPass and the cameras, which read the sun's direction, colour and
        // shadow switch.
        FindSun();
        Camera* main = Camera::main();
        // Without a main camera the one with the lowest depth decides where the shadow map lies.
        // The other cameras use that same map.
        if (!main && !cams.empty()) main = cams.front();
        ShadowPass(main);
        stats.shadows = shadowsOn;

        for (Camera* cam : cams) {
            if (RenderTexture* rt = cam->targetTexture()) {
                // Render textures have their own size, so the resolution factor does not apply to
                // them. Without a GPU target the camera is skipped.
                if (GpuTarget* t = cache.TargetFor(rt)) RenderCamera(cam, t->fbo, t->width, t->height, 1.0f, world);
            } else {
                RenderCamera(cam, sceneFbo, stats.sceneWidth, stats.sceneHeight, scaled ? factor : 1.0f, world);
            }
        }

        if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture.fbo);
            // Stretched before the screen UI is drawn, so that text stays sharp at any factor.
            glBlitFramebuffer(0, 0, scw, sch, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, picture.fbo);
        glViewport(0, 0, sw, sh);
        // One unit is one pixel with the origin at the bottom left, so UI positions are Screen
        // pixels.
        const Matrix4x4 ortho =
            Matrix4x4::Ortho(0.0f, static_cast<float>(sw), 0.0f, static_cast<float>(sh), -10000.0f, 10000.0f);
        stats.uiQuads += ui.Draw(items, false, ortho, 1.0f);
        // The picture is opaque whatever the blending left in alpha.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // Clean-up waits until here because the draw lists point into the cache and the materials
        // map.
        cache.Collect(kIdleFramesBeforeFree);
        for (auto it = materials.begin(); it != materials.end();)
            it = it->second.ref.get() ? std::next(it) : materials.erase(it);
        hasPicture = true;
        ++stats.frames;
        // Both times are taken before presenting, so waiting for the swap does not count as render
        // time.
        stats.wallMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        stats.cpuMilliseconds = ThreadCpuMs() - cpuStart;
        // Last, when the picture is complete and may be blitted or read.
        if (presenter) presenter(self);
    }
};

GLRenderBackend::GLRenderBackend() : impl_(std::make_unique<Impl>()) {
    // The object still exists after this; callers check ok(), and Render then returns early.
    if (!impl_->ok())
        Debug::LogError("[Render] The OpenGL renderer could not build its shaders; nothing will be drawn.");
}

GLRenderBackend::~GLRenderBackend() = default;

bool GLRenderBackend::ok() const { return impl_->ok(); }
const RenderFrameStats& GLRenderBackend::lastFrame() const { return impl_->stats; }
void GLRenderBackend::SetPresenter(std::function<void(GLRenderBackend&)> presenter) {
    impl_->presenter = std::move(presenter);
}

void GLRenderBackend::Render() { impl_->Render(*this); }

void GLRenderBackend::BlitToWindow(int width, int height) {
    // Before the first frame there is no picture, and a minimised window may have no area; both
    // are skipped.
    if (!impl_->picture.fbo || width <= 0 || height <= 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->picture.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel; otherwise the picture is stretched, without regard to its
    // proportions.
    const bool same = width == impl_->picture.width && height == impl_->picture.height;
    glBlitFramebuffer(0, 0, impl_->picture.width, impl_->picture.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GLRenderBackend::ReadPixels(int x, int y, int width, int height, std::vector<Color32>& out) {
    if (width <= 0 || height <= 0) return false;
    GLuint fbo = impl_->picture.fbo;
    int fw = impl_->picture.width, fh = impl_->picture.height;
    // An active render texture is read in place of the picture, as long as it already has a GPU
    // target; without one the read fails.
    if (RenderTexture* rt = RenderTexture::active()) {
        const GpuTarget* t = impl_->cache.FindTarget(rt);
        if (!t) return false;
        fbo = t->fbo;
        fw = t->width;
        fh = t->height;
    } else if (!impl_->hasPicture) {
        return false;
    }
    // Pixels outside the source stay opaque black. A rectangle wholly outside still counts as
    // success.
    out.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32(0, 0, 0, 255));
    // Example: x = -2 and width 4 clip to columns 0 and 1 of the source, which land in columns 2
    // and 3 of the result.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, fw), y1 = std::min(y + height, fh);
    if (x1 <= x0 || y1 <= y0) return true;
    std::vector<Color32> block(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Rows are packed without padding, as the index arithmetic below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            out[static_cast<size_t>(j - y) * static_cast<size_t>(width) + static_cast<size_t>(i - x)] =
                block[static_cast<size_t>(j - y0) * static_cast<size_t>(x1 - x0) + static_cast<size_t>(i - x0)];
    return true;
}
