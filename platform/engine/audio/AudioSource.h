#pragma once
// Plays an AudioClip, optionally through a mixer group. Playback position moves with real (unscaled)
// time times pitch, driven by the audio backend each frame (the headless backend only counts time): a
// non-looping clip stops at its end, a looping one wraps. Disabling the source stops it; enabling it with
// playOnAwake plays its clip again. One-shots play alongside the main clip and count for isPlaying.
#include <memory>
#include <vector>

#include "engine/assets/AssetHandle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip* clip() const { return clip_.get(); }
    // Changing the clip stops the source.
    void SetClip(AudioClip* clip);
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float p) { pitch_ = p; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    // 0 = 2D, 1 = fully 3D.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float b);
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = d; }
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = d; }
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }
    AudioMixerGroup* outputAudioMixerGroup() const { return output_.get(); }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { output_ = group; }

    // Playing (or waiting out PlayDelayed, or unpaused with time left), or a one-shot still sounding.
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return time_; }
    void SetTime(float seconds);
    int timeSamples() const;

    // From the start (or from `time` when set while stopped).
    void Play();
    void PlayDelayed(float delaySeconds);
    void Stop();  // also ends one-shots; time goes back to 0
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);

    // Moves playback on by `seconds` of real time (the audio backend calls this once per frame).
    void Advance(float seconds);
    // Volume as heard: volume x group gains x listener volume, 0 when muted.
    float EffectiveVolume() const;

    struct OneShot {
        Ref<AudioClip> clip;
        float volumeScale;
        float time;
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    // Every source that exists, in creation order.
    static const std::vector<AudioSource*>& allSources();

    void OnEnable() override;
    void OnDisable() override;

private:
    AssetHandle<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    bool ignoreListenerPause_ = false;
    Ref<AudioMixerGroup> output_;
    bool playing_ = false;
    bool paused_ = false;
    float delay_ = 0.0f;
    float time_ = 0.0f;
    std::vector<OneShot> oneShots_;
};
