// A source's packed samples: what comes back is exactly what went in, block by block, and
// the mixer lands on the right sample across blocks, at the loop and on a restart.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/audio.hpp"

namespace packing_test {
namespace {

using namespace engine;

constexpr std::size_t kBlock = detail::kBlockSamples;

std::vector<std::int16_t> made(std::size_t n, const std::function<std::int16_t(std::size_t)>& sample) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = sample(i);
    return out;
}

// Full-range values no predictor follows: their blocks are kept as they are.
std::int16_t noise(std::size_t i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<std::int16_t>(x);
}

std::int16_t tone(std::size_t i) {
    // A slow triangle with a little ripple: smooth enough to code small.
    const auto t = static_cast<std::int32_t>(i % 400);
    return static_cast<std::int16_t>((t < 200 ? t : 400 - t) * 100 - 10000 + static_cast<std::int32_t>(i % 7));
}

TEST(AudioPacking, EverySampleComesBackAsItWent) {
    struct Case {
        std::string name;
        std::vector<std::int16_t> samples;
    };
    const Case cases[] = {
        {"one sample", {-32768}},
        {"a few full-scale samples", {32767, -32768, 32767, -32768, 0}},
        {"silence over blocks", std::vector<std::int16_t>(3 * kBlock + 5, 0)},
        {"a block exactly", made(kBlock, tone)},
        {"a block and one", made(kBlock + 1, tone)},
        {"a length not a multiple of the block", made(5 * kBlock - 77, tone)},
        {"full-scale square, every sample", made(2 * kBlock + 3, [](std::size_t i) {
             return static_cast<std::int16_t>(i % 2 == 0 ? 32767 : -32768);
         })},
        {"full-scale square, long half-periods", made(2 * kBlock + 9, [](std::size_t i) {
             return static_cast<std::int16_t>((i / 37) % 2 == 0 ? 32767 : -32768);
         })},
        {"noise", made(kBlock + 100, noise)},
        {"silence, then a sudden full-scale step, then noise", made(3 * kBlock, [](std::size_t i) {
             return static_cast<std::int16_t>(i < 5000 ? 0 : i < 5003 ? -32768 : i < 9000 ? 32767 : noise(i));
         })},
    };
    std::vector<std::int16_t> block(kBlock);
    for (const auto& c : cases) {
        const AudioSource source = AudioSource::from_samples(c.samples);
        EXPECT_EQ(source.size(), c.samples.size()) << c.name;
        ASSERT_EQ(source.blocks(), (c.samples.size() + kBlock - 1) / kBlock) << c.name;
        EXPECT_EQ(source.decoded(), c.samples) << c.name;
        // Kept as they are, then packed later: the same samples each time.
        const AudioSource kept = AudioSource::from_samples(c.samples, Packing::AsTheyAre);
        EXPECT_EQ(kept.decoded(), c.samples) << c.name;
        EXPECT_EQ(kept.packed_copy().decoded(), c.samples) << c.name;
        EXPECT_EQ(kept.packed_copy().packed_bytes(), source.packed_bytes()) << c.name;
        // Each block on its own, last first, as a seek would.
        for (std::size_t b = source.blocks(); b-- > 0;) {
            const std::size_t n = source.decode_block(b, block);
            ASSERT_EQ(n, std::min(kBlock, c.samples.size() - b * kBlock)) << c.name << " block " << b;
            EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n),
                                   c.samples.begin() + static_cast<std::ptrdiff_t>(b * kBlock)))
                << c.name << " block " << b;
        }
    }
    EXPECT_EQ(AudioSource{}.decoded(), std::vector<std::int16_t>{});
    EXPECT_EQ(AudioSource::from_samples(std::vector<std::int16_t>{}).size(), 0u);
}

