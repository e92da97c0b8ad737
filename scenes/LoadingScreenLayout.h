/*
 * Holds default values for the loading curtain and has no behaviour: each field starts at a
 * literal, and the macro at the end lists the same names. The values fall into groups: the curtain
 * itself, the turning circle, the tip line, the progress counter with its fill, and the error
 * panel with its retry button.
 */
#pragma once
// The numbers of the loading curtain prefab (data asset "UI/LoadingScreen-Layout"): sizes, colours,
// fonts and timing. A missing asset gives these defaults.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/ScriptableObject.h"

class LoadingScreenLayout : public ScriptableObject {
public:
    int sortingOrder = 1000;  // above menus and popups, below the black fade
    Vector2 referenceResolution = Vector2(1920, 1080);
    float matchWidthOrHeight = 0.5f;
    // Alpha 1 is opaque; a lower value would let what lies behind the curtain show through.
    Color backgroundColor = Color(0.06f, 0.07f, 0.09f, 1.0f);
    float curtainFadeDuration = 0.35f;

    Vector2 circleSize = Vector2(170, 170);
    float circleY = 90.0f;
    Color circleColor = Color(1.0f, 0.62f, 0.16f, 1.0f);
    Color mainCircleColor = Color(1, 1, 1, 0.35f);
    // At 240 a full turn takes 360 / 240 = 1.5 seconds.
    float circleSpeed = 240.0f;  // degrees per second

    Vector2 tipSize = Vector2(1500, 120);
    float tipY = -110.0f;
    int tipFontSize = 38;
    Color tipColor = Color(0.85f, 0.87f, 0.9f, 1.0f);
    int maxTipCount = 4;

    Vector2 counterSize = Vector2(900, 80);
    float YShow = 110.0f;
    float YHide = -160.0f;
    float showDuration = 0.4f;
    float showDelay = 0.2f;
    float hideDuration = 0.3f;
    Color fillBackColor = Color(1, 1, 1, 0.15f);
    // The same orange as circleColor, written out a second time; change both to keep one accent
    // colour.
    Color fillColor = Color(1.0f, 0.62f, 0.16f, 1.0f);
    int percentageFontSize = 36;
    Color percentageColor = Color(1, 1, 1, 1);

    Vector2 errorPanelSize = Vector2(1100, 560);
    Color errorPanelColor = Color(0.12f, 0.13f, 0.17f, 1.0f);
    int errorTitleFontSize = 56;
    Color errorTitleColor = Color(1.0f, 0.82f, 0.25f, 1.0f);
    int errorMessageFontSize = 40;
    Color errorMessageColor = Color(1, 1, 1, 1);
    Vector2 retryButtonSize = Vector2(380, 110);
    Color retryButtonColor = Color(0.18f, 0.62f, 0.29f, 1.0f);
    int retryFontSize = 44;

    // Names all the fields above; a field added to the class belongs in this list as well.
    BRIMOR_FIELDS(LoadingScreenLayout, sortingOrder, referenceResolution, matchWidthOrHeight, backgroundColor,
                  curtainFadeDuration, circleSize, circleY, circleColor, mainCircleColor, circleSpeed, tipSize, tipY,
                  tipFontSize, tipColor, maxTipCount, counterSize, YShow, YHide, showDuration, showDelay, hideDuration,
                  fillBackColor, fillColor, percentageFontSize, percentageColor, errorPanelSize, errorPanelColor,
                  errorTitleFontSize, errorTitleColor, errorMessageFontSize, errorMessageColor, retryButtonSize,
                  retryButtonColor, retryFontSize)
};
