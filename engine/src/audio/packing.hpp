#pragma once
// The lossless packing of a source's samples, block by block (audio_source.hpp).

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio_source.hpp"

namespace engine::detail {

// Packs a known number of samples handed over a block at a time.
class Packer {
public:
    Packer(std::size_t count, Packing packing);
    // Every block but the last holds kBlockSamples.
    void add(std::span<const std::int16_t> block);
    PackedSamples finish() &&;

private:
    PackedSamples packed_;
    Packing packing_;
};

// Decodes one block of the packing into `into`; returns its sample count.
std::size_t unpack_block(const PackedSamples& packed, std::size_t b, std::span<std::int16_t> into);

}  // namespace engine::detail
