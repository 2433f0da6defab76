#pragma once
// Samples held losslessly in about two thirds of their bytes, for long music kept in memory.
// Blocks of 256 samples; each holds its first sample, then every difference from the sample
// before, Rice-coded with the block's own parameter. A block decodes on its own, so the mixer
// reads a packed sound one block at a time as it plays.
//
// The bytes: "ZPK1", the sample count and the block count (u32 little-endian each), one u32
// offset per block into the block area, then the blocks. A block: its first sample (i16
// little-endian), its parameter k (0 to 16, or 255 for samples stored plain), then the codes,
// most significant bit of each byte first: the quotient in zeros closed by a one, then k bits.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace engine {

class PackedSound {
public:
    static constexpr std::size_t kBlock = 256;

    static std::vector<std::uint8_t> pack(std::span<const std::int16_t> samples);
    // Checks the header and the block table; the blocks themselves are read as they play.
    static std::expected<PackedSound, std::string> open(std::vector<std::uint8_t> bytes);

    std::size_t size() const { return count_; }
    std::size_t blocks() const { return blocks_; }
    std::size_t packed_bytes() const { return bytes_.size(); }
    // Decodes block b (b < blocks()) into `out` and returns its sample count: kBlock, fewer in
    // the last block. Never allocates; a damaged block gives wrong samples, never a read past
    // its bytes.
    std::size_t block(std::size_t b, std::span<std::int16_t, kBlock> out) const;
    std::vector<std::int16_t> unpacked() const;

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    std::size_t blocks_ = 0;
    std::size_t area_ = 0;  // where the block area starts
};

}  // namespace engine
