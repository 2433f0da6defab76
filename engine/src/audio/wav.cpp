#include <fmt/format.h>

#include <bit>
#include <cstring>

#include "engine/assets.hpp"

namespace engine {

namespace {

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool tag_at(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr std::size_t kHeader = 44;

}  // namespace

AudioSource AudioSource::from_samples(std::vector<std::int16_t> samples) {
    return AudioSource{std::make_shared<const std::vector<std::int16_t>>(std::move(samples))};
}

std::expected<AudioSource, std::string> AudioSource::from_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeader)
        return std::unexpected(fmt::format("the WAV header is truncated ({} of {} bytes)", bytes.size(), kHeader));
    if (!tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return std::unexpected("the bytes are not a RIFF WAVE file");
    if (!tag_at(bytes, 12, "fmt ") || u32_at(bytes, 16) != 16)
        return std::unexpected("the WAV file does not start with a 16-byte format chunk");
    const bool pcm = u16_at(bytes, 20) == 1 && u16_at(bytes, 22) == 1 && u32_at(bytes, 24) == 32000 &&
                     u32_at(bytes, 28) == 64000 && u16_at(bytes, 32) == 2 && u16_at(bytes, 34) == 16;
    if (!pcm) return std::unexpected("audio data is not 16-bit mono 32000 Hz PCM");
    if (!tag_at(bytes, 36, "data")) return std::unexpected("the WAV data chunk does not follow the format chunk");
    const std::uint32_t size = u32_at(bytes, 40);
    const std::size_t follow = bytes.size() - kHeader;
    if (size != follow)
        return std::unexpected(fmt::format("the WAV data size {} does not match the {} bytes that follow", size, follow));
    if (size % 2 != 0) return std::unexpected(fmt::format("the WAV data size {} is not a whole number of samples", size));
    if (u32_at(bytes, 4) != 36 + size)
        return std::unexpected(fmt::format("the RIFF size {} does not match the data size {}", u32_at(bytes, 4), size));
    std::vector<std::int16_t> samples(size / 2);
    if constexpr (std::endian::native == std::endian::little) {
        // The samples are already in memory order: a long theme is copied, not rebuilt byte by byte.
        if (size != 0) std::memcpy(samples.data(), bytes.data() + kHeader, size);  // no null pointers to memcpy
    } else {
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(u16_at(bytes, kHeader + 2 * i));
    }
    return from_samples(std::move(samples));
}

}  // namespace engine
