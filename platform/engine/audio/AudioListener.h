#pragma once
// The ears of the scene (on the camera). volume scales everything heard; pause stops every source that
// does not ignore it from advancing.
#include "engine/object/Behaviour.h"

class AudioListener : public Behaviour {
public:
    static float volume();
    static void SetVolume(float volume);  // clamped to 0..1
    static bool pause();
    static void SetPause(bool paused);

    static void ResetToDefaults();
};
