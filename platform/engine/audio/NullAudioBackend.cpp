#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

void NullAudioBackend::Update(float dt) {
    const bool paused = AudioListener::pause();
    // Copy: nothing here destroys sources, but a backend must not trip over one that goes away.
    const std::vector<AudioSource*> sources = AudioSource::allSources();
    for (AudioSource* s : sources) {
        if (!Object::IsAlive(s) || !s->isActiveAndEnabled()) continue;
        if (paused && !s->ignoreListenerPause()) continue;
        s->Advance(dt);
    }
}
