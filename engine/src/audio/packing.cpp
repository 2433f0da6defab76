#include "packing.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "engine/check.hpp"

namespace engine::detail {

namespace {

// A block begins with one byte: the predictor's order, or kRaw for samples as they are.
constexpr std::uint8_t kRaw = 0x80;
constexpr std::uint32_t kMaxOrder = 4;
constexpr std::size_t kPartition = 256;  // samples sharing one Rice parameter
constexpr std::uint32_t kParameterBits = 5;
constexpr std::uint32_t kMaxParameter = 20;
// A quotient this long is written as the escape: that many zeros, a one, the value in full.
constexpr std::uint32_t kEscape = 24;
constexpr std::uint32_t kEscapeBits = 21;  // a fourth-order residual of 16-bit samples fits
constexpr std::size_t kPadding = 8;         // the reader loads 8 bytes at any byte

// The fixed polynomial predictions from the last four samples, the latest first; an order
// reads only as many as it is.
constexpr std::int32_t predicted(std::uint32_t order, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                 std::int32_t p4) {
    switch (order) {
        case 0:
            return 0;
        case 1:
            return p1;
        case 2:
            return 2 * p1 - p2;
        case 3:
            return 3 * p1 - 3 * p2 + p3;
        default:
            return 4 * p1 - 6 * p2 + 4 * p3 - p4;
    }
}

// The same from the samples before `x`; a block's first samples use the order they have room
// for, and nothing before the block is read.
inline std::int32_t predict(std::uint32_t order, const std::int32_t* x) {
    return predicted(order, order > 0 ? x[-1] : 0, order > 1 ? x[-2] : 0, order > 2 ? x[-3] : 0,
                     order > 3 ? x[-4] : 0);
}

inline std::uint32_t zigzag(std::int32_t r) {
    return (static_cast<std::uint32_t>(r) << 1) ^ static_cast<std::uint32_t>(r >> 31);
}
inline std::int32_t unzigzag(std::uint32_t u) {
    return static_cast<std::int32_t>(u >> 1) ^ -static_cast<std::int32_t>(u & 1);
}

// Bits written most significant first, into room the caller has made.
class BitWriter {
public:
    explicit BitWriter(std::uint8_t* out) : out_(out) {}
    // n at most 32.
    void put(std::uint64_t value, std::uint32_t n) {
        acc_ = (acc_ << n) | value;
        fill_ += n;
        if (fill_ >= 32) {
            fill_ -= 32;
            const auto word = static_cast<std::uint32_t>(acc_ >> fill_);
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                                           static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            std::memcpy(out_, bytes, 4);
            out_ += 4;
        }
    }
    void rice(std::uint32_t u, std::uint32_t k) {
        const std::uint32_t q = u >> k;
        if (q < kEscape && q + 1 + k <= 32) {
            put((std::uint64_t{1} << k) | (u & ((std::uint32_t{1} << k) - 1)), q + 1 + k);
        } else if (q < kEscape) {
            put(1, q + 1);
            put(u & ((std::uint32_t{1} << k) - 1), k);
        } else {
            put(1, kEscape + 1);
            put(u, kEscapeBits);
        }
    }
    // Pads the last byte with zeros; returns one past it.
    std::uint8_t* close() {
        while (fill_ >= 8) {
            fill_ -= 8;
            *out_++ = static_cast<std::uint8_t>(acc_ >> fill_);
        }
        if (fill_ > 0) *out_++ = static_cast<std::uint8_t>(acc_ << (8 - fill_));
        fill_ = 0;
        return out_;
    }

private:
    std::uint8_t* out_;
    std::uint64_t acc_ = 0;
    std::uint32_t fill_ = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t* bytes, std::size_t bit) : bytes_(bytes), bit_(bit) {}
    // At least 57 valid bits, the next one first.
    std::uint64_t peek() const {
        std::uint64_t word;
        std::memcpy(&word, bytes_ + (bit_ >> 3), 8);
        if constexpr (std::endian::native == std::endian::little) word = std::byteswap(word);
        return word << (bit_ & 7);
    }
    std::uint32_t take(std::uint32_t n) {
        const auto value = static_cast<std::uint32_t>(peek() >> (64 - n));
        bit_ += n;
        return value;
    }
    std::uint32_t rice(std::uint32_t k) {
        const std::uint64_t word = peek();
        const auto q = static_cast<std::uint32_t>(std::countl_zero(word));
        if (q < kEscape) {
            const auto low = k == 0 ? 0u : static_cast<std::uint32_t>((word << (q + 1)) >> (64 - k));
            bit_ += q + 1 + k;
            return (q << k) | low;
        }
        bit_ += kEscape + 1 + kEscapeBits;
        return static_cast<std::uint32_t>((word << (kEscape + 1)) >> (64 - kEscapeBits));
    }

private:
    const std::uint8_t* bytes_;
    std::size_t bit_;
};

// The parameter that codes these values in the fewest bits, looked for near log2 of their
// mean. An escape is counted at its quotient's length and 21 bits more, never short of it,
// so a block that counts under its raw size is under it.
std::uint32_t best_parameter(std::span<const std::uint32_t> u, std::uint64_t& bits) {
    std::uint64_t sum = 0;
    for (const std::uint32_t v : u) sum += v;
    const std::uint64_t mean = sum / u.size();
    const auto guess = mean == 0 ? 0u : static_cast<std::uint32_t>(std::bit_width(mean)) - 1;
    const std::uint32_t low = guess == 0 ? 0 : guess - 1;
    const std::uint32_t high = std::min(guess + 1, kMaxParameter);
    std::array<std::uint64_t, 3> quotients{};
    std::array<std::uint64_t, 3> escapes{};
    for (const std::uint32_t v : u) {
        for (std::uint32_t j = 0; j < 3; ++j) {
            const std::uint32_t q = v >> (low + j);
            quotients[j] += q;
            escapes[j] += q >= kEscape ? 1 : 0;
        }
    }
    std::uint32_t best = low;
    bits = std::numeric_limits<std::uint64_t>::max();
    for (std::uint32_t k = low; k <= high; ++k) {
        const std::uint64_t cost = quotients[k - low] + u.size() * (1 + k) + escapes[k - low] * kEscapeBits;
        if (cost < bits) {
            bits = cost;
            best = k;
        }
    }
    return best;
}

// The order whose residuals are smallest in sum, as a cheap stand-in for their coded size. An
// order's residual is the sample's difference of that order.
std::uint32_t best_order(std::span<const std::int32_t> x) {
    std::array<std::uint64_t, kMaxOrder + 1> sums{};
    const std::size_t n = x.size();
    if (n <= kMaxOrder) return 0;
    std::array<std::int32_t, kBlockSamples> d;
    std::ranges::copy(x, d.begin());
    for (std::uint32_t p = 0;; ++p) {
        // d holds the differences of order p from index p on.
        std::uint64_t sum = 0;
        for (std::size_t i = kMaxOrder; i < n; ++i) sum += static_cast<std::uint32_t>(std::abs(d[i]));
        sums[p] = sum;
        if (p == kMaxOrder) break;
        for (std::size_t i = n - 1; i > p; --i) d[i] -= d[i - 1];
    }
    return static_cast<std::uint32_t>(std::ranges::min_element(sums) - sums.begin());
}

template <std::uint32_t Order>
void residuals(const std::int32_t* x, std::size_t n, std::uint32_t* u) {
    std::size_t i = 0;
    for (; i < n && i < Order; ++i) u[i] = zigzag(x[i] - predict(static_cast<std::uint32_t>(i), x + i));
    for (; i < n; ++i) u[i] = zigzag(x[i] - predict(Order, x + i));
}

// The bits of Rice-coded values in partitions of kPartition, each parameter the best for
// its partition.
std::uint64_t coded_bits(std::span<const std::uint32_t> u, std::span<std::uint32_t> parameters) {
    std::uint64_t bits = 0;
    for (std::size_t start = 0, p = 0; start < u.size(); start += kPartition, ++p) {
        std::uint64_t partition_bits = 0;
        parameters[p] = best_parameter(u.subspan(start, std::min(kPartition, u.size() - start)), partition_bits);
        bits += kParameterBits + partition_bits;
    }
    return bits;
}

void write_coded(BitWriter& writer, std::span<const std::uint32_t> u, std::span<const std::uint32_t> parameters) {
    for (std::size_t start = 0, p = 0; start < u.size(); start += kPartition, ++p) {
        writer.put(parameters[p], kParameterBits);
        const std::size_t end = std::min(u.size(), start + kPartition);
        for (std::size_t i = start; i < end; ++i) writer.rice(u[i], parameters[p]);
    }
}

// The last four samples kept in registers. The block's first few samples, with fewer before
// them, take the lower orders as the packer did.
template <std::uint32_t Order>
void decode_residuals(BitReader& in, std::int16_t* out, std::size_t n) {
    std::int32_t p1 = 0, p2 = 0, p3 = 0, p4 = 0;
    const auto next = [&](std::int32_t x, std::size_t i) {
        out[i] = static_cast<std::int16_t>(x);
        p4 = p3;
        p3 = p2;
        p2 = p1;
        p1 = x;
    };
    std::size_t i = 0;
    for (std::size_t start = 0; start < n; start += kPartition) {
        const std::uint32_t k = in.take(kParameterBits);
        const std::size_t end = std::min(n, start + kPartition);
        for (; i < end && i < Order; ++i) {
            next(predicted(static_cast<std::uint32_t>(i), p1, p2, p3, p4) + unzigzag(in.rice(k)), i);
        }
        for (; i < end; ++i) next(predicted(Order, p1, p2, p3, p4) + unzigzag(in.rice(k)), i);
    }
}

}  // namespace

