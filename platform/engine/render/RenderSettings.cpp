/*
 * Keeps the scene-wide lighting and fog values in one static record that the accessors read and
 * write directly. Values persist until they are set again or ResetToDefaults replaces the whole
 * record. The setters store what they get, except that ambient intensity is kept from going
 * negative.
 */
#include "engine/render/RenderSettings.h"

#include "engine/assets/AssetHandle.h"
#include "engine/object/Ref.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"

namespace {

// The member initializers are the defaults, both at first use and after a reset. A setting added
// here is therefore reset without further code.
struct Data {
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color sky{0.212f, 0.227f, 0.259f, 1.0f};
    Color equator{0.114f, 0.125f, 0.133f, 1.0f};
    Color ground{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    AssetHandle<Material> skybox;
    Ref<Light> sun;
};

// Built on first use, so the accessors work whatever the order of static initialization in other
// source files.
Data& D() {
    static Data d;
    return d;
}

}  // namespace

AmbientMode RenderSettings::ambientMode() { return D().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { D().ambientMode = mode; }
Color RenderSettings::ambientLight() { return D().sky; }
// Shares storage with the sky colour: setting either one changes what both getters return.
void RenderSettings::SetAmbientLight(const Color& c) { D().sky = c; }
Color RenderSettings::ambientSkyColor() { return D().sky; }
void RenderSettings::SetAmbientSkyColor(const Color& c) { D().sky = c; }
Color RenderSettings::ambientEquatorColor() { return D().equator; }
void RenderSettings::SetAmbientEquatorColor(const Color& c) { D().equator = c; }
Color RenderSettings::ambientGroundColor() { return D().ground; }
void RenderSettings::SetAmbientGroundColor(const Color& c) { D().ground = c; }
float RenderSettings::ambientIntensity() { return D().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float intensity) {
    // Negative input is stored as 0, so -0.5 reads back as 0; there is no upper limit.
    D().ambientIntensity = intensity < 0.0f ? 0.0f : intensity;
}

bool RenderSettings::fog() { return D().fog; }
void RenderSettings::SetFog(bool on) { D().fog = on; }
Color RenderSettings::fogColor() { return D().fogColor; }
void RenderSettings::SetFogColor(const Color& c) { D().fogColor = c; }
FogMode RenderSettings::fogMode() { return D().fogMode; }
void RenderSettings::SetFogMode(FogMode mode) { D().fogMode = mode; }
float RenderSettings::fogDensity() { return D().fogDensity; }
void RenderSettings::SetFogDensity(float density) { D().fogDensity = density; }
float RenderSettings::fogStartDistance() { return D().fogStart; }
// Start and end are stored independently, with no check that start lies before end.
void RenderSettings::SetFogStartDistance(float d) { D().fogStart = d; }
float RenderSettings::fogEndDistance() { return D().fogEnd; }
void RenderSettings::SetFogEndDistance(float d) { D().fogEnd = d; }

Material* RenderSettings::skybox() { return D().skybox.get(); }
void RenderSettings::SetSkybox(Material* material) { D().skybox = material; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { D().skybox = std::move(material); }
Light* RenderSettings::sun() { return D().sun.get(); }
void RenderSettings::SetSun(Light* light) { D().sun = light; }

// Assigning a fresh record also drops the skybox and the sun, not only the plain values.
void RenderSettings::ResetToDefaults() { D() = Data(); }
