#pragma once
// Sound data held as interleaved float samples in -1..1. `samples` counts frames (one sample per
// channel each), as engines do.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/object/Object.h"

class AudioClip : public Object {
public:
    AudioClip() = default;

    // A silent clip of lengthSamples frames. Bad sizes (channels or frequency below 1, negative length)
    // log an error and give nullptr.
    static std::unique_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels, int frequency);
    // Decodes a RIFF/WAVE file: PCM 8, 16, 24 or 32 bit, or 32-bit float. Anything else, or a truncated
    // file, logs an error naming `name` and gives nullptr.
    static std::unique_ptr<AudioClip> LoadWAV(std::span<const std::uint8_t> bytes, const std::string& name = "");
    static std::unique_ptr<AudioClip> LoadWAV(const std::string& bytes, const std::string& name = "");

    int samples() const { return channels_ > 0 ? static_cast<int>(data_.size()) / channels_ : 0; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Seconds.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency_) : 0.0f;
    }

    // Copies interleaved samples starting at frame offsetSamples (wrapping round the clip's end) into `out`;
    // false when the clip is empty.
    bool GetData(std::span<float> out, int offsetSamples) const;
    // Writes interleaved samples from frame offsetSamples on (wrapping); false when the clip is empty.
    bool SetData(std::span<const float> in, int offsetSamples);
    const std::vector<float>& data() const { return data_; }

private:
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<float> data_;
};
