#pragma once
// The garage's sound player: applies the stored volumes to the mixer and plays the menu's effect clips
// on two sources routed to the mixer's "SoundEffects" group.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class MainMenuSounds : public MonoBehaviour {
public:
    Ref<AudioMixer> mixer;
    Ref<AudioClip> clpMenuIn;
    Ref<AudioClip> clpDiscardChanges;
    Ref<AudioClip> clpWheelSave;
    Ref<AudioClip> clpPerformanceUpgrade;
    Ref<AudioClip> clpCharacterSave;
    Ref<AudioClip> clpCarBuySucess;
    Ref<AudioClip> clpCarBuyFail;

    // First source.
    void PlayMenuInSound();
    void PlayDiscardChanges();
    void PlayUpgradeSound();
    // Second source.
    void PlayWheelSaveSounds();
    void PlayCharacterSaveSound();
    void PlayCarBuySuccess();
    void PlayCarBuyFail();

    AudioSource* firstSource() const { return sourceA.get(); }
    AudioSource* secondSource() const { return sourceB.get(); }

    void Awake() override;
    void Start() override;

private:
    AudioSource* AddSource(AudioMixerGroup* output);
    static void Play(AudioSource* source, AudioClip* clip);

    Ref<AudioSource> sourceA;
    Ref<AudioSource> sourceB;
};
