#pragma once
// The desktop's sound: every frame moves the playing AudioSources on (AudioMixdown) and queues the
// frame's worth of their mixed samples on an SDL audio device (48 kHz float stereo unless the device
// wants otherwise). The queue is kept short: when frames come faster than real time (a bounded run)
// the extra audio is dropped rather than piling up latency.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr double kMaxQueuedSeconds = 0.15;
    static constexpr double kPrefillSeconds = 0.05;

    // Opens the default output device; without one the backend still moves the sources on (ok() false).
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* name() const override { return "sdl"; }
    void Update(float unscaledDeltaTime) override;

    bool ok() const { return device_ != 0; }
    int sampleRate() const { return rate_; }
    // The last frame's mix (interleaved stereo) and the frames mixed in all.
    const std::vector<float>& lastMix() const { return mix_; }
    std::uint64_t framesMixed() const { return framesMixed_; }
    double queuedSeconds() const;

private:
    std::uint32_t device_ = 0;
    int rate_ = 48000;
    bool subsystem_ = false;
    double carry_ = 0.0;  // fractions of a sample frame left over between frames
    bool prefilled_ = false;
    std::vector<float> mix_;
    std::uint64_t framesMixed_ = 0;
};
