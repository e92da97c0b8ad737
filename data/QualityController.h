#pragma once
// Turns the stored quality into engine quality, shadows and screen resolution. One per scene that needs
// it; it applies the stored quality whenever a scene other than the boot scene has loaded, and on the
// first start of an installation picks the quality from the device's memory.
#include <optional>

#include "core/Singleton.h"
#include "data/GameSettings.h"
#include "data/QualityPreset.h"

class QualityController : public Orvan::Common::Instancer<QualityController> {
public:
    // The screen size when the game first started in this run (-1 until captured). Kept for the whole
    // run: every scene scales from the native size, never from a size an earlier scene set.
    static int OriginalResWidth();
    static int OriginalResHigh();

    std::optional<QualityPreset> qualityPreset;  // the last applied preset

    // Engine quality level, shadows (hard when enabled) and resolution: native in the garage (build
    // index 1), the preset's share of it elsewhere, always full screen.
    void SetQualitySettings(Brimors::GameQuality gameQuality);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static void CaptureOriginalResolution();
    // Once per installation ("QualityInit"): the quality from the device's memory.
    static void ChooseFirstStartQuality();
    int sceneLoadedListener = 0;
};
