#pragma once
// A developer probe for resolution and quality: shows the screen size, the resolution factor and the
// engine quality level, and steps them from buttons.
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class Text;

class ResolutionController : public MonoBehaviour {
public:
    Ref<Text> txtResolution;
    Ref<Text> txtQuality;

    // Lowers the factor by 0.05 and scales the recorded size by it; below 0.35 it starts again at 1.
    void ChangeResution();
    void IncreaseQuality();
    void DecreaseQuality();

    float factor() const { return resolutionFactor; }

    void Start() override;

private:
    Routine RecordAfterDelay();
    void ShowResolution(int width, int height, float shownFactor);
    void ShowQuality();

    int recordedWidth = 0;
    int recordedHeight = 0;
    int factorPercent = 100;
    float resolutionFactor = 1.0f;
};
