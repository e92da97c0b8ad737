/*
 * Keeps the single active audio backend and connects it to the engine: a Render stage hook updates
 * it each frame, and two loaders let Resources produce clips and mixers. Install does nothing
 * before the engine is initialised or when already installed; its shutdown hook clears the flag so
 * a later session can install again.
 */
#include "engine/audio/AudioBackend.h"

#include <typeindex>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"

namespace {

std::unique_ptr<AudioBackend>& Slot() {
    static std::unique_ptr<AudioBackend> active;
    return active;
}

bool& Installed() {
    static bool installed = false;
    return installed;
}

std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<Object> LoadClip(const std::string& path) {
    auto file = Resources::FindFile(path, {".wav"});
    if (!file) return nullptr;
    auto bytes = Resources::ReadFile(*file);
    if (!bytes) return nullptr;
    return AudioClip::LoadWAV(*bytes, Stem(path));
}

std::unique_ptr<Object> LoadMixer(const std::string& path) {
    auto file = Resources::FindFile(path, {".mixer.json", ".json"});
    if (!file) return nullptr;
    auto text = Resources::ReadFile(*file);
    if (!text) return nullptr;
    auto mixer = AudioMixer::FromJson(*text, Stem(path));
    // Register receives a plain pointer; ownership leaves through the return value.
    if (mixer) AudioMixer::Register(mixer.get());
    return mixer;
}

}  // namespace

AudioBackend& AudioBackend::Active() {
    auto& s = Slot();
    // Created on demand, so the call after SetActive(nullptr) makes a new null backend.
    if (!s) s = std::make_unique<NullAudioBackend>();
    return *s;
}

// Destroys the previous backend, so references from Active() must not be kept across this call.
// The frame hook asks Active() each time and picks up the replacement.
void AudioBackend::SetActive(std::unique_ptr<AudioBackend> backend) { Slot() = std::move(backend); }

void AudioBackend::Install() {
    if (!Engine::IsInitialized() || Installed()) return;
    Installed() = true;
    Resources::RegisterLoader(typeid(AudioClip), LoadClip);
    Resources::RegisterLoader(typeid(AudioMixer), LoadMixer);
    // After the render hooks of the same stage.
    Engine::AddStageHook(
        FrameStage::Render, [] { AudioBackend::Active().Update(Time::unscaledDeltaTime()); }, 100);
    Engine::AddShutdownHook([] {
        AudioListener::ResetToDefaults();
        AudioMixer::ReleaseAll();
        Installed() = false;
    });
}
