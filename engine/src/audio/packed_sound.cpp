/*
 * Packs 16-bit samples into blocks that decode independently, and unpacks them again. The bytes
 * hold a header, a table of block offsets and the blocks; a block stores its first sample, a
 * parameter byte, and then either Rice codes of the folded sample-to-sample differences or the
 * plain samples when codes would not be shorter. `pack` picks the form and parameter per block.
 * `open` checks the header, table and block forms once, and `block` relies on that when it indexes
 * the bytes; `unpacked` runs it over every block.
 */
#include "engine/packed_sound.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace engine {

namespace {

constexpr std::uint8_t kMagic[4] = {'Z', 'P', 'K', '1'};
constexpr std::size_t kHeader = 12;
constexpr std::size_t kBlockHeader = 3;
// Lies above every Rice parameter, so one byte tells the two forms apart.
constexpr std::uint8_t kPlain = 255;
// Folded differences stay below 2^17, so at 16 the quotient is at most 1.
constexpr unsigned kMaxParameter = 16;

std::uint32_t u32_at(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_i16(std::vector<std::uint8_t>& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}
std::int16_t i16_at(const std::uint8_t* p) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8)); }

// Differences lie in -65535..65535; the fold sends them to 0..131070, small magnitudes first.
std::uint32_t fold(std::int32_t d) { return d < 0 ? static_cast<std::uint32_t>(-2 * d - 1) : static_cast<std::uint32_t>(2 * d); }
// The low bit carries the sign: 13 gives 6 ^ -1 = -7, and 14 gives 7 ^ 0 = 7.
std::int32_t unfold(std::uint32_t v) { return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1); }

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // `bits` takes at most 32 at a time: 70 zeros go out as 32, 32 and 6.
    void zeros(std::uint32_t n) {
        for (; n > 32; n -= 32) bits(0, 32);
        bits(0, n);
    }
    // The low n bits of v, n at most 32.
    void bits(std::uint32_t v, unsigned n) {
        if (n == 0) return;
        // A shift by 32 would be undefined, hence the separate mask. At most 7 bits wait between
        // calls, so 32 more fit in the accumulator.
        acc_ = acc_ << n | (v & (n == 32 ? ~0u : (1u << n) - 1));
        used_ += n;
        while (used_ >= 8) {
            used_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> used_));
        }
    }
    // Pads the last byte with zeros on the right: waiting bits 101 become 10100000. Decoding stops
    // by sample count, so the padding is not taken for a code.
    void flush() {
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;  // the low `used_` bits wait to be written
    unsigned used_ = 0;
};

// Reads MSB first; past the end every bit reads as one, so a quotient always closes.
class BitReader {
public:
    BitReader(const std::uint8_t* at, const std::uint8_t* end) : at_(at), end_(end) {}
    // Counts zeros up to the closing one and consumes both, over as many refills as the run needs.
    std::uint32_t quotient() {
        std::uint32_t q = 0;
        for (;;) {
            refill();
            if (buffer_ == 0) {  // every bit held is a zero
                q += static_cast<std::uint32_t>(held_);
                held_ = 0;
                continue;
            }
            const int zeros = std::countl_zero(buffer_);
            q += static_cast<std::uint32_t>(zeros);
            drop(zeros + 1);
            return q;
        }
    }
    std::uint32_t bits(unsigned n) {
        if (n == 0) return 0;
        refill();
        // A refill leaves at least 57 bits held, and n is at most 16 here. Zero has to return
        // earlier, as a shift by 64 is undefined.
        const auto v = static_cast<std::uint32_t>(buffer_ >> (64 - n));
        drop(static_cast<int>(n));
        return v;
    }

private:
    void refill() {
        while (held_ <= 56) {
            const std::uint64_t byte = at_ < end_ ? *at_++ : 0xFF;
            buffer_ |= byte << (56 - held_);
            held_ += 8;
        }
    }
    void drop(int n) {
        // 64 comes up when a full buffer holds 63 zeros and then the one.
        buffer_ = n >= 64 ? 0 : buffer_ << n;
        held_ -= n;
    }
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;  // `held_` bits, top aligned
    int held_ = 0;
};

// The block must hold 1 to kBlock samples.
void pack_block(std::span<const std::int16_t> block, std::vector<std::uint8_t>& out) {
    put_i16(out, block[0]);
    std::array<std::uint32_t, PackedSound::kBlock> folded{};
    for (std::size_t i = 1; i < block.size(); ++i) folded[i] = fold(std::int32_t{block[i]} - block[i - 1]);
    const std::span<const std::uint32_t> codes(folded.data() + 1, block.size() - 1);
    const auto length = [&](unsigned k) {
        std::uint64_t bits = 0;
        // Zeros for the quotient, the closing one, and k low bits: 13 at k = 2 takes 3 + 1 + 2 =
        // 6.
        for (const std::uint32_t v : codes) bits += (v >> k) + 1 + k;
        return bits;
    };
    // The length is convex in k: start near the mean's width and walk downhill.
    std::uint64_t sum = 0;
    for (const std::uint32_t v : codes) sum += v;
    const std::uint64_t mean = codes.empty() ? 0 : sum / codes.size();
    unsigned k = std::min<unsigned>(static_cast<unsigned>(std::bit_width(mean)), kMaxParameter);
    std::uint64_t best = length(k);
    // Both walks move only to a strictly shorter length, and testing k first keeps them inside
    // 0..16.
    for (std::uint64_t shorter = 0; k > 0 && (shorter = length(k - 1)) < best; --k) best = shorter;
    for (std::uint64_t shorter = 0; k < kMaxParameter && (shorter = length(k + 1)) < best; ++k) best = shorter;
    std::uint8_t parameter = static_cast<std::uint8_t>(k);
    // Plain samples cost 16 bits each and win ties. A block of one sample has no codes, so 0 >= 0
    // makes it plain, three bytes in all.
    if (best >= 16 * codes.size()) parameter = kPlain;
    out.push_back(parameter);
    if (parameter == kPlain) {
        for (std::size_t i = 1; i < block.size(); ++i) put_i16(out, block[i]);
        return;
    }
    BitWriter writer(out);
    for (const std::uint32_t v : codes) {
        writer.zeros(v >> parameter);
        // The closing one and the low bits go out together: for 13 at parameter 2 that is 101,
        // after three zeros.
        writer.bits(1u << parameter | (v & ((1u << parameter) - 1)), parameter + 1);
    }
    writer.flush();
}

}  // namespace