TEST(AudioPacking, SmoothSoundPacksSmallAndNoiseNoLargerThanItIs) {
    const std::vector<std::int16_t> smooth = made(40 * kBlock, tone);
    const std::vector<std::int16_t> rough = made(40 * kBlock, noise);
    EXPECT_LT(AudioSource::from_samples(smooth).packed_bytes(), smooth.size() * 2 / 3);
    // Kept as they are: two bytes a sample and a byte a block, with the block table.
    EXPECT_LE(AudioSource::from_samples(rough).packed_bytes(), rough.size() * 2 + 40 * 5 + 64);
    // Silence: a bit a sample.
    EXPECT_LT(AudioSource::from_samples(std::vector<std::int16_t>(40 * kBlock, 0)).packed_bytes(), 40 * kBlock / 7);
}

TEST(AudioPacking, AWavPacksAsItsSamplesDo) {
    // Past two of the 32-block spans a taken WAV gives back as it packs, and a part block.
    const std::vector<std::int16_t> samples = made(65 * kBlock + 11, tone);
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     16,  0,   0,   0,   1, 0, 1, 0, 0x00, 0x7D, 0, 0, 0x00, 0xFA, 0, 0,
                                     2,   0,   16,  0,   'd', 'a', 't', 'a', 0, 0, 0, 0};
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    for (int k = 0; k < 4; ++k) {
        wav[4 + k] = static_cast<std::uint8_t>((36 + data) >> (8 * k));
        wav[40 + k] = static_cast<std::uint8_t>(data >> (8 * k));
    }
    for (const std::int16_t s : samples) {
        wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s)));
        wav.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    const auto source = AudioSource::from_wav(wav);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_EQ(source->decoded(), samples);
    EXPECT_EQ(*source, AudioSource::from_samples(samples));
    std::vector<std::uint8_t> taken = wav;
    const auto from_taken = AudioSource::from_wav(std::move(taken));
    ASSERT_TRUE(from_taken.has_value()) << from_taken.error();
    EXPECT_EQ(*from_taken, *source);
    EXPECT_TRUE(taken.empty());
}

struct Offline {
    App app;
    Offline() { app.add_plugins(AudioPlugin{AudioBackend::Offline}); }
    World& world() { return app.world(); }
    Audio& audio() { return *world().resource_mut<Audio>(); }
    Handle<AudioSource> add(const std::vector<std::int16_t>& samples) {
        return world().resource_mut<Assets<AudioSource>>()->add(AudioSource::from_samples(samples));
    }
};

// Samples from..to of a looping sound, wrapping at its end.
std::vector<std::int16_t> looped(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(s[(from + i) % s.size()]);
    return out;
}

TEST(AudioPacking, TheMixerPlaysAcrossBlocksTheLoopPointAndARestart) {
    Offline o;
    // Distinct values, so a sample from the wrong place shows.
    const std::vector<std::int16_t> s = made(2 * kBlock + 3, [](std::size_t i) {
        return static_cast<std::int16_t>(static_cast<std::int32_t>(i % 30011) - 15000);
    });
    const auto sound = o.add(s);
    const Entity theme = o.world().spawn(AudioPlayer{sound, {PlaybackMode::Loop, 1.0f}});
    o.app.update();
    // Mixed in uneven pieces that end inside blocks, across both block edges and the loop.
    std::size_t at = 0;
    for (const std::size_t n : {1000u, 4000u, 3190u, 7u, 3u, 1u, 5000u}) {
        ASSERT_EQ(o.audio().mix(n), looped(s, at, n)) << "from " << at;
        at += n;
    }
    // A restart of the same source, while the loop is in its second block, begins at sample 0.
    o.world().despawn(theme);
    o.app.update();
    o.world().spawn(AudioPlayer{sound, {PlaybackMode::Once, 1.0f}});
    o.app.update();
    EXPECT_EQ(o.audio().mix(kBlock + 5), looped(s, 0, kBlock + 5));
    // A Once voice ends on the last sample, which sits alone in its block.
    std::vector<std::int16_t> tail = looped(s, kBlock + 5, s.size() - kBlock - 5);
    tail.push_back(0);
    EXPECT_EQ(o.audio().mix(s.size() - kBlock - 4), tail);
}

}  // namespace
}  // namespace packing_test
