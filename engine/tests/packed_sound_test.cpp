// Packed sounds: every sample comes back, the form is smaller where music is, damaged bytes
// are refused or read in bounds, and the mixer plays a packed source as it plays the plain one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/packed_sound.hpp"

namespace {

using namespace engine;

// Calls sample once for each index in rising order, which generators that carry a seed rely on.
// The cast drops fractions, and values must fit 16 bits.
std::vector<std::int16_t> wave(std::size_t n, auto sample) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(sample(i));
    return out;
}

// A chord of decaying square and sine voices over a little noise, like the themes.
std::vector<std::int16_t> music(std::size_t n) {
    // The seed starts afresh in every call, so equal lengths give equal samples.
    std::uint32_t seed = 7;
    return wave(n, [&](std::size_t i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 32000.0;
        const double square = std::fmod(t * 220.0, 1.0) < 0.5 ? 1.0 : -1.0;
        // The square voice's decay restarts every 16000 samples, after falling to e^-2, about
        // 0.135. The two voices peak at 0.55 together, so with the noise of -128 to 127 a sample
        // stays within about 11128 and cannot overflow.
        const double tone = 0.25 * square * std::exp(-std::fmod(t, 0.5) * 4.0) + 0.3 * std::sin(t * 2764.6);
        return tone * 20000.0 + static_cast<double>(seed >> 24) - 128.0;
    });
}

TEST(PackedSound, EverySampleComesBack) {
    std::uint32_t seed = 1;
    const auto noise = [&](std::size_t) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::int16_t>(seed >> 16);
    };
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
    };
    // Lengths 255, 256 and 257 sit around the 256-sample block, and alternating extremes make
    // steps of 65535, more than 16 bits can hold as a signed difference.
    const Case cases[] = {
        {"nothing", {}},
        {"one sample", {-32768}},
        {"one block less one", wave(255, [](std::size_t i) { return i * 100; })},
        {"one block", wave(256, [](std::size_t i) { return -static_cast<int>(i); })},
        {"one block and one", wave(257, [](std::size_t i) { return i % 2 ? 32767 : -32768; })},
        {"full-scale steps", wave(2000, [](std::size_t i) { return i % 3 ? 32767 : -32768; })},
        {"white noise", wave(3000, noise)},
        {"silence", std::vector<std::int16_t>(5000, 0)},
        {"music", music(40000)},
    };
    for (const Case& c : cases) {
        const auto sound = PackedSound::open(PackedSound::pack(c.samples));
        // The message is built only when the assertion fails, so error() is not called on a sound
        // that opened.
        ASSERT_TRUE(sound.has_value()) << c.name << ": " << sound.error();
        EXPECT_EQ(sound->size(), c.samples.size()) << c.name;
        EXPECT_EQ(sound->unpacked(), c.samples) << c.name;
        // Plain blocks bound the worst case: noise costs a few bytes a block more than raw.
        EXPECT_LE(sound->packed_bytes(), 12 + 2 * c.samples.size() + 7 * sound->blocks()) << c.name;
    }
    const auto tune = music(320000);
    // 320000 samples take 640000 bytes plain, so the music must pack below 480000 and the silence
    // below 64000.
    EXPECT_LT(PackedSound::pack(tune).size(), tune.size() * 2 * 3 / 4);
    EXPECT_LT(PackedSound::pack(std::vector<std::int16_t>(320000, 0)).size(), 320000 * 2 / 10);
}

