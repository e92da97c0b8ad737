/*
 * Synthesises a short engine loop once and then shapes it live through an AudioSource's pitch and
 * volume. The setters store their value and call Apply, which does nothing until Awake has found
 * or added the source; values set earlier take effect then.
 */
#include "backends/EngineSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// A fixed little generator: the clip sounds the same in every run and leaves the game's Random alone.
struct Lcg {
    std::uint32_t state;
    float Next() {  // -1..1
        // The top 24 bits fit a float exactly: 0..16777215 divided by 8388608, less 1, gives -1 up
        // to just below 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

}  // namespace

float EngineSound::FiringFrequency(float rpm, int cylinders) {
    // A four-stroke cylinder fires every second turn, hence the half: 1000 rpm with 4 cylinders is
    // 33.3 Hz.
    return rpm / 60.0f * static_cast<float>(cylinders) * 0.5f;
}

std::shared_ptr<AudioClip> EngineSound::MakeClip(int cylinders) {
    cylinders = std::clamp(cylinders, 2, 16);
    // Rounded to whole samples so that the periods repeat exactly. For 4 cylinders: 44100 / 33.3 =
    // 1323 samples, 42336 frames in all.
    const int period =
        std::max(8, static_cast<int>(std::lround(kSampleRate / FiringFrequency(kReferenceRpm, cylinders))));
    const int frames = period * kPeriodsPerClip;
    std::vector<float> raw(static_cast<size_t>(frames));
    Lcg rng{0x5eed1234u};
    for (int p = 0; p < kPeriodsPerClip; ++p) {
        // Each firing a little different, as real combustion is.
        const float strength = 1.0f + 0.12f * rng.Next();
        const float ring = 3.0f + 0.3f * rng.Next();
        for (int i = 0; i < period; ++i) {
            const float phase = static_cast<float>(i) / static_cast<float>(period);
            // The thump fades to about e^-7 by the period's end and the body runs whole cycles, so
            // neighbouring firings join smoothly.
            const float thump = std::exp(-phase * 7.0f) * std::sin(kTwoPi * ring * phase) * strength;
            const float body = 0.35f * std::sin(kTwoPi * phase) + 0.15f * std::sin(kTwoPi * 2.0f * phase);
            raw[static_cast<size_t>(p * period + i)] = thump + body + 0.04f * rng.Next();
        }
    }
    // A gentle low-pass, run round the loop twice so that the loop point has settled state.
    std::vector<float> out(raw.size());
    float y = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < raw.size(); ++i) {
            y += 0.35f * (raw[i] - y);
            out[i] = y;
        }
    // The tiny start value avoids a division by zero.
    float peak = 1e-6f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    for (float& s : out) s *= 0.8f / peak;
    std::shared_ptr<AudioClip> clip = AudioClip::Create("EngineSound", frames, 1, kSampleRate);
    if (clip) {
        clip->SetData(out, 0);
        clip->SetName("EngineSound-" + std::to_string(cylinders));
    }
    return clip;
}

// 800 rpm gives 0.8; 100 rpm gives 0.1, raised to minPitch. minPitch must not exceed maxPitch, as
// std::clamp requires.
float EngineSound::PitchForRpm(float rpm) const { return std::clamp(rpm / kReferenceRpm, minPitch, maxPitch); }

void EngineSound::SetRpm(float rpm) {
    rpm_ = std::max(0.0f, rpm);
    Apply();
}

void EngineSound::SetThrottle(float throttle) {
    throttle_ = std::clamp(throttle, 0.0f, 1.0f);
    Apply();
}

void EngineSound::SetCylinders(int cylinders) {
    cylinders = std::clamp(cylinders, 2, 16);
    if (cylinders == cylinders_ && clip_) return;
    cylinders_ = cylinders;
    clip_ = MakeClip(cylinders_);
    if (AudioSource* s = source_.get()) {
        // Read before the clip is swapped, so that a silent source stays silent.
        const bool playing = s->isPlaying();
        s->SetClip(clip_);
        if (playing) s->Play();
    }
}

void EngineSound::Awake() {
    AudioSource* s = gameObject()->GetComponent<AudioSource>();
    if (!s) s = gameObject()->AddComponent<AudioSource>();
    source_ = Ref<AudioSource>(s);
    if (!clip_) clip_ = MakeClip(cylinders_);
    s->SetClip(clip_);
    s->SetLoop(true);
    s->SetPlayOnAwake(true);
    Apply();
}

void EngineSound::OnEnable() {
    if (AudioSource* s = source_.get(); s && !s->isPlaying()) s->Play();
}

// Reapplied each frame so that changes to the public volume and pitch limits are heard.
void EngineSound::Update() { Apply(); }

void EngineSound::Apply() {
    AudioSource* s = source_.get();
    if (!s) return;
    s->SetPitch(PitchForRpm(rpm_));
    // With the default volumes, half throttle gives 0.35 + 0.55 * 0.5 = 0.625.
    s->SetVolume(idleVolume + (fullVolume - idleVolume) * throttle_);
}