std::vector<std::uint8_t> PackedSound::pack(std::span<const std::int16_t> samples) {
    const std::size_t blocks = (samples.size() + kBlock - 1) / kBlock;
    std::vector<std::uint8_t> out(kHeader + 4 * blocks);
    std::memcpy(out.data(), kMagic, 4);
    put_u32(out, 4, static_cast<std::uint32_t>(samples.size()));
    put_u32(out, 8, static_cast<std::uint32_t>(blocks));
    const std::size_t area = out.size();
    out.reserve(area + samples.size() * 3 / 2);
    for (std::size_t b = 0; b < blocks; ++b) {
        // The offset counts from the end of the table and is known only now, as blocks differ in
        // packed length.
        put_u32(out, kHeader + 4 * b, static_cast<std::uint32_t>(out.size() - area));
        pack_block(samples.subspan(b * kBlock, std::min(kBlock, samples.size() - b * kBlock)), out);
    }
    out.shrink_to_fit();
    return out;
}

std::expected<PackedSound, std::string> PackedSound::open(std::vector<std::uint8_t> bytes) {
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return std::unexpected("the bytes are not a packed sound");
    PackedSound sound;
    sound.count_ = u32_at(bytes.data() + 4);
    sound.blocks_ = u32_at(bytes.data() + 8);
    if (sound.blocks_ != (sound.count_ + kBlock - 1) / kBlock)
        return std::unexpected(
            fmt::format("a packed sound of {} samples has {} blocks, not {}", sound.count_, sound.blocks_,
                        (sound.count_ + kBlock - 1) / kBlock));
    sound.area_ = kHeader + 4 * sound.blocks_;
    if (bytes.size() < sound.area_)
        return std::unexpected(fmt::format("the packed sound's block table is truncated ({} of {} bytes)",
                                           bytes.size(), sound.area_));
    const std::size_t area = bytes.size() - sound.area_;
    for (std::size_t b = 0; b < sound.blocks_; ++b) {
        const std::size_t start = u32_at(bytes.data() + kHeader + 4 * b);
        // A block ends where the next begins, the last one at the end of the bytes. Testing start
        // > end first keeps the subtraction below from wrapping.
        const std::size_t end = b + 1 < sound.blocks_ ? u32_at(bytes.data() + kHeader + 4 * (b + 1)) : area;
        if (start > end || end > area || end - start < kBlockHeader)
            return std::unexpected(fmt::format("block {} of the packed sound lies outside its bytes", b));
        const std::uint8_t parameter = bytes[sound.area_ + start + 2];
        const std::size_t n = std::min(kBlock, sound.count_ - b * kBlock);
        // A plain block has an exact size, 5 samples taking 3 + 8 = 11 bytes; the length of a
        // coded one shows only in decoding.
        if (parameter == kPlain ? end - start != kBlockHeader + 2 * (n - 1) : parameter > kMaxParameter)
            return std::unexpected(fmt::format("block {} of the packed sound has a bad form", b));
    }
    sound.bytes_ = std::move(bytes);
    return sound;
}

// Needs b below `blocks_`. Writes only the first n places of `out` and returns n, which is less
// than kBlock when the last block is short.
std::size_t PackedSound::block(std::size_t b, std::span<std::int16_t, kBlock> out) const {
    const std::uint8_t* table = bytes_.data() + kHeader;
    const std::uint8_t* area = bytes_.data() + area_;
    const std::uint8_t* at = area + u32_at(table + 4 * b);
    const std::uint8_t* end = b + 1 < blocks_ ? area + u32_at(table + 4 * (b + 1)) : bytes_.data() + bytes_.size();
    const std::size_t n = std::min(kBlock, count_ - b * kBlock);
    out[0] = i16_at(at);
    const std::uint8_t parameter = at[2];
    at += kBlockHeader;
    if (parameter == kPlain) {
        for (std::size_t i = 1; i < n; ++i) out[i] = i16_at(at + 2 * (i - 1));
        return n;
    }
    BitReader reader(at, end);
    std::int16_t previous = out[0];
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint32_t q = reader.quotient();
        // The quotient has to be read before the low bits. 000101 at parameter 2 gives 3 << 2 | 1
        // = 13, which unfolds to -7.
        const std::uint32_t v = q << parameter | reader.bits(parameter);
        // In unsigned arithmetic: a damaged block wraps instead of overflowing.
        previous = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(previous) +
                                                                        static_cast<std::uint32_t>(unfold(v))));
        out[i] = previous;
    }
    return n;
}

std::vector<std::int16_t> PackedSound::unpacked() const {
    std::vector<std::int16_t> out(count_);
    std::array<std::int16_t, kBlock> block_samples{};
    for (std::size_t b = 0; b < blocks_; ++b) {
        // Goes through a buffer because `block` wants room for kBlock samples, and the last block
        // may have less left in `out`.
        const std::size_t n = block(b, block_samples);
        std::copy_n(block_samples.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(b * kBlock));
    }
    return out;
}

}  // namespace engine