void FreeBytes::operator()(std::uint8_t* bytes) const noexcept { std::free(bytes); }

Packer::Packer(std::size_t count, Packing packing) : packing_(packing) {
    ensure(count <= std::numeric_limits<std::uint32_t>::max() / 2, "a sound packs in under 4 GiB");
    packed_.count = count;
    const std::size_t blocks = (count + kBlockSamples - 1) / kBlockSamples;
    packed_.starts.reserve(blocks + 1);
    // Room for every block raw: the pages past what the packing writes are never touched, and
    // finish() gives them back.
    packed_.bytes.reset(static_cast<std::uint8_t*>(std::malloc(2 * count + blocks + kPadding)));
    ensure(packed_.bytes != nullptr, "the memory for a sound's packing is there");
}

void Packer::add(std::span<const std::int16_t> block) {
    ensure(!block.empty() && block.size() <= kBlockSamples, "a packed block holds 1 to 4096 samples");
    std::uint8_t* const out = packed_.bytes.get() + packed_.size;
    packed_.starts.push_back(static_cast<std::uint32_t>(packed_.size));
    const std::size_t n = block.size();
    const auto keep_raw = [&] {
        out[0] = kRaw;
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint16_t>(block[i]);
            out[1 + 2 * i] = static_cast<std::uint8_t>(v);
            out[2 + 2 * i] = static_cast<std::uint8_t>(v >> 8);
        }
        packed_.size += 1 + 2 * n;
    };
    if (packing_ == Packing::AsTheyAre) return keep_raw();
    std::array<std::int32_t, kBlockSamples> x;
    std::ranges::copy(block, x.begin());
    const std::span<const std::int32_t> samples(x.data(), n);
    constexpr std::size_t kPartitions = kBlockSamples / kPartition;

    const std::uint32_t order = best_order(samples);
    std::array<std::uint32_t, kBlockSamples> u;
    switch (order) {
        case 0: residuals<0>(x.data(), n, u.data()); break;
        case 1: residuals<1>(x.data(), n, u.data()); break;
        case 2: residuals<2>(x.data(), n, u.data()); break;
        case 3: residuals<3>(x.data(), n, u.data()); break;
        default: residuals<4>(x.data(), n, u.data()); break;
    }
    std::array<std::uint32_t, kPartitions> parameters;
    // The coded block may come out no smaller than the samples: then they are kept as they are.
    if (coded_bits(std::span(u).first(n), parameters) >= 16 * n) return keep_raw();
    // Coded, it is shorter than 2n bytes, within the room for the block raw.
    out[0] = static_cast<std::uint8_t>(order);
    BitWriter writer(out + 1);
    write_coded(writer, std::span(u).first(n), parameters);
    packed_.size = static_cast<std::size_t>(writer.close() - packed_.bytes.get());
}

