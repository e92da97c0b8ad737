#pragma once
// The numbers of the popup prefab (data asset "UI/Popups-Layout"): sizes, colours, fonts and the
// show / hide timing. A missing asset gives these defaults.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/object/ScriptableObject.h"

class PopupsLayout : public ScriptableObject {
public:
    int sortingOrder = 500;  // above the menus, below the black fade
    Vector2 referenceResolution = Vector2(1920, 1080);
    float matchWidthOrHeight = 0.5f;
    Color dimColor = Color(0, 0, 0, 0.7f);
    Vector2 windowSize = Vector2(960, 560);
    Color windowColor = Color(0.12f, 0.13f, 0.17f, 1.0f);
    int titleFontSize = 56;
    Color titleColor = Color(1.0f, 0.82f, 0.25f, 1.0f);
    Vector2 titleSize = Vector2(880, 90);
    float titleY = 200.0f;
    int messageFontSize = 40;
    Color messageColor = Color(1, 1, 1, 1);
    Vector2 messageSize = Vector2(860, 240);
    float messageY = 20.0f;
    Vector2 buttonSize = Vector2(340, 110);
    float buttonSpacing = 60.0f;
    float buttonsY = -190.0f;
    int buttonFontSize = 42;
    Color okColor = Color(0.18f, 0.62f, 0.29f, 1.0f);
    Color cancelColor = Color(0.72f, 0.2f, 0.2f, 1.0f);
    Color singleColor = Color(0.18f, 0.62f, 0.29f, 1.0f);
    Color buttonTextColor = Color(1, 1, 1, 1);
    float showDuration = 0.3f;
    std::string showEase = "OutBack";
    float hideDuration = 0.2f;
    std::string hideEase = "InBack";
    float dimShowDuration = 0.25f;
    float dimHideDuration = 0.2f;
    std::vector<std::string> particleNames = {"Confetti", "Stars"};
    float particleDuration = 1.5f;
    std::string mixer;        // the audio mixer by name (none: the sounds go to the master bus)
    std::string clipPopupIn;  // clips by resource path, optional
    std::string clipPopupOut;

    BRIMOR_FIELDS(PopupsLayout, sortingOrder, referenceResolution, matchWidthOrHeight, dimColor, windowSize,
                  windowColor, titleFontSize, titleColor, titleSize, titleY, messageFontSize, messageColor, messageSize,
                  messageY, buttonSize, buttonSpacing, buttonsY, buttonFontSize, okColor, cancelColor, singleColor,
                  buttonTextColor, showDuration, showEase, hideDuration, hideEase, dimShowDuration, dimHideDuration,
                  particleNames, particleDuration, mixer, clipPopupIn, clipPopupOut)
};
