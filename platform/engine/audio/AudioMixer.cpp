/*
 * Keeps a shared list of mixers for lookup by name, and builds each mixer's group tree and
 * parameter table, either call by call or from JSON. The list refers to mixers through Ref, while
 * those made with Create are also owned here. A mixer stores its groups flat, in the order added,
 * and links them only by parent pointers, so a tree walk searches the whole vector for children.
 * Setting a parameter stores a number that a bound group reads back whenever its volume is asked
 * for.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/object/Debug.h"
#include "engine/object/Ref.h"

namespace {

// Only `owned` keeps mixers alive. `listed` also covers mixers owned elsewhere, so its entries are
// tested before use.
struct Registry {
    std::vector<std::unique_ptr<AudioMixer>> owned;
    std::vector<Ref<AudioMixer>> listed;
};

Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

AudioMixer::AudioMixer(const std::string& name) : Object(name) {
    // masterGroup() returns the front of groups_, so this group must be added first and stay
    // first.
    groups_.push_back(std::make_unique<AudioMixerGroup>(this, "Master", nullptr));
}

AudioMixer::~AudioMixer() = default;

AudioMixer* AudioMixer::Create(const std::string& name) {
    auto& r = R();
    // A mixer made earlier under this name is destroyed with its groups, so raw pointers to them
    // must not be used after this. One listed through Register by another owner stays, but the new
    // mixer is found before it.
    r.owned.erase(std::remove_if(r.owned.begin(), r.owned.end(), [&](auto& m) { return m->name() == name; }),
                  r.owned.end());
    r.owned.push_back(std::make_unique<AudioMixer>(name));
    AudioMixer* m = r.owned.back().get();
    Register(m);
    return m;
}

void AudioMixer::Register(AudioMixer* mixer) {
    auto& l = R().listed;
    // Entries whose mixer is gone are dropped on each call, so passing null just tidies the list.
    l.erase(std::remove_if(l.begin(), l.end(), [](const Ref<AudioMixer>& m) { return !m; }), l.end());
    if (mixer) l.insert(l.begin(), Ref<AudioMixer>(mixer));  // the newest of a name wins
}

AudioMixer* AudioMixer::Find(const std::string& name) {
    for (auto& m : R().listed)
        if (m && m->name() == name) return m.get();
    return Resources::Load<AudioMixer>(name);
}

void AudioMixer::ReleaseAll() {
    // The list goes first, so no entry is left referring to a mixer that is being freed.
    R().listed.clear();
    R().owned.clear();
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
    groups_.push_back(std::make_unique<AudioMixerGroup>(this, name, parent ? parent : masterGroup()));
    return groups_.back().get();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
    std::vector<AudioMixerGroup*> out;
    // Tree order: depth first from the master group, children in the order added.
    std::vector<AudioMixerGroup*> stack{masterGroup()};
    while (!stack.empty()) {
        AudioMixerGroup* g = stack.back();
        stack.pop_back();
        if (g->path().find(subPath) != std::string::npos) out.push_back(g);
        // Pushed in reverse so that the child added first is popped first. With A and then B under
        // Master, B is pushed before A, and A's whole subtree is visited before B.
        for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
            if ((*it)->parent() == g) stack.push_back(it->get());
    }
    return out;
}

void AudioMixer::ExposeParameter(const std::string& name, float defaultValue, AudioMixerGroup* volumeOf) {
    Param& p = params_[name];
    p.defaultValue = p.value = defaultValue;
    p.volume = volumeOf != nullptr;
    if (volumeOf) volumeOf->SetVolumeParameter(name);
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    // On a volume parameter 30 is stored as 20, while any other parameter keeps 30.
    it->second.value = it->second.volume ? std::clamp(value, -80.0f, 20.0f) : value;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    value = it->second.value;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    it->second.value = it->second.defaultValue;
    return true;
}

std::unique_ptr<AudioMixer> AudioMixer::FromJson(const std::string& text, const std::string& fallbackName) {
    try {
        const auto j = nlohmann::json::parse(text);
        auto mixer = std::make_unique<AudioMixer>(j.value("name", fallbackName));
        std::map<std::string, AudioMixerGroup*> byName{{"Master", mixer->masterGroup()}};
        std::vector<std::pair<AudioMixerGroup*, std::string>> volumeParams;
        if (j.contains("groups"))
            for (const auto& g : j.at("groups")) {
                const std::string parent = g.value("parent", "Master");
                auto it = byName.find(parent);
                if (it == byName.end()) {
                    Debug::LogError("[AudioMixer] " + mixer->name() + ": group parent \"" + parent +
                                    "\" comes before its definition.");
                    return nullptr;
                }
                AudioMixerGroup* made = mixer->AddGroup(g.at("name").get<std::string>(), it->second);
                made->SetVolumeDecibels(g.value("volume", 0.0f));
                // When a group name repeats, emplace keeps the first one, and later children
                // naming that parent attach to it.
                byName.emplace(made->name(), made);
                if (g.contains("volumeParameter"))
                    volumeParams.emplace_back(made, g.at("volumeParameter").get<std::string>());
            }
        if (j.contains("parameters"))
            for (auto it = j.at("parameters").begin(); it != j.at("parameters").end(); ++it)
                mixer->ExposeParameter(it.key(), it.value().get<float>());
        // Bound only once the parameters are read, so that the file's default survives: one listed
        // at -10 is exposed again at -10, now as a volume. One that is not listed leaves def at 0
        // and is created here.
        for (auto& [group, param] : volumeParams) {
            float def = 0.0f;
            mixer->GetFloat(param, def);
            mixer->ExposeParameter(param, def, group);
        }
        return mixer;
    } catch (const std::exception& e) {
        Debug::LogError("[AudioMixer] " + fallbackName + ": malformed mixer description: " + e.what());
        return nullptr;
    }
}