TEST(PackedSound, DamagedBytesAreRefusedOrReadInBounds) {
    // The offsets used below follow from the layout: the block count is at byte 8, the table of
    // four-byte block starts, low byte first, runs from 12 to 28, and block 0 begins at 28 with
    // its parameter in the third byte. A block ends where the next starts, so a bad entry at 16 is
    // reported for block 0.
    const std::vector<std::uint8_t> good = PackedSound::pack(music(1000));  // 4 blocks
    // Overwrites a copy in place, so the length stays the same and at plus the new bytes must fit
    // inside good.
    const auto changed = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto out = good;
        for (std::size_t i = 0; i < bytes.size(); ++i) out[at + i] = bytes[i];
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    const Case cases[] = {
        {"nothing", {}, "the bytes are not a packed sound"},
        {"a WAV image", changed(0, {'R', 'I', 'F', 'F'}), "the bytes are not a packed sound"},
        {"too few blocks", changed(8, {3}), "a packed sound of 1000 samples has 3 blocks, not 4"},
        {"truncated table", std::vector<std::uint8_t>(good.begin(), good.begin() + 20),
         "the packed sound's block table is truncated (20 of 28 bytes)"},
        {"offset past the end", changed(16, {0xFF, 0xFF, 0, 0}), "block 0 of the packed sound lies outside its bytes"},
        {"offsets out of order", changed(20, {1, 0, 0, 0}), "block 1 of the packed sound lies outside its bytes"},
        {"parameter too large", changed(28 + 2, {17}), "block 0 of the packed sound has a bad form"},
        {"plain block of the wrong length", changed(28 + 2, {255}), "block 0 of the packed sound has a bad form"},
    };
    for (const Case& c : cases) {
        const auto sound = PackedSound::open(c.bytes);
        ASSERT_FALSE(sound.has_value()) << c.name;
        // The whole text is compared, numbers included, so rewording an error in the reader means
        // changing it here.
        EXPECT_EQ(sound.error(), c.error) << c.name;
    }
    // Codes that run out or overrun their block decode to wrong samples, never out of bounds
    // (the sanitizer builds check the reads).
    auto zeroed = good;
    // Starts after block 0's three leading bytes and leaves the table alone, so the sound still
    // opens; the leading bytes of the other three blocks become zero too.
    for (std::size_t i = 28 + 3; i < zeroed.size(); ++i) zeroed[i] = 0;
    const auto damaged = PackedSound::open(zeroed);
    ASSERT_TRUE(damaged.has_value()) << damaged.error();
    EXPECT_EQ(damaged->unpacked().size(), 1000u);
    auto cut = good;
    // Only the last block loses bytes. The sample count comes from the front of the data, so 1000
    // samples are still returned.
    cut.resize(cut.size() - 40);
    const auto short_last = PackedSound::open(cut);
    ASSERT_TRUE(short_last.has_value()) << short_last.error();
    EXPECT_EQ(short_last->unpacked().size(), 1000u);
}

TEST(PackedSound, TheMixerPlaysItSampleForSampleAsThePlainOne) {
    const std::vector<std::int16_t> samples = music(1000);  // four blocks, the last one short
    App app;
    app.add_plugins(AudioPlugin{AudioBackend::Offline});
    auto& sources = app.world().resource_mut<Assets<AudioSource>>().write();
    const auto packed_source = AudioSource::from_packed(PackedSound::pack(samples));
    ASSERT_TRUE(packed_source.has_value()) << packed_source.error();
    // Sources compare equal by what they hold, packed or plain, while view() is empty for the
    // packed one.
    EXPECT_EQ(*packed_source, AudioSource::from_samples(samples));
    EXPECT_EQ(packed_source->size(), samples.size());
    EXPECT_TRUE(packed_source->view().empty());
    const auto packed = sources.add(*packed_source);
    const auto plain = sources.add(AudioSource::from_samples(samples));
    // One voice each at a time, in runs that cross blocks and the loop's end unevenly.
    for (const PlaybackMode mode : {PlaybackMode::Loop, PlaybackMode::Once}) {
        std::vector<std::vector<std::int16_t>> heard;
        for (const auto source : {packed, plain}) {
            const Entity voice = app.world().spawn(AudioPlayer{source, {mode, 0.7f}});
            app.update();
            std::vector<std::int16_t> out;
            // The runs end after 1, 256, 556, 1256, 1769 and 2793, against a source of 1000
            // samples in blocks of 256.
            for (const std::size_t n : {1u, 255u, 300u, 700u, 513u, 1024u}) {
                const auto part = app.world().resource_mut<Audio>()->mix(n);
                out.insert(out.end(), part.begin(), part.end());
            }
            heard.push_back(std::move(out));
            // Removing the voice and updating before the next pass keeps the two sources from
            // sounding together.
            app.world().despawn(voice);
            app.update();
        }
        EXPECT_EQ(heard[0], heard[1]);
        // Two silent outputs would also be equal, so the sound must hold something other than
        // zeros.
        EXPECT_NE(heard[0], std::vector<std::int16_t>(heard[0].size(), 0));
    }
}

}  // namespace
