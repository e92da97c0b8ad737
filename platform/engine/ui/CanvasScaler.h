#pragma once
// Decides the scale factor of the root canvas on the same object, and so the canvas's size in UI units:
// constant pixel size (a fixed factor), scale with screen size (against a reference resolution, matching
// width, height or a mix on a log scale, or expanding / shrinking to fit), or constant physical size.
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

class Canvas;

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    enum class Unit { Centimeters, Millimeters, Inches, Points, Picas };

    ScaleMode uiScaleMode() const { return scaleMode_; }
    void SetUiScaleMode(ScaleMode mode);
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const Vector2& resolution);
    ScreenMatchMode screenMatchMode() const { return matchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode);
    // 0 matches width, 1 height.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    Unit physicalUnit() const { return physicalUnit_; }
    void SetPhysicalUnit(Unit unit);
    float fallbackScreenDPI() const { return fallbackDpi_; }
    void SetFallbackScreenDPI(float dpi);
    float defaultSpriteDPI() const { return spriteDpi_; }
    void SetDefaultSpriteDPI(float dpi);
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    // The factor for a screen of this size (and Screen::dpi()).
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Refresh();

    ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{800.0f, 600.0f};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    Unit physicalUnit_ = Unit::Points;
    float fallbackDpi_ = 96.0f;
    float spriteDpi_ = 96.0f;
    float referencePixelsPerUnit_ = 100.0f;
};
