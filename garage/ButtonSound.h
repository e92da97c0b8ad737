#pragma once
// Put next to a button: plays clpPress on every press, through the mixer group "SoundEffects".
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class AudioClip;
class AudioMixer;
class AudioSource;

namespace Brimors::Sounds {

class ButtonSound : public Behaviour {
public:
    Ref<AudioClip> clpPress;  // optional
    Ref<AudioMixer> mixer;

    void Start() override;
    AudioSource* audioSource() const { return source_.get(); }

private:
    void Play();
    Ref<AudioSource> source_;
};

}  // namespace Brimors::Sounds
