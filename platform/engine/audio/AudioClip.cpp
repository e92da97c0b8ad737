/*
 * Builds clips of interleaved floats, either silent or decoded from WAV bytes, and copies samples
 * in and out of them. Both ways of making a clip check their input first and give nullptr after
 * logging, so a clip they return has at least one channel and a positive rate. It may still hold
 * no samples, in which case GetData and SetData return false. Both treat the buffer as a ring, so
 * a copy that passes the end goes on at the first sample.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/object/Debug.h"

std::unique_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency) {
    if (channels < 1 || frequency < 1 || lengthSamples < 0) {
        Debug::LogError("[AudioClip] Create: bad clip size for \"" + name + "\" (" + std::to_string(lengthSamples) +
                        " samples, " + std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz).");
        return nullptr;
    }
    auto c = std::make_unique<AudioClip>();
    c->SetName(name);
    c->channels_ = channels;
    c->frequency_ = frequency;
    // Both factors are widened before multiplying, so a long clip with many channels does not
    // overflow int. 100 frames of 2 channels give 200 floats.
    c->data_.assign(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
    return c;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    // An empty clip has to be turned away here, because the modulo below would divide by zero.
    if (data_.empty() || offsetSamples < 0) return false;
    const size_t n = data_.size();
    // The offset counts frames, so it is scaled to the first channel of a frame. In a 4-frame
    // stereo clip n is 8, and offset 5 gives 10 % 8 = 2, the start of frame 1.
    size_t at = (static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_)) % n;
    for (float& f : out) {
        f = data_[at];
        at = (at + 1) % n;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetSamples) {
    if (data_.empty() || offsetSamples < 0) return false;
    const size_t n = data_.size();
    size_t at = (static_cast<size_t>(offsetSamples) * static_cast<size_t>(channels_)) % n;
    // Input longer than the clip wraps onto samples written earlier in this same call, and the
    // later values stay.
    for (float f : in) {
        data_[at] = f;
        at = (at + 1) % n;
    }
    return true;
}

std::unique_ptr<AudioClip> AudioClip::LoadWAV(const std::string& bytes, const std::string& name) {
    return LoadWAV(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   name);
}

namespace {
std::uint32_t U32(const std::uint8_t* p) {
    // Built byte by byte, lowest first, so it works at any alignment and host byte order. The top
    // byte is made unsigned before the shift because 128 or more would not fit in an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::unique_ptr<AudioClip> AudioClip::LoadWAV(std::span<const std::uint8_t> b, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<AudioClip> {
        Debug::LogError("[AudioClip] cannot read WAV \"" + name + "\": " + why + ".");
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const std::uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint8_t* chunk = b.data() + at;
        const size_t size = U32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so this subtraction cannot go below
        // zero, whereas adding a huge size to body could overflow.
        if (size > b.size() - body) {
            // A data chunk cut short keeps what is there; any other short chunk is an error.
            if (std::memcmp(chunk, "data", 4) != 0) return fail("truncated chunk");
        }
        const size_t avail = std::min(size, b.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) return fail("short format chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format GUID.
            if (format == 0xFFFE && avail >= 26) format = U16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            sampleBytes = avail;
        }
        // Chunks are padded to an even length, so a body of 5 bytes advances by 6.
        at = body + avail + (avail & 1);
    }
    if (!channels || !rate) return fail("no format chunk");
    if (!samples) return fail("no data chunk");
    // A rate above the int range has turned negative in the cast and is refused here.
    if (channels < 1 || channels > 32 || rate < 1) return fail("bad channel count or sample rate");
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        return fail("unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bit");

    const size_t bytesPer = static_cast<size_t>(bits / 8);
    const size_t frameBytes = bytesPer * static_cast<size_t>(channels);
    // Whole division drops a partial last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames.
    const size_t frames = sampleBytes / frameBytes;
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(name);
    clip->channels_ = channels;
    clip->frequency_ = rate;
    clip->data_.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < clip->data_.size(); ++i) {
        const std::uint8_t* p = samples + i * bytesPer;
        float v = 0.0f;
        if (flt) {
            const std::uint32_t u = U32(p);
            std::memcpy(&v, &u, sizeof v);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 becomes -1 and 192 becomes 0.5.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(U16(p)) / 32768.0f;
        } else if (bits == 24) {
            std::int32_t s = p[0] | (p[1] << 8) | (p[2] << 16);
            // Bit 23 is the sign: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (s & 0x800000) s -= 0x1000000;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
        }
        clip->data_[i] = v;
    }
    return clip;
}
