#pragma once
// Scene-wide references other components reach through the scene's instance.
#include "core/Singleton.h"
#include "engine/audio/AudioMixer.h"
#include "engine/object/Ref.h"

class GlobalRefs : public Orvan::Common::Instancer<GlobalRefs> {
public:
    Ref<AudioMixer> MainAudioMixer;

    void MuteGameSounds(bool isMuted);
};
