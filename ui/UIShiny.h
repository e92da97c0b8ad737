#pragma once
// A band of light sweeping across a graphic. The sweep's location is the effect factor (0..1); Play
// runs it from 0 to 1 every `duration` seconds (with `interval` seconds between sweeps) until Stop.
#include "engine/object/Behaviour.h"
#include "engine/tween/Tween.h"

class UIShiny : public Behaviour {
public:
    float duration = 1.0f;
    float interval = 0.0f;
    bool loop = true;
    float width = 0.25f;

    float effectFactor() const { return effectFactor_; }
    void SetEffectFactor(float value);  // clamped to 0..1

    void Play();
    // Ends the sweep and puts the band back at the start.
    void Stop();
    bool isPlaying() const { return playing_; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    void Sweep();

    float effectFactor_ = 0.0f;
    bool playing_ = false;
    Tween sweep_;
};
