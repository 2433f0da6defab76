/*
 * Turns samples, or a whole WAV file held in memory, into an AudioSource, and reads such a source
 * back. Every way in feeds a detail::Packer one block of kBlockSamples at a time, with only the
 * last block allowed to be shorter, and then calls finish(), whose result is shared as const and
 * so never changes afterwards. Reading goes through decode_block, on which copying, full decoding
 * and comparison are built. WAV input is checked field by field against one fixed 44-byte layout
 * before a sample is read.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/heap.hpp"
#include "packing.hpp"

namespace engine {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of `at` matters: 00
// 7D 00 00 reads as 32000. Nothing is bounds-checked; the caller must know that four bytes are
// there.
std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// The array length is 5 because a four-letter literal carries a terminating zero, which the
// comparison leaves out.
bool tag_at(std::span<const std::uint8_t> b, std::size_t at, const char (&tag)[5]) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

// 12 bytes of RIFF and WAVE tags with their size, 24 of format chunk (8 of heading, 16 of content)
// and 8 of data chunk heading.
constexpr std::size_t kHeader = 44;
constexpr std::size_t kReleasedBlocks = 32;  // 256 KiB of bytes between releases

}  // namespace

// With no samples the loop adds nothing, and finish() accepts that because it expects zero blocks.
AudioSource AudioSource::from_samples(std::span<const std::int16_t> samples, Packing packing) {
    detail::Packer packer(samples.size(), packing);
    for (std::size_t at = 0; at < samples.size(); at += detail::kBlockSamples)
        packer.add(samples.subspan(at, std::min(detail::kBlockSamples, samples.size() - at)));
    return AudioSource{std::make_shared<const detail::PackedSamples>(std::move(packer).finish())};
}

// The block starts are counted by capacity, the memory they hold, and not by how many are in use.
std::size_t AudioSource::packed_bytes() const {
    return packed ? packed->size + packed->starts.capacity() * sizeof(std::uint32_t) : 0;
}

// A full block of room is demanded even for a short last block. unpack_block checks neither the
// index nor the room, so this is where both are caught.
std::size_t AudioSource::decode_block(std::size_t b, std::span<std::int16_t> into) const {
    ensure(b < blocks() && into.size() >= detail::kBlockSamples, "a block of the source is decoded into room for it");
    return detail::unpack_block(*packed, b, into);
}

// Only one block is unpacked at a time. The count that decode_block returns trims the last one, so
// the packer gets exactly size() samples.
AudioSource AudioSource::packed_copy() const {
    detail::Packer packer(size(), Packing::Packed);
    std::array<std::int16_t, detail::kBlockSamples> block;
    for (std::size_t b = 0; b < blocks(); ++b) packer.add(std::span(block).first(decode_block(b, block)));
    return AudioSource{std::make_shared<const detail::PackedSamples>(std::move(packer).finish())};
}

std::vector<std::int16_t> AudioSource::decoded() const {
    // The extra block is slack for decode_block's demand for full room. With 5000 samples the
    // second block starts at 4096, where only 904 places would be left without it; the resize
    // below cuts the slack off.
    std::vector<std::int16_t> out(size() + detail::kBlockSamples);
    std::size_t n = 0;
    for (std::size_t b = 0; b < blocks(); ++b) n += decode_block(b, std::span(out).subspan(n));
    out.resize(n);
    return out;
}

bool operator==(const AudioSource& a, const AudioSource& b) {
    // Sources sharing one packing are equal without decoding. Otherwise samples are compared, not
    // packed bytes, so a raw and a coded packing of the same sound are equal.
    if (a.packed == b.packed) return true;
    if (a.size() != b.size()) return false;
    std::array<std::int16_t, detail::kBlockSamples> x;
    std::array<std::int16_t, detail::kBlockSamples> y;
    for (std::size_t i = 0; i < a.blocks(); ++i) {
        const std::size_t n = a.decode_block(i, x);
        b.decode_block(i, y);
        if (!std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin())) return false;
    }
    return true;
}

namespace {

// `owned`: the same bytes, the caller's to drop, whose packed pages are given back as it goes.
std::expected<AudioSource, std::string> packed_wav(std::span<const std::uint8_t> bytes, Packing packing,
                                                   std::uint8_t* owned) {
    // This comes first because the checks below read at fixed offsets up to byte 43.
    if (bytes.size() < kHeader)
        return std::unexpected(fmt::format("the WAV header is truncated ({} of {} bytes)", bytes.size(), kHeader));
    if (!tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return std::unexpected("the bytes are not a RIFF WAVE file");
    if (!tag_at(bytes, 12, "fmt ") || u32_at(bytes, 16) != 16)
        return std::unexpected("the WAV file does not start with a 16-byte format chunk");
    // The derived fields must agree too: 32000 samples of 2 bytes make 64000 bytes a second.
    const bool pcm = u16_at(bytes, 20) == 1 && u16_at(bytes, 22) == 1 && u32_at(bytes, 24) == 32000 &&
                     u32_at(bytes, 28) == 64000 && u16_at(bytes, 32) == 2 && u16_at(bytes, 34) == 16;
    if (!pcm) return std::unexpected("audio data is not 16-bit mono 32000 Hz PCM");
    if (!tag_at(bytes, 36, "data")) return std::unexpected("the WAV data chunk does not follow the format chunk");
    const std::uint32_t size = u32_at(bytes, 40);
    const std::size_t follow = bytes.size() - kHeader;
    // An exact match is required, so a file with further chunks after its data is refused, as is
    // one cut short.
    if (size != follow)
        return std::unexpected(fmt::format("the WAV data size {} does not match the {} bytes that follow", size, follow));
    if (size % 2 != 0) return std::unexpected(fmt::format("the WAV data size {} is not a whole number of samples", size));
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 of header, then the data. 1000
    // samples give 2000 and 2036.
    if (u32_at(bytes, 4) != 36 + size)
        return std::unexpected(fmt::format("the RIFF size {} does not match the data size {}", u32_at(bytes, 4), size));
    // Block by block from the bytes, so the samples are never held unpacked as well.
    const std::size_t count = size / 2;
    detail::Packer packer(count, packing);
    std::array<std::int16_t, detail::kBlockSamples> block;
    for (std::size_t at = 0; at < count; at += detail::kBlockSamples) {
        const std::size_t n = std::min(detail::kBlockSamples, count - at);
        for (std::size_t i = 0; i < n; ++i) block[i] = static_cast<std::int16_t>(u16_at(bytes, kHeader + 2 * (at + i)));
        packer.add(std::span(block).first(n));
        if (owned != nullptr && (at / detail::kBlockSamples + 1) % kReleasedBlocks == 0) {
            const std::size_t done = kHeader + 2 * (at + n);
            const std::size_t span = 2 * kReleasedBlocks * detail::kBlockSamples;
            heap::release_pages(owned + done - span, span);
        }
    }
    return AudioSource{std::make_shared<const detail::PackedSamples>(std::move(packer).finish())};
}

}  // namespace

std::expected<AudioSource, std::string> AudioSource::from_wav(std::span<const std::uint8_t> bytes, Packing packing) {
    // The null pointer marks the bytes as the caller's to keep, so no pages are released.
    return packed_wav(bytes, packing, nullptr);
}

std::expected<AudioSource, std::string> AudioSource::from_wav(std::vector<std::uint8_t>&& bytes, Packing packing) {
    // Taken into a local, the file's bytes are freed on return, whether packing succeeds or an
    // error comes back.
    std::vector<std::uint8_t> taken = std::move(bytes);
    return packed_wav(taken, packing, taken.data());
}

}  // namespace engine
