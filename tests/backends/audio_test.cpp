// The desktop mixer sample by sample: mixer groups in dB, looping and one-shot clips, pitch, 3D
// placement, the procedural engine note, and the SDL device (dummy driver).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "backends/AudioMixdown.h"
#include "backends/EngineSound.h"
#include "backends/SdlAudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "support/EngineFixture.h"

namespace {

constexpr int kRate = 48000;
constexpr float kFrame = 1.0f / 60.0f;
// 48000 / 60 is exactly 800, so one kFrame step of the sources and one buffer of this size cover
// the same stretch of time, with no remainder.
constexpr int kFrameSamples = kRate / 60;

// A flat signal leaves only the gains to check: each output sample is the value times them,
// wherever playback stands in the clip.
std::shared_ptr<AudioClip> Constant(float value, int frames, int channels = 1) {
    std::shared_ptr<AudioClip> clip = AudioClip::Create("dc", frames, channels, kRate);
    std::vector<float> data(static_cast<size_t>(frames * channels), value);
    clip->SetData(data, 0);
    return clip;
}

// One second at 600 Hz is 600 whole cycles of 80 samples, so looping the clip makes no jump at the
// seam.
std::shared_ptr<AudioClip> Sine(float hz, int frames) {
    std::shared_ptr<AudioClip> clip = AudioClip::Create("sine", frames, 1, kRate);
    std::vector<float> data(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        data[static_cast<size_t>(i)] = std::sin(6.2831853f * hz * static_cast<float>(i) / kRate);
    clip->SetData(data, 0);
    return clip;
}

class AudioMixTest : public EngineFixture {
protected:
    // One frame of the game: sources move on, the frame's samples come out (left channel).
    std::vector<float> Frame(std::vector<float>* right = nullptr) {
        std::vector<AudioVoice> voices;
        // Advance fills the voice list that Mix reads, so it comes first. It also moves playback
        // on: a call whose result is dropped still uses up 1/60 s.
        AudioMixdown::Advance(kFrame, AudioEars{}, voices);
        std::vector<float> out(static_cast<size_t>(kFrameSamples) * 2, 0.0f);
        AudioMixdown::Mix(voices, out.data(), kFrameSamples, kRate);
        std::vector<float> left(kFrameSamples);
        if (right) right->resize(kFrameSamples);
        for (int i = 0; i < kFrameSamples; ++i) {
            left[static_cast<size_t>(i)] = out[static_cast<size_t>(2 * i)];
            if (right) (*right)[static_cast<size_t>(i)] = out[static_cast<size_t>(2 * i + 1)];
        }
        return left;
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool loop) {
        GameObject* go = GameObject::Create("Source");
        AudioSource* s = go->AddComponent<AudioSource>();
        // The source stays silent until the test calls Play.
        s->SetPlayOnAwake(false);
        s->SetClip(std::move(clip));
        s->SetLoop(loop);
        return s;
    }
};

// Zero crossings upwards in a signal: twice the pitch, twice the crossings.
int Rises(const std::vector<float>& v) {
    int n = 0;
    // Landing exactly on zero counts as risen. The first sample has no predecessor, so a sine that
    // starts at 0 loses one rise; the tolerance of 1 in the pitch test covers that.
    for (size_t i = 1; i < v.size(); ++i) n += (v[i - 1] < 0.0f && v[i] >= 0.0f) ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(AudioMixTest, MixerGroupDecibelsScaleTheSourceAndMuteSilencesIt) {
    AudioMixer* mixer = AudioMixer::Create("MainMixer");
    AudioMixerGroup* effects = mixer->AddGroup("SoundEffects");
    mixer->ExposeParameter("effectsVol", 0.0f, effects);
    AudioSource* s = Source(Constant(0.5f, kRate), true);
    s->SetOutputAudioMixerGroup(effects);
    s->Play();
    EXPECT_NEAR(Frame().back(), 0.5f, 1e-5f);
    // 10^(-6.0206 / 20) is 0.5, so half of the clip's 0.5 is left.
    ASSERT_TRUE(mixer->SetFloat("effectsVol", -6.0206f));
    EXPECT_NEAR(Frame().back(), 0.25f, 1e-4f);
    // As a plain gain, -80 dB would be 0.0001 and leave 0.00005, more than the tolerance allows,
    // so this level has to mean real silence.
    ASSERT_TRUE(mixer->SetFloat("effectsVol", -80.0f));
    EXPECT_NEAR(Frame().back(), 0.0f, 1e-6f);
    // Back to full level, so that the silence checked next can come only from the mute.
    mixer->SetFloat("effectsVol", 0.0f);
    s->SetMute(true);
    EXPECT_EQ(Frame().back(), 0.0f);
}

TEST_F(AudioMixTest, ClipsEndOrLoopAndOneShotsPlayAlongside) {
    // 0.1 s: six frames of 1/60 s, then silence.
    AudioSource* once = Source(Constant(0.25f, kRate / 10), false);
    once->Play();
    for (int f = 0; f < 5; ++f) EXPECT_NEAR(Frame().back(), 0.25f, 1e-6f) << "frame " << f;
    // Playback reaches the clip's end within this sixth frame, so only its first sample is
    // checked.
    const std::vector<float> last = Frame();
    EXPECT_NEAR(last.front(), 0.25f, 1e-6f);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(Frame().front(), 0.0f);

    AudioSource* looped = Source(Constant(0.25f, kRate / 10), true);
    looped->Play();
    // Twelve frames are 0.2 s, two passes of the clip, so the next frame comes from the third.
    for (int f = 0; f < 12; ++f) Frame();
    EXPECT_NEAR(Frame().back(), 0.25f, 1e-6f);
    EXPECT_TRUE(looped->isPlaying());

    // A one-shot at half volume over the loop, gone when it ends.
    looped->PlayOneShot(Constant(0.5f, kRate / 60).get(), 0.5f);
    // 1600 samples last two frames, and the third has the loop alone again. The local pointer
    // keeps the clip alive until then.
    std::shared_ptr<AudioClip> shot = Constant(0.5f, kRate / 30);
    looped->PlayOneShot(shot.get(), 0.5f);
    EXPECT_NEAR(Frame()[10], 0.25f + 0.25f, 1e-5f);
    EXPECT_NEAR(Frame()[10], 0.25f + 0.25f, 1e-5f);
    EXPECT_NEAR(Frame()[10], 0.25f, 1e-5f);
}

TEST_F(AudioMixTest, PitchResamplesAndThreeDSourcesPanAndFade) {
    AudioSource* s = Source(Sine(600.0f, kRate), true);
    s->Play();
    const int base = Rises(Frame());
    s->SetPitch(2.0f);
    // At pitch 2 a cycle takes 40 output samples instead of 80, so 800 samples hold 20 of them
    // rather than 10.
    const int doubled = Rises(Frame());
    EXPECT_NEAR(base, 10, 1);
    EXPECT_NEAR(doubled, 20, 1);

    s->SetPitch(1.0f);
    s->SetClip(Constant(0.5f, kRate));
    s->SetLoop(true);
    s->Play();
    s->SetSpatialBlend(1.0f);
    s->SetMinDistance(1.0f);
    s->transform()->SetPosition(Vector3(4, 0, 0));  // four metres to the right of the ears
    std::vector<float> right;
    const std::vector<float> left = Frame(&right);
    // Four times the min distance leaves a quarter of the level. Hard right adds a factor of
    // sqrt(2), since the pan law gives both channels a gain of 1 in the centre: 0.5 / 4 * 1.414 is
    // about 0.177.
    EXPECT_NEAR(right.back(), 0.5f / 4.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(left.back(), 0.0f, 1e-4f);
    s->transform()->SetPosition(Vector3(0, 0, 0.5f));  // inside the min distance, ahead
    const std::vector<float> near = Frame(&right);
    // Closer than the min distance the gain stays at 1; it does not go on rising to 2 at half a
    // metre.
    EXPECT_NEAR(near.back(), 0.5f, 1e-4f);
    EXPECT_NEAR(right.back(), 0.5f, 1e-4f);
}

TEST_F(AudioMixTest, EngineSoundPitchFollowsRpm) {
    GameObject* car = GameObject::Create("Car");
    EngineSound* engine = car->AddComponent<EngineSound>();
    AudioSource* s = engine->source();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying());
    // Whole firing periods, so the loop has no seam.
    const AudioClip& clip = *s->clip();
    const float period = EngineSound::kSampleRate / EngineSound::FiringFrequency(EngineSound::kReferenceRpm, 4);
    EXPECT_NEAR(clip.samples(), period * EngineSound::kPeriodsPerClip, 1.0f);
    EXPECT_NEAR(clip.data().front(), clip.data().back(), 0.1f);

    // Pitch is rpm over the reference of 1000, so 3000 gives 3. At 50 rpm the ratio would be 0.05,
    // and the lower limit takes over.
    engine->SetRpm(3000.0f);
    EXPECT_FLOAT_EQ(s->pitch(), 3.0f);
    engine->SetRpm(50.0f);
    EXPECT_FLOAT_EQ(s->pitch(), engine->minPitch);
    engine->SetThrottle(1.0f);
    EXPECT_FLOAT_EQ(s->volume(), engine->fullVolume);

    // The note's repetition rate in the mix follows the rpm: the firing period shrinks threefold.
    auto periodAt = [&](float rpm) {
        engine->SetRpm(rpm);
        std::vector<float> v;
        // Six frames give 4800 samples, so even the longest lag, 1999, still compares 2801 pairs.
        for (int f = 0; f < 6; ++f) {
            const std::vector<float> part = Frame();
            v.insert(v.end(), part.begin(), part.end());
        }
        // The shortest lag (10..2000 samples) that repeats the signal nearly as well as the best one.
        std::vector<double> score(2000, 0.0);
        double top = 0.0;
        for (int lag = 10; lag < 2000; ++lag) {
            double sum = 0;
            for (size_t i = 0; i + static_cast<size_t>(lag) < v.size(); ++i)
                sum += v[i] * v[i + static_cast<size_t>(lag)];
            // Dividing by the number of pairs keeps long lags, which have fewer of them,
            // comparable with short ones.
            score[static_cast<size_t>(lag)] = sum / static_cast<double>(v.size() - static_cast<size_t>(lag));
            top = std::max(top, score[static_cast<size_t>(lag)]);
        }
        int best = 0;
        // Lags 10 and 1999 are scored but not tried, because each candidate needs a neighbour on
        // both sides.
        for (int lag = 11; lag < 1999 && best == 0; ++lag) {
            const double c = score[static_cast<size_t>(lag)];
            // Multiples of the period score about as high as the period itself: a signal repeating
            // every 480 samples also matches at 960. Taking the first peak within 80% of the top
            // avoids picking a multiple.
            if (c >= 0.8 * top && c >= score[static_cast<size_t>(lag - 1)] && c >= score[static_cast<size_t>(lag + 1)])
                best = lag;
        }
        return best;
    };
    const int slow = periodAt(1000.0f), fast = periodAt(3000.0f);
    // The period was counted in clip samples; this converts it to samples of the mix.
    EXPECT_NEAR(slow, period * kRate / EngineSound::kSampleRate, 15.0f);
    EXPECT_NEAR(static_cast<float>(slow) / static_cast<float>(fast), 3.0f, 0.1f);
}

TEST_F(AudioMixTest, SdlDeviceQueuesEachFramesSamples) {
    // SDL reads the variable when it opens audio, so it is set before the backend exists.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend backend;
    if (!backend.ok()) GTEST_SKIP() << "no SDL audio";
    AudioSource* s = Source(Constant(0.5f, kRate), true);
    s->Play();
    for (int f = 0; f < 30; ++f) backend.Update(kFrame);
    // The tolerance is one sample frame over all 30 updates together, so fractions must not be
    // lost on each call.
    EXPECT_NEAR(static_cast<double>(backend.framesMixed()), 30.0 * backend.sampleRate() / 60.0, 1.0);
    ASSERT_FALSE(backend.lastMix().empty());
    EXPECT_NEAR(backend.lastMix().back(), 0.5f, 1e-5f);
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);  // the source moved on as it does headless
    EXPECT_LE(backend.queuedSeconds(), SdlAudioBackend::kMaxQueuedSeconds + 0.05);
}
