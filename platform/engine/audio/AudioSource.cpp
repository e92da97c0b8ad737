/*
 * Holds the playback state of each source and moves it on by elapsed time, without producing sound
 * itself. A backend walks allSources and calls Advance, which ages the one-shots first and then
 * the main clip. Play, Pause and Stop only set flags and times that Advance acts on later.
 * One-shots keep their own times, so they run on while the main clip is paused.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"

namespace {
// Built on first use, so a source constructed during static initialisation finds it ready. The
// constructor and destructor keep these bare pointers in step with the living sources.
std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> all;
    return all;
}
}  // namespace

AudioSource::AudioSource() { Registry().push_back(this); }

AudioSource::~AudioSource() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<AudioSource*>& AudioSource::allSources() { return Registry(); }

void AudioSource::SetClip(AudioClip* clip) {
    if (clip == clip_.get()) return;
    Stop();
    clip_ = clip;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip.get() == clip_.get()) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }
void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = std::clamp(b, 0.0f, 1.0f); }

bool AudioSource::isPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = clip_.get();
    const float len = c ? c->length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, len);
}

int AudioSource::timeSamples() const {
    const AudioClip* c = clip_.get();
    return c ? static_cast<int>(time_ * static_cast<float>(c->frequency())) : 0;
}

void AudioSource::Play() {
    if (!clip_.get()) return;
    // A paused source still has playing_ set, so Play rewinds it too, while UnPause resumes in
    // place.
    if (playing_) time_ = 0.0f;  // playing again starts over
    playing_ = true;
    paused_ = false;
    delay_ = 0.0f;
}

void AudioSource::PlayDelayed(float delaySeconds) {
    if (!clip_.get()) return;
    time_ = 0.0f;
    playing_ = true;
    paused_ = false;
    delay_ = std::max(0.0f, delaySeconds);
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    delay_ = 0.0f;
    time_ = 0.0f;
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip || clip->length() <= 0.0f) return;
    oneShots_.push_back({Ref<AudioClip>(clip), volumeScale, 0.0f});
}

void AudioSource::Advance(float seconds) {
    if (seconds <= 0.0f) return;
    // The sign of the pitch is dropped: -1 moves time forward like 1, and 0 holds it still.
    const float step = seconds * std::fabs(pitch_);
    for (auto& s : oneShots_) s.time += step;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const OneShot& s) { return !s.clip || s.time >= s.clip->length(); }),
                    oneShots_.end());
    if (!playing_ || paused_) return;
    float left = seconds;
    // The delay runs in real time, whatever the pitch, and the rest of the step goes to the clip:
    // a delay of 0.25 in a step of 1 leaves 0.75.
    if (delay_ > 0.0f) {
        const float wait = std::min(delay_, left);
        delay_ -= wait;
        left -= wait;
        if (left <= 0.0f) return;
    }
    const AudioClip* c = clip_.get();
    const float len = c ? c->length() : 0.0f;
    if (len <= 0.0f) {
        Stop();
        return;
    }
    time_ += left * std::fabs(pitch_);
    if (time_ >= len) {
        if (loop_) {
            // Keeps the overshoot, even over several loops: 5 seconds into a 2-second clip becomes
            // 1.
            time_ = std::fmod(time_, len);
        } else {
            playing_ = false;
            time_ = 0.0f;
        }
    }
}

float AudioSource::EffectiveVolume() const {
    if (mute_) return 0.0f;
    float v = volume_ * AudioListener::volume();
    if (AudioMixerGroup* g = output_.get()) v *= g->EffectiveGain();
    return v;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_.get()) {
        time_ = 0.0f;
        Play();
    }
}

void AudioSource::OnDisable() { Stop(); }
