/*
 * Steps the screen resolution and the engine's quality level and shows both in two labels. Start
 * launches a coroutine that records the screen size after a delay, and each resolution step scales
 * that recorded size, not the current one, so rounding losses do not build up.
 */
#include "data/ResolutionController.h"

#include <charconv>
#include <string>

#include "engine/object/QualitySettings.h"
#include "engine/object/Screen.h"
#include "engine/ui/Text.h"

namespace {

// Gives the fewest digits that read back as the same float: 0.7f becomes "0.7", where
// std::to_string would give "0.700000". The buffer has room for any float in this form.
std::string ShortestFloat(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void ResolutionController::Start() { StartCoroutine(RecordAfterDelay()); }

Routine ResolutionController::RecordAfterDelay() {
    co_await WaitForSeconds(1.5f);
    recordedWidth = Screen::width();
    recordedHeight = Screen::height();
    ShowResolution(recordedWidth, recordedHeight, resolutionFactor);
    ShowQuality();
}

void ResolutionController::ChangeResution() {
    // Whole percents, so that repeated steps of 0.05 do not drift (0.7 stays 0.7, not 0.6999).
    factorPercent -= 5;
    // The step after 35 would be 30, so it wraps to 100 and the cycle starts over.
    if (factorPercent < 35) factorPercent = 100;
    resolutionFactor = static_cast<float>(factorPercent) / 100.0f;
    // Multiply before dividing: 1920 * 95 / 100 is 1824, while 95 / 100 alone is 0 in integers.
    const int width = recordedWidth * factorPercent / 100;
    const int height = recordedHeight * factorPercent / 100;
    Screen::SetResolution(width, height, Screen::fullScreen());
    ShowResolution(width, height, resolutionFactor);
}

void ResolutionController::IncreaseQuality() {
    QualitySettings::IncreaseLevel(true);
    ShowQuality();
}

void ResolutionController::DecreaseQuality() {
    QualitySettings::DecreaseLevel(true);
    ShowQuality();
}

void ResolutionController::ShowResolution(int width, int height, float shownFactor) {
    if (Text* t = txtResolution.get())
        t->SetText(std::to_string(width) + " x " + std::to_string(height) + " _Fac: " + ShortestFloat(shownFactor));
}

// Reads the level back from the engine instead of counting steps, so the label shows the level
// actually in force.
void ResolutionController::ShowQuality() {
    if (Text* t = txtQuality.get())
        t->SetText("Quality level => " + std::to_string(QualitySettings::GetQualityLevel()));
}
