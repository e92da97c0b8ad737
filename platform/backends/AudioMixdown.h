#pragma once
// The mixing core of the desktop audio, free of any device so it can be tested sample by sample.
//
// Each frame Advance moves every enabled, playing AudioSource on by the frame's time (as the headless
// backend does) and lists what sounded during that time as voices: the source's clip from where it
// was, and each one-shot from where it was. Mix then adds the voices into a stereo buffer, resampling
// each clip by its pitch (linear interpolation), wrapping looped clips and ending the others at their
// last sample. Gains: the source's effective volume (its volume, the mixer groups' dB volumes with
// their exposed parameters, the listener's volume, mute), times the one-shot's scale; a 3D source
// (spatial blend) fades with distance from the listener (min distance / distance, no further fade past
// the max distance) and pans by its side of the listener.
#include <vector>

#include "engine/math/Vector3.h"

class AudioClip;

struct AudioVoice {
    const AudioClip* clip = nullptr;
    double startSeconds = 0.0;  // position in the clip where the span starts
    float rate = 1.0f;          // clip seconds per second (the pitch)
    bool loop = false;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

struct AudioEars {
    Vector3 position;
    Vector3 right{1.0f, 0.0f, 0.0f};
};

class AudioMixdown {
public:
    // The main camera's place (the scene's ears), or the origin.
    static AudioEars ListenerEars();
    static void Advance(float unscaledDeltaTime, const AudioEars& ears, std::vector<AudioVoice>& voices);
    // Adds `frames` stereo frames (interleaved left, right) into `out`.
    static void Mix(const std::vector<AudioVoice>& voices, float* out, int frames, int sampleRate);
};
