/*
 * Turns the playing state of the audio sources into a list of voices, then resamples and sums
 * those voices into a stereo buffer. Advance takes the ears, moves each eligible source on and
 * uses Place to work out its left and right gains; Mix needs only the resulting list. Nothing is
 * kept between calls, and both steps append or add to what they are given, so the caller must
 * start each pass with an empty list and a zeroed buffer.
 */
#include "backends/AudioMixdown.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace {

constexpr float kQuarterPi = 0.78539816f;

// Left and right gains of a source for these ears.
void Place(const AudioSource& s, const AudioEars& ears, float gain, float& left, float& right) {
    left = right = gain;
    const float blend = s.spatialBlend();
    // A fully 2D source keeps the same gain on both sides, wherever it is.
    if (blend <= 0.0f) return;
    const Vector3 to = s.transform()->position() - ears.position;
    const float d = to.magnitude();
    // The floors keep minD above zero and maxD no smaller than minD, so the division below stays
    // valid.
    const float minD = std::max(s.minDistance(), 1e-3f);
    const float maxD = std::max(s.maxDistance(), minD);
    // With minD 1 and maxD 10, a distance of 4 gives 0.25, and 50 is held at 10 and gives 0.1.
    const float att = d <= minD ? 1.0f : minD / std::min(d, maxD);
    // Blend mixes the flat and the distance gain: att 0.25 at blend 0.5 gives 0.625 of the gain.
    const float g = gain * (1.0f + (att - 1.0f) * blend);
    // A source almost on top of the listener has no usable direction; it stays centred, which also
    // avoids dividing by zero.
    const float pan = d > 1e-3f ? std::clamp(Vector3::Dot(to / d, ears.right), -1.0f, 1.0f) * blend : 0.0f;
    // Constant power, unity in the middle.
    const float a = (pan + 1.0f) * kQuarterPi;
    // Pan 0 gives 1 on both sides; pan 1 gives 0 on the left and about 1.41 on the right.
    left = g * std::cos(a) * 1.41421356f;
    right = g * std::sin(a) * 1.41421356f;
}

}  // namespace

AudioEars AudioMixdown::ListenerEars() {
    AudioEars ears;
    if (Camera* cam = Camera::main()) {
        ears.position = cam->transform()->position();
        ears.right = cam->transform()->right();
    }
    return ears;
}

void AudioMixdown::Advance(float dt, const AudioEars& ears, std::vector<AudioVoice>& voices) {
    const bool paused = AudioListener::pause();
    // Copy: nothing here destroys sources, but a backend must not trip over one that goes away.
    const std::vector<AudioSource*> sources = AudioSource::allSources();
    for (AudioSource* s : sources) {
        // The list is a copy, so a pointer in it may be stale; IsAlive must come before any call
        // on it.
        if (!Object::IsAlive(s) || !s->isActiveAndEnabled()) continue;
        if (paused && !s->ignoreListenerPause()) continue;
        // Position and one-shots are recorded before s->Advance moves them, because the voices
        // must begin where this span began.
        const float t0 = s->time();
        const AudioClip* clip = s->clip();
        const bool loop = s->loop();
        const float pitch = std::fabs(s->pitch());
        struct Shot {
            const AudioClip* clip;
            float scale;
            float time;
        };
        std::vector<Shot> shots;
        for (const auto& o : s->oneShots())
            if (o.clip.get()) shots.push_back({o.clip.get(), o.volumeScale, o.time});
        s->Advance(dt);
        // The clip sounded this frame exactly when its position moved (a paused, delayed or stopped
        // source keeps its place; one that ran out went back to 0).
        const bool sounded = clip && s->time() != t0;
        if (!sounded && shots.empty()) continue;
        float left = 1.0f, right = 1.0f;
        Place(*s, ears, s->EffectiveVolume(), left, right);
        if (sounded) voices.push_back({clip, t0, pitch, loop, left, right});
        for (const Shot& shot : shots)
            voices.push_back({shot.clip, shot.time, pitch, false, left * shot.scale, right * shot.scale});
    }
}

void AudioMixdown::Mix(const std::vector<AudioVoice>& voices, float* out, int frames, int sampleRate) {
    if (frames <= 0 || sampleRate <= 0) return;
    for (const AudioVoice& v : voices) {
        if (!v.clip || v.rate <= 0.0f || (v.gainLeft == 0.0f && v.gainRight == 0.0f)) continue;
        const std::vector<float>& data = v.clip->data();
        const int ch = v.clip->channels();
        const long n = v.clip->samples();
        if (n <= 0 || ch <= 0) continue;
        const double freq = v.clip->frequency();
        double pos = v.startSeconds * freq;
        // Clip frames per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz output steps by
        // 0.91875.
        const double step = static_cast<double>(v.rate) * freq / sampleRate;
        if (v.loop) pos = std::fmod(pos, static_cast<double>(n));
        auto at = [&](long frame, int c) {
            // Clamping the channel lets a mono clip feed both ears from its only channel.
            return data[static_cast<size_t>(frame) * static_cast<size_t>(ch) +
                        static_cast<size_t>(std::min(c, ch - 1))];
        };
        for (int i = 0; i < frames; ++i) {
            if (pos >= static_cast<double>(n)) {
                if (!v.loop) break;
                pos = std::fmod(pos, static_cast<double>(n));
            }
            const long a = static_cast<long>(pos);
            // The last frame blends towards frame 0 in a loop; otherwise it blends with itself, so
            // nothing past the end is read.
            const long b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
            const float f = static_cast<float>(pos - static_cast<double>(a));
            const float l = at(a, 0) + (at(b, 0) - at(a, 0)) * f;
            const float r = at(a, 1) + (at(b, 1) - at(a, 1)) * f;
            // Voices are summed without a limit, so loud ones together can pass 1.0 here.
            out[2 * i] += l * v.gainLeft;
            out[2 * i + 1] += r * v.gainRight;
            pos += step;
        }
    }
}
