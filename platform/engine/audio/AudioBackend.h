#pragma once
// What makes the sound. The engine calls the active backend once per frame at FrameStage::Render (after
// the frame is drawn) with the frame's real time; the backend advances every playing AudioSource
// (AudioSource::allSources()) and mixes them. Without another backend the headless NullAudioBackend is
// active.
#include <memory>

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual void Update(float unscaledDeltaTime) = 0;

    static AudioBackend& Active();
    // Takes ownership; nullptr returns to the null backend.
    static void SetActive(std::unique_ptr<AudioBackend> backend);

    // Registers the audio stage and the loaders for clips (wav) and mixers (json) with Resources. Safe to
    // call more than once per engine session; call it after every Engine::Init. Shutdown puts the listener
    // back to its defaults and frees the mixers made with AudioMixer::Create.
    static void Install();
};
