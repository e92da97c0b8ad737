#pragma once
// A procedural engine note for a vehicle, played through an ordinary AudioSource so that every audio
// backend (and the mixer groups) treat it like any other sound. The clip is synthesised once: firing
// pulses of a `cylinders`-cylinder four-stroke engine at kReferenceRpm, a whole number of firing
// periods long so that it loops without a seam. SetRpm sets the source's pitch to rpm / kReferenceRpm;
// SetThrottle raises the volume from `idleVolume` to `fullVolume`.
//
//     auto* sound = car->AddComponent<EngineSound>();   // adds (or takes) the AudioSource and plays it
//     sound->SetRpm(vehicle->rpm());                     // each frame
//
// Depends on the engine only, so a vehicle can carry it wherever the audio comes out.
#include <memory>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

class AudioClip;
class AudioSource;

class EngineSound : public Behaviour {
public:
    static constexpr float kReferenceRpm = 1000.0f;
    static constexpr int kSampleRate = 44100;
    static constexpr int kPeriodsPerClip = 32;

    float idleVolume = 0.35f;
    float fullVolume = 0.9f;
    float minPitch = 0.2f;
    float maxPitch = 8.0f;

    float rpm() const { return rpm_; }
    void SetRpm(float rpm);
    float throttle() const { return throttle_; }
    void SetThrottle(float throttle);  // 0..1
    int cylinders() const { return cylinders_; }
    // Makes a new clip for this cylinder count (2..16).
    void SetCylinders(int cylinders);

    AudioSource* source() const { return source_.get(); }
    // The pitch that plays the clip at `rpm`.
    float PitchForRpm(float rpm) const;
    // Firing pulses per second at `rpm`.
    static float FiringFrequency(float rpm, int cylinders);
    // The looping clip of an engine at kReferenceRpm.
    static std::shared_ptr<AudioClip> MakeClip(int cylinders);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Apply();

    Ref<AudioSource> source_;
    std::shared_ptr<AudioClip> clip_;
    int cylinders_ = 4;
    float rpm_ = 800.0f;
    float throttle_ = 0.0f;
};
