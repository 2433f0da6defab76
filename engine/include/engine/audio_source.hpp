#pragma once
// A decoded sound, the kind of asset the audio player plays; its store is Assets<AudioSource>
// (assets.hpp).

#include <algorithm>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A decoded sound: 16-bit mono samples at 32000 Hz, one immutable buffer shared by every
// copy, so cloning a source or starting a voice never copies samples.
struct AudioSource {
    std::shared_ptr<const std::vector<std::int16_t>> samples;  // null reads as empty

    static AudioSource from_samples(std::vector<std::int16_t> samples);
    // Takes exactly the WAV image the synthesiser writes: the 44-byte header (RIFF, WAVE,
    // a 16-byte fmt chunk of PCM, one channel, 32000 Hz, 16 bits) and a data chunk holding
    // every byte that follows. Anything else is an error naming what is wrong.
    static std::expected<AudioSource, std::string> from_wav(std::span<const std::uint8_t> bytes);

    std::span<const std::int16_t> view() const {
        return samples ? std::span<const std::int16_t>(*samples) : std::span<const std::int16_t>{};
    }
    // Equal samples, whether or not the buffer is shared.
    friend bool operator==(const AudioSource& a, const AudioSource& b) {
        return std::ranges::equal(a.view(), b.view());
    }
};

}  // namespace engine
