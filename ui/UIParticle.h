#pragma once
// A particle effect drawn over the UI. Headless builds keep only its play state: Play starts a burst
// that ends by itself after `duration` seconds (scaled time), or runs until Stop when it loops.
#include "engine/object/Behaviour.h"

class UIParticle : public Behaviour {
public:
    float duration = 1.0f;
    bool loop = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Times Play was called, for whoever wants to know a burst happened.
    int playCount() const { return playCount_; }
    // Seconds played in the current burst.
    float time() const { return time_; }

    void Update() override;

private:
    bool playing_ = false;
    int playCount_ = 0;
    float time_ = 0.0f;
};
