#pragma once
// A sound, the kind of asset the audio player plays; its store is Assets<AudioSource>
// (assets.hpp).
//
// A source keeps its 16-bit samples packed without loss, in blocks of kBlockSamples that each
// decode on their own: a fixed polynomial prediction and its residuals in Rice codes whose
// parameter follows every 256 samples, or the samples as they are where that is no smaller.
// The mixer decodes a block at a time as a voice reaches it, so a loop or a restart starts on
// the block that holds sample 0 and what is heard is exactly what was packed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace detail {

inline constexpr std::size_t kBlockSamples = 4096;

// Bytes from malloc: the packer takes room for the worst case and gives back what it did not
// use in place, without a second copy.
struct FreeBytes {
    void operator()(std::uint8_t* bytes) const noexcept;
};

struct PackedSamples {
    std::size_t count = 0;
    std::vector<std::uint32_t> starts;                   // each block's first byte, then the end of the last
    std::unique_ptr<std::uint8_t[], FreeBytes> bytes;    // the blocks, then 8 bytes of padding for the reader
    std::size_t size = 0;                                // bytes, the padding included
};

}  // namespace detail

// How a new source keeps its samples: packed, or as they are where the packing's time would
// hold something up (the same blocks, each kept raw; `packed()` packs them later).
enum class Packing : std::uint8_t { Packed, AsTheyAre };

struct AudioSource {
    // One immutable packing shared by every copy, so cloning a source or starting a voice
    // never copies samples; null reads as empty.
    std::shared_ptr<const detail::PackedSamples> packed;

    static AudioSource from_samples(std::span<const std::int16_t> samples, Packing packing = Packing::Packed);
    static AudioSource from_samples(const std::vector<std::int16_t>& samples, Packing packing = Packing::Packed) {
        return from_samples(std::span<const std::int16_t>(samples), packing);
    }
    // Takes exactly the WAV image the synthesiser writes: the 44-byte header (RIFF, WAVE,
    // a 16-byte fmt chunk of PCM, one channel, 32000 Hz, 16 bits) and a data chunk holding
    // every byte that follows. Anything else is an error naming what is wrong. The samples
    // are packed straight from the bytes: no second full copy of them is made.
    static std::expected<AudioSource, std::string> from_wav(std::span<const std::uint8_t> bytes,
                                                            Packing packing = Packing::Packed);
    // The same, taking the bytes: the pages already packed go back to the system as it goes,
    // so a long theme is not held whole twice, and the bytes are freed at the end.
    static std::expected<AudioSource, std::string> from_wav(std::vector<std::uint8_t>&& bytes,
                                                            Packing packing = Packing::Packed);
    // The same samples packed.
    AudioSource packed_copy() const;

    std::size_t size() const { return packed ? packed->count : 0; }
    std::size_t blocks() const { return packed ? packed->starts.size() - 1 : 0; }
    // What the packed samples take, padding and block table included.
    std::size_t packed_bytes() const;
    // Writes block b's samples to the start of `into` (at least kBlockSamples long) and
    // returns how many there are: kBlockSamples, fewer in the last block.
    std::size_t decode_block(std::size_t b, std::span<std::int16_t> into) const;
    // Every sample, unpacked.
    std::vector<std::int16_t> decoded() const;

    // Equal samples, whether or not the packing is shared.
    friend bool operator==(const AudioSource& a, const AudioSource& b);
};

}  // namespace engine
