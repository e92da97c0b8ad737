/*
 * Turns a frame's time step into mixed stereo samples and pushes them to SDL's queue, with no
 * audio callback involved. The constructor may stop early and leave device_ at 0; Update then
 * still advances and mixes the voices but queues nothing. Mixing uses the rate the device really
 * opened with, which the constructor settles before the first Update.
 */
#include "backends/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "backends/AudioMixdown.h"
#include "engine/object/Debug.h"

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogWarning(std::string("[Audio] No audio: ") + SDL_GetError());
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request. SDL converts format and channel count
    // itself, so the mix can stay two-channel float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Debug::LogWarning(std::string("[Audio] No audio device: ") + SDL_GetError());
        return;
    }
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioBackend::queuedSeconds() const {
    if (!device_) return 0.0;
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * 2.0 * rate_);
}

void SdlAudioBackend::Update(float dt) {
    std::vector<AudioVoice> voices;
    AudioMixdown::Advance(dt, AudioMixdown::ListenerEars(), voices);
    // At 44100 Hz a step of 0.0125 s is 551.25 frames: 551 are mixed now and 0.25 is carried, so
    // rounding does not add up to drift. A negative step counts as zero.
    const double exact = std::max(0.0f, dt) * static_cast<double>(rate_) + carry_;
    const int frames = static_cast<int>(exact);
    carry_ = exact - frames;
    mix_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    AudioMixdown::Mix(voices, mix_.data(), frames, rate_);
    for (float& s : mix_) s = std::clamp(s, -1.0f, 1.0f);
    framesMixed_ += static_cast<std::uint64_t>(frames);
    if (!device_ || frames == 0) return;
    if (!prefilled_) {
        // A little silence first, so that a late frame does not starve the device at once.
        std::vector<float> silence(static_cast<size_t>(kPrefillSeconds * rate_) * 2, 0.0f);
        SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
        prefilled_ = true;
    }
    if (queuedSeconds() > kMaxQueuedSeconds) return;
    SDL_QueueAudio(device_, mix_.data(), static_cast<Uint32>(mix_.size() * sizeof(float)));
}