PackedSamples Packer::finish() && {
    ensure(packed_.starts.size() == (packed_.count + kBlockSamples - 1) / kBlockSamples,
           "every block of a sound is packed");
    packed_.starts.push_back(static_cast<std::uint32_t>(packed_.size));
    std::memset(packed_.bytes.get() + packed_.size, 0, kPadding);
    packed_.size += kPadding;
    // Shrinking keeps the bytes where they are (a mapping of its own is cut down, not copied).
    if (auto* kept = static_cast<std::uint8_t*>(std::realloc(packed_.bytes.get(), packed_.size))) {
        static_cast<void>(packed_.bytes.release());
        packed_.bytes.reset(kept);
    }
    return std::move(packed_);
}

std::size_t unpack_block(const PackedSamples& packed, std::size_t b, std::span<std::int16_t> into) {
    const std::size_t first = b * kBlockSamples;
    const std::size_t n = std::min(kBlockSamples, packed.count - first);
    const std::uint8_t* at = packed.bytes.get() + packed.starts[b];
    if (at[0] == kRaw) {
        for (std::size_t i = 0; i < n; ++i)
            into[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(at[1 + 2 * i] | at[2 + 2 * i] << 8));
        return n;
    }
    BitReader in(at + 1, 0);
    std::int16_t* const into_samples = into.data();
    switch (at[0]) {
        case 0: decode_residuals<0>(in, into_samples, n); break;
        case 1: decode_residuals<1>(in, into_samples, n); break;
        case 2: decode_residuals<2>(in, into_samples, n); break;
        case 3: decode_residuals<3>(in, into_samples, n); break;
        default: decode_residuals<4>(in, into_samples, n); break;
    }
    return n;
}

}  // namespace engine::detail
