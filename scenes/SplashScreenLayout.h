/*
 * Holds default values for the boot screen and has no behaviour. BuildSplashScreen reads them when
 * it creates the canvas, the logo and the language group, and falls back to a default-built
 * instance when the asset does not load.
 */
#pragma once
// The numbers of the boot screen prefab (data asset "UI/SplashScreen-Layout"): the backdrop, the title
// and the first-run language group. A missing asset gives these defaults.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/ScriptableObject.h"

class SplashScreenLayout : public ScriptableObject {
public:
    // Below the loading curtain's default of 1000, so the curtain covers this screen.
    int sortingOrder = 100;
    Vector2 referenceResolution = Vector2(1920, 1080);
    float matchWidthOrHeight = 0.5f;
    Color backgroundColor = Color(0.04f, 0.05f, 0.07f, 1.0f);
    int logoFontSize = 120;
    Color logoColor = Color(1.0f, 0.62f, 0.16f, 1.0f);
    Vector2 logoSize = Vector2(1200, 180);
    float logoY = 300.0f;

    // Copied into SplashScreen::Duration, which times both the fade-in and the fade-out of the
    // group.
    float languageFadeDuration = 3.0f;
    Vector2 languagePanelSize = Vector2(1000, 480);
    float languagePanelY = -60.0f;
    Color languagePanelColor = Color(0.12f, 0.13f, 0.17f, 0.95f);
    int languageTitleFontSize = 46;
    Color languageTitleColor = Color(1, 1, 1, 1);
    Vector2 languageTitleSize = Vector2(920, 150);
    float languageTitleY = 130.0f;
    Vector2 languageButtonSize = Vector2(380, 120);
    // Gap between the two buttons: 380 + 80 + 380 = 840 fits the panel's width of 1000.
    float languageButtonSpacing = 80.0f;
    float languageButtonsY = -100.0f;
    Color arabicButtonColor = Color(0.18f, 0.62f, 0.29f, 1.0f);
    Color englishButtonColor = Color(0.16f, 0.42f, 0.74f, 1.0f);
    int languageButtonFontSize = 48;
    Color languageButtonTextColor = Color(1, 1, 1, 1);

    // Names all the fields above; extend it together with the class.
    BRIMOR_FIELDS(SplashScreenLayout, sortingOrder, referenceResolution, matchWidthOrHeight, backgroundColor,
                  logoFontSize, logoColor, logoSize, logoY, languageFadeDuration, languagePanelSize, languagePanelY,
                  languagePanelColor, languageTitleFontSize, languageTitleColor, languageTitleSize, languageTitleY,
                  languageButtonSize, languageButtonSpacing, languageButtonsY, arabicButtonColor, englishButtonColor,
                  languageButtonFontSize, languageButtonTextColor)
};
