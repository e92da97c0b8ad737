/*
 * Holds the settings of one light and registers it in a shared list while it is enabled. The
 * setters store values for others to read; OnEnable and OnDisable maintain the list that allLights
 * returns by reference, so it changes as lights are switched on and off.
 */
#pragma once
// A light source. Directional lights shine along the object's forward axis.
#include <vector>

#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
public:
    ~Light() override;

    LightType type() const { return type_; }
    void SetType(LightType t) { type_ = t; }
    const Color& color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float intensity() const { return intensity_; }
    // Negative values become 0, so -2 stores 0; the other setters store what they are given.
    void SetIntensity(float i) { intensity_ = i < 0.0f ? 0.0f : i; }
    float range() const { return range_; }
    void SetRange(float r) { range_ = r; }
    // Full cone angle in degrees.
    float spotAngle() const { return spotAngle_; }
    void SetSpotAngle(float a) { spotAngle_ = a; }
    LightShadows shadows() const { return shadows_; }
    void SetShadows(LightShadows s) { shadows_ = s; }
    float shadowStrength() const { return shadowStrength_; }
    void SetShadowStrength(float s) { shadowStrength_ = s; }
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }

    // Enabled, active lights in the order they were enabled.
    static const std::vector<Light*>& allLights();

    void OnEnable() override;
    void OnDisable() override;

private:
    LightType type_ = LightType::Point;
    Color color_ = Color::white;
    float intensity_ = 1.0f;
    float range_ = 10.0f;
    float spotAngle_ = 30.0f;
    LightShadows shadows_ = LightShadows::None;
    float shadowStrength_ = 1.0f;
    // -1 has every bit set.
    int cullingMask_ = -1;
    // True between OnEnable and OnDisable; the destructor reads it to decide whether the list must
    // be cleaned.
    bool listed_ = false;
};
