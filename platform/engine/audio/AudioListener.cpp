/*
 * Keeps the volume and pause flag in file-level variables, so all listeners share one setting that
 * does not depend on any instance.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

namespace {
float g_volume = 1.0f;
bool g_pause = false;
}  // namespace

float AudioListener::volume() { return g_volume; }
void AudioListener::SetVolume(float volume) { g_volume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::pause() { return g_pause; }
void AudioListener::SetPause(bool paused) { g_pause = paused; }
void AudioListener::ResetToDefaults() {
    g_volume = 1.0f;
    g_pause = false;
}
