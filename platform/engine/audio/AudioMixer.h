#pragma once
// A mixer: a tree of groups under "Master" and named exposed parameters in decibels. Mixers are listed by
// name: made with Create (kept until Shutdown), loaded from content/Resources as JSON by
// Resources::Load<AudioMixer>(path) (the file <path>.mixer.json or <path>.json), and found with Find.
//
// JSON form: {"name": "MainMixer",
//             "groups": [{"name": "SoundEffects", "parent": "Master", "volumeParameter": "effectsVol"}],
//             "parameters": {"effectsVol": 0, "musicVol": 0}}
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/object/Object.h"

class AudioMixer : public Object {
public:
    explicit AudioMixer(const std::string& name);
    ~AudioMixer() override;

    // A new mixer owned by the mixer list until Shutdown; replaces a listed mixer of the same name.
    static AudioMixer* Create(const std::string& name);
    // The first listed mixer of that name, then one in Resources under that path; nullptr when none.
    static AudioMixer* Find(const std::string& name);
    // Lists a mixer someone else owns (Resources does this for loaded mixers).
    static void Register(AudioMixer* mixer);
    // Frees the mixers made with Create and forgets the list (Shutdown does this).
    static void ReleaseAll();
    // Builds a mixer from its JSON text; errors are logged and give nullptr.
    static std::unique_ptr<AudioMixer> FromJson(const std::string& text, const std::string& fallbackName);

    AudioMixerGroup* masterGroup() const { return groups_.front().get(); }
    // A group under `parent` (the master group when null). Names need not be unique.
    AudioMixerGroup* AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
    // Groups whose path contains subPath, in tree order ("SoundEffects" finds "Master/SoundEffects").
    std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

    // Makes a parameter settable by name, optionally driving a group's volume.
    void ExposeParameter(const std::string& name, float defaultValue = 0.0f, AudioMixerGroup* volumeOf = nullptr);
    bool HasParameter(const std::string& name) const { return params_.count(name) != 0; }
    // False (and no change) for a name that is not exposed. Volume parameters are clamped to -80..20 dB.
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;
    // Back to the parameter's default.
    bool ClearFloat(const std::string& name);

private:
    struct Param {
        float value = 0.0f;
        float defaultValue = 0.0f;
        bool volume = false;
    };
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, Param> params_;
};
