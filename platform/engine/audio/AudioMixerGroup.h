#pragma once
// A bus of an AudioMixer. Sources routed to it are scaled by its volume and by every parent's volume.
// A group's volume is in decibels; it follows an exposed parameter of the mixer when it is bound to one.
#include <string>

#include "engine/object/Object.h"

class AudioMixer;

class AudioMixerGroup : public Object {
public:
    AudioMixerGroup(AudioMixer* mixer, const std::string& name, AudioMixerGroup* parent);

    AudioMixer* audioMixer() const { return mixer_; }
    AudioMixerGroup* parent() const { return parent_; }
    // "Master/SoundEffects" style path from the mixer's top group.
    std::string path() const;

    // The group's own volume in dB: the bound parameter's value, else its fixed volume (0 by default).
    float volumeDecibels() const;
    void SetVolumeDecibels(float db) { volumeDb_ = db; }
    // The exposed parameter that drives this group's volume (empty for none).
    const std::string& volumeParameter() const { return volumeParameter_; }
    void SetVolumeParameter(const std::string& name) { volumeParameter_ = name; }

    // Linear gain including every parent group (-80 dB and below is silence).
    float EffectiveGain() const;

private:
    AudioMixer* mixer_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0.0f;
    std::string volumeParameter_;
};
