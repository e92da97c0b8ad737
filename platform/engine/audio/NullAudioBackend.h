#pragma once
// The headless backend: moves every enabled, playing source on by the frame's time and plays nothing.
#include "engine/audio/AudioBackend.h"

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    void Update(float unscaledDeltaTime) override;
};
