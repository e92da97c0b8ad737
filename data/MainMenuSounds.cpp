/*
 * Plays the menu's effect clips and sets the mixer's volumes. Awake sends the stored volumes to
 * the mixer, and Start adds the two audio sources that the play methods use. Each source holds one
 * clip at a time, so sounds sharing a source replace each other while sounds on different sources
 * can overlap.
 */
#include "data/MainMenuSounds.h"

#include "data/GameSettings.h"
#include "engine/object/GameObject.h"

using Brimors::GameSettings;

void MainMenuSounds::Awake() {
    if (AudioMixer* m = mixer.get()) {
        // The mixer takes decibels while the settings are linear: a stored 1 becomes 0 dB and 0
        // becomes -80 dB.
        m->SetFloat("effectsVol", GameSettings::GetMixerValueFromVolume(GameSettings::MainVolume()));
        m->SetFloat("musicVol", GameSettings::GetMixerValueFromVolume(GameSettings::MusicVolume()));
    }
}

void MainMenuSounds::Start() {
    // Stays null without a mixer or a matching group; both sources are still created, with a null
    // output.
    AudioMixerGroup* effects = nullptr;
    if (AudioMixer* m = mixer.get()) {
        const auto groups = m->FindMatchingGroups("SoundEffects");
        if (!groups.empty()) effects = groups.front();
    }
    sourceA = AddSource(effects);
    sourceB = AddSource(effects);
}

AudioSource* MainMenuSounds::AddSource(AudioMixerGroup* output) {
    AudioSource* source = gameObject()->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetOutputAudioMixerGroup(output);
    return source;
}

void MainMenuSounds::Play(AudioSource* source, AudioClip* clip) {
    if (!source) return;  // before Start
    // A null clip is assigned too, so that an unset sound does not leave the previous clip on the
    // source.
    source->SetClip(clip);
    if (clip) source->Play();
}

void MainMenuSounds::PlayMenuInSound() { Play(sourceA.get(), clpMenuIn.get()); }
void MainMenuSounds::PlayDiscardChanges() { Play(sourceA.get(), clpDiscardChanges.get()); }
void MainMenuSounds::PlayUpgradeSound() { Play(sourceA.get(), clpPerformanceUpgrade.get()); }
void MainMenuSounds::PlayWheelSaveSounds() { Play(sourceB.get(), clpWheelSave.get()); }
void MainMenuSounds::PlayCharacterSaveSound() { Play(sourceB.get(), clpCharacterSave.get()); }
void MainMenuSounds::PlayCarBuySuccess() { Play(sourceB.get(), clpCarBuySucess.get()); }
void MainMenuSounds::PlayCarBuyFail() { Play(sourceB.get(), clpCarBuyFail.get()); }
