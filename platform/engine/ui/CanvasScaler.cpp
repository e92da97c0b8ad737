/*
 * Turns the scaler's settings and a screen size into one scale factor for the canvas on the same
 * object. Setters here store a checked value and then call Refresh, which has the canvas resize
 * itself. ComputeScaleFactor changes no state, so it can be asked about any screen size.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Screen.h"
#include "engine/ui/Canvas.h"

void CanvasScaler::Refresh() {
    // An object without a Canvas is left alone, so the scaler can be configured before the canvas
    // is added.
    if (Canvas* c = GetComponent<Canvas>()) c->UpdateRootRect();
}

void CanvasScaler::OnEnable() { Refresh(); }

void CanvasScaler::OnDisable() {
    if (gameObject()->IsDestroyPending()) return;
    // Without a scaler the canvas is back to pixels.
    if (Canvas* c = GetComponent<Canvas>()) c->SetScaleFactor(1.0f);
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    Refresh();
}
void CanvasScaler::SetScaleFactor(float factor) {
    // The floor keeps the factor positive, since the canvas divides the screen size by it.
    scaleFactor_ = factor > 0.01f ? factor : 0.01f;
    Refresh();
}
void CanvasScaler::SetReferenceResolution(const Vector2& resolution) {
    // A zero reference would divide by zero; keep it at least a pixel.
    referenceResolution_ = Vector2(std::fmax(resolution.x, 1.0f), std::fmax(resolution.y, 1.0f));
    Refresh();
}
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
    matchMode_ = mode;
    Refresh();
}
void CanvasScaler::SetMatchWidthOrHeight(float match) {
    match_ = Mathf::Clamp01(match);
    Refresh();
}
void CanvasScaler::SetPhysicalUnit(Unit unit) {
    physicalUnit_ = unit;
    Refresh();
}
void CanvasScaler::SetFallbackScreenDPI(float dpi) {
    fallbackDpi_ = dpi;
    Refresh();
}
void CanvasScaler::SetDefaultSpriteDPI(float dpi) {
    spriteDpi_ = dpi > 1.0f ? dpi : 1.0f;
    Refresh();
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const {
    switch (scaleMode_) {
        case ScaleMode::ConstantPixelSize: return scaleFactor_;
        case ScaleMode::ScaleWithScreenSize: {
            // Pixels per reference unit on each axis: 1600x600 against 800x600 gives w = 2 and h =
            // 1. Raising the screen to at least one pixel keeps the logarithms below finite.
            const float w = std::fmax(screenWidth, 1.0f) / referenceResolution_.x;
            const float h = std::fmax(screenHeight, 1.0f) / referenceResolution_.y;
            switch (matchMode_) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Interpolate on a log scale so that halving one side and doubling the other cancel.
                    const float logW = std::log2(w), logH = std::log2(h);
                    // With w = 2 and h = 0.5, a match of 0.5 gives 2^(1 + (-1 - 1) * 0.5) = 1,
                    // where a plain average would give 1.25.
                    return std::pow(2.0f, logW + (logH - logW) * match_);
                }
                // The smaller ratio leaves the canvas at least as large as the reference on both
                // axes; the larger one, below, leaves it no larger.
                case ScreenMatchMode::Expand: return std::fmin(w, h);
                case ScreenMatchMode::Shrink: return std::fmax(w, h);
            }
            return 1.0f;
        }
        case ScaleMode::ConstantPhysicalSize: {
            // The fallback covers platforms that report no DPI. Dividing by units per inch gives
            // pixels per unit: 96 DPI in points is 96 / 72, about 1.33.
            const float dpi = Screen::dpi() > 0.0f ? Screen::dpi() : fallbackDpi_;
            float target = 1.0f;
            switch (physicalUnit_) {
                case Unit::Centimeters: target = 2.54f; break;
                case Unit::Millimeters: target = 25.4f; break;
                case Unit::Inches: target = 1.0f; break;
                case Unit::Points: target = 72.0f; break;
                case Unit::Picas: target = 6.0f; break;
            }
            return dpi / target;
        }
    }
    return 1.0f;
}
