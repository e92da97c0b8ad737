/*
 * Works out a group's path and gain by walking up its parents, reading bound volumes from the
 * mixer on each call.
 */
#include "engine/audio/AudioMixerGroup.h"

#include <cmath>

#include "engine/audio/AudioMixer.h"

AudioMixerGroup::AudioMixerGroup(AudioMixer* mixer, const std::string& name, AudioMixerGroup* parent)
    : Object(name), mixer_(mixer), parent_(parent) {}

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name() : name(); }

float AudioMixerGroup::volumeDecibels() const {
    float v = 0.0f;
    if (!volumeParameter_.empty() && mixer_ && mixer_->GetFloat(volumeParameter_, v)) return v;
    return volumeDb_;
}

float AudioMixerGroup::EffectiveGain() const {
    float gain = 1.0f;
    for (const AudioMixerGroup* g = this; g; g = g->parent_) {
        const float db = g->volumeDecibels();
        // One silent group silences everything below it. Otherwise the gains multiply: two groups
        // at -20 dB give 0.1 x 0.1 = 0.01.
        if (db <= -80.0f) return 0.0f;
        gain *= std::pow(10.0f, db / 20.0f);
    }
    return gain;
}
