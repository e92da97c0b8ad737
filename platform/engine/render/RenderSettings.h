/*
 * Offers ambient light, fog, skybox and sun as static functions over one shared state, so no
 * object is needed and a change is seen by every caller at once.
 */
#pragma once
// Scene-wide lighting and fog. ambientLight is the same value as ambientSkyColor.
#include <memory>

#include "engine/math/Color.h"

// Forward declarations are enough for the pointers below; code that uses the returned material or
// light must include its header itself.
class Light;
class Material;

enum class AmbientMode { Skybox, Trilight, Flat, Custom };
enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static Color ambientLight();
    static void SetAmbientLight(const Color& c);
    static Color ambientSkyColor();
    static void SetAmbientSkyColor(const Color& c);
    static Color ambientEquatorColor();
    static void SetAmbientEquatorColor(const Color& c);
    static Color ambientGroundColor();
    static void SetAmbientGroundColor(const Color& c);
    static float ambientIntensity();
    // Negative values are raised to 0.
    static void SetAmbientIntensity(float intensity);

    static bool fog();
    static void SetFog(bool on);
    static Color fogColor();
    static void SetFogColor(const Color& c);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static float fogDensity();
    static void SetFogDensity(float density);
    static float fogStartDistance();
    static void SetFogStartDistance(float d);
    static float fogEndDistance();
    static void SetFogEndDistance(float d);

    // Watched, not owned: a destroyed material or light reads as null.
    static Material* skybox();
    // A literal nullptr selects this overload, because converting to a raw pointer ranks above
    // constructing a shared_ptr.
    static void SetSkybox(Material* material);
    static void SetSkybox(std::shared_ptr<Material> material);
    static Light* sun();
    static void SetSun(Light* light);

    // Also run by the shutdown hook that RenderBackend::Install adds.
    static void ResetToDefaults();
};
