// The audio layer with the offline backend: the test mixes samples between frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/audio.hpp"

namespace {

using namespace engine;

// The WAV image of a 3-sample sound {1, -2, 32767}, as the synthesiser writes it.
const std::vector<std::uint8_t> kThreeSamples = {
    'R', 'I', 'F', 'F', 42,  0,   0, 0,    'W',  'A', 'V',  'E',  'f',  'm',  't',  ' ',  16,
    0,   0,   0,   1,   0,   1,   0, 0x00, 0x7D, 0,   0,    0x00, 0xFA, 0,    0,    2,    0,
    16,  0,   'd', 'a', 't', 'a', 6, 0,    0,    0,   0x01, 0x00, 0xFE, 0xFF, 0xFF, 0x7F,
};

// Returns the valid 50-byte image with some bytes overwritten from offset `at`. The length never
// changes and nothing checks the range, so `at` plus the patch must stay within 50.
std::vector<std::uint8_t> changed(std::size_t at, std::vector<std::uint8_t> bytes_at) {
    auto bytes = kThreeSamples;
    for (std::size_t i = 0; i < bytes_at.size(); ++i) bytes[at + i] = bytes_at[i];
    return bytes;
}

// Starts from images that must decode, then damages the good one in one respect per case. The
// exact error text is compared, so a case fails if another check rejects the bytes first.
TEST(AudioSource, DecodesOnlyTheSynthesiserWavLayout) {
    const auto decoded = AudioSource::from_wav(kThreeSamples);
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    EXPECT_EQ(decoded->decoded(),
              (std::vector<std::int16_t>{1, -2, 32767}));

    // A header with no samples is valid. The RIFF size counts the 36 header bytes after its own
    // field plus the data, so 42 becomes 36 as the data size goes from 6 to 0.
    std::vector<std::uint8_t> empty(kThreeSamples.begin(), kThreeSamples.begin() + 44);
    empty[4] = 36;
    empty[40] = 0;
    const auto silent = AudioSource::from_wav(empty);
    ASSERT_TRUE(silent.has_value()) << silent.error();
    EXPECT_TRUE(silent->decoded().empty());

    // Both sizes rise together (36 + 8 = 44), so they agree with each other and only the
    // comparison with the 6 bytes really present can fail.
    auto longer = kThreeSamples;
    longer[40] = 8;
    longer[4] = 44;
    // One byte is dropped and both sizes follow (36 + 5 = 41), which leaves the half sample as the
    // only thing wrong.
    auto odd = kThreeSamples;
    odd.pop_back();
    odd[40] = 5;
    odd[4] = 41;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // The offsets are those of the 44-byte header: 20 is the format, 22 the channels, 24 the rate,
    // 34 the bits per sample. Numbers are stored low byte first, so 0x44, 0xAC is 44100 where the
    // good image has 0x00, 0x7D for 32000.
    const Case cases[] = {
        {"wrong magic", changed(0, {'R', 'I', 'F', 'X'}), "the bytes are not a RIFF WAVE file"},
        {"not WAVE", changed(8, {'A', 'V', 'I', ' '}), "the bytes are not a RIFF WAVE file"},
        {"two channels", changed(22, {2}), "audio data is not 16-bit mono 32000 Hz PCM"},
        {"8 bits", changed(34, {8}), "audio data is not 16-bit mono 32000 Hz PCM"},
        {"44100 Hz", changed(24, {0x44, 0xAC}), "audio data is not 16-bit mono 32000 Hz PCM"},
        {"not PCM", changed(20, {3}), "audio data is not 16-bit mono 32000 Hz PCM"},
        {"no fmt chunk", changed(12, {'j', 'u', 'n', 'k'}), "the WAV file does not start with a 16-byte format chunk"},
        {"no data chunk", changed(36, {'L', 'I', 'S', 'T'}), "the WAV data chunk does not follow the format chunk"},
        {"data larger than the bytes", longer, "the WAV data size 8 does not match the 6 bytes that follow"},
        {"half a sample", odd, "the WAV data size 5 is not a whole number of samples"},
        {"RIFF size off", changed(4, {40}), "the RIFF size 40 does not match the data size 6"},
        {"truncated header", std::vector<std::uint8_t>(kThreeSamples.begin(), kThreeSamples.begin() + 30),
         "the WAV header is truncated (30 of 44 bytes)"},
        {"nothing", {}, "the WAV header is truncated (0 of 44 bytes)"},
    };
    Assets<AudioSource> store;
    for (const auto& c : cases) {
        const auto result = AudioSource::from_wav(c.bytes);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        if (result) store.add(*result);
    }
    EXPECT_EQ(store.size(), 0u);
}

// The pointer comparison shows that a copy shares the packed data. Equality goes by content
// instead: a source built separately from the same samples is equal, a shorter one is not.
TEST(AudioSource, CopiesShareOneBuffer) {
    const AudioSource source = AudioSource::from_samples({4, 5, 6});
    const AudioSource copy = source;
    EXPECT_EQ(copy.packed.get(), source.packed.get());
    EXPECT_EQ(copy, AudioSource::from_samples({4, 5, 6}));
    EXPECT_NE(copy, AudioSource::from_samples({4, 5}));
}

// An App with the offline backend; each frame is one update, samples are mixed between them.
struct Offline {
    App app;
    Offline() { app.add_plugins(AudioPlugin{AudioBackend::Offline}); }
    World& world() { return app.world(); }
    Audio& audio() { return *world().resource_mut<Audio>(); }
    Handle<AudioSource> add(std::vector<std::int16_t> samples) {
        return world().resource_mut<Assets<AudioSource>>()->add(AudioSource::from_samples(std::move(samples)));
    }
    // Only spawns the entity. The tests run an update before they mix, because the voice starts in
    // that frame.
    Entity play(Handle<AudioSource> source, PlaybackMode mode, float volume = 1.0f) {
        return world().spawn(AudioPlayer{source, {mode, volume}});
    }
    std::vector<std::int16_t> mix(std::size_t n) { return audio().mix(n); }
};

// Plays one three-sample sound in all three modes and checks when the voice, the sink and the
// entity each end.
TEST(AudioPlayback, LoopOnceAndDespawnEndAsTheirModeSays) {
    Offline o;
    const auto sound = o.add({100, 200, 300});
    const Entity loop = o.play(sound, PlaybackMode::Loop);
    o.app.update();
    // Seven samples from a sound of three wrap twice: two full passes and the first sample again.
    EXPECT_EQ(o.mix(7), (std::vector<std::int16_t>{100, 200, 300, 100, 200, 300, 100}));
    o.app.update();
    EXPECT_TRUE(o.world().contains(loop));
    EXPECT_FALSE(o.world().get<AudioSink>(loop)->finished());
    // The loop has to be gone before the next part, or its samples would add to the sums expected
    // there.
    o.world().despawn(loop);
    o.app.update();

    const Entity once = o.play(sound, PlaybackMode::Once);
    const Entity gone = o.play(sound, PlaybackMode::Despawn);
    o.app.update();
    // Two voices at full volume play the same samples, so each output is the doubled value: 100 +
    // 100, then 200 + 200.
    EXPECT_EQ(o.mix(2), (std::vector<std::int16_t>{200, 400}));
    o.app.update();
    EXPECT_FALSE(o.world().get<AudioSink>(once)->finished());
    EXPECT_TRUE(o.world().contains(gone));
    // The last sample is mixed: the Despawn entity goes in the next frame, the Once one stays.
    EXPECT_EQ(o.mix(2), (std::vector<std::int16_t>{600, 0}));
    // The sink reports the end as soon as the last sample is mixed, with no update in between,
    // while the entity needs the next frame to go.
    EXPECT_TRUE(o.world().get<AudioSink>(once)->finished());
    EXPECT_TRUE(o.world().contains(gone));
    o.app.update();
    EXPECT_FALSE(o.world().contains(gone));
    EXPECT_TRUE(o.world().contains(once));
    EXPECT_TRUE(o.world().get<AudioSink>(once)->finished());
    EXPECT_EQ(o.audio().voice_count(), 0u);
}

TEST(AudioPlayback, TheSinkAppearsTheFrameAfterThePlayer) {
    Offline o;
    const auto sound = o.add({1});
    // Starts as true so that the check after the first update also fails if the system never ran.
    bool sink_in_update = true;
    Entity spawned;
    int frame = 0;
    o.app.add_systems(Update, [&](Commands commands, Query<const AudioSink&> sinks) {
        if (frame == 0) {
            // The id is known at once and kept for the log check, though the sink cannot be
            // queried until the next frame.
            spawned = commands.spawn(AudioPlayer{sound, {PlaybackMode::Once, 0.5f}}).id();
            sink_in_update = !sinks.empty();
        } else {
            EXPECT_FALSE(sinks.empty());
        }
        ++frame;
    });
    o.app.update();
    EXPECT_FALSE(sink_in_update);
    // The voice started in the frame the player was added, with its volume.
    ASSERT_EQ(o.audio().log().size(), 1u);
    EXPECT_EQ(o.audio().log()[0], (PlayEvent{PlayEvent::Kind::Started, spawned, sound, PlaybackMode::Once, 0.5f}));
    o.app.update();
    EXPECT_EQ(frame, 2);
}

TEST(AudioPlayback, SinkVolumeReachesTheVoiceAtOnceAndIsLogged) {
    Offline o;
    const auto sound = o.add(std::vector<std::int16_t>(100, 10000));
    const Entity theme = o.play(sound, PlaybackMode::Loop, 0.28f);
    o.app.update();
    EXPECT_EQ(o.mix(2), (std::vector<std::int16_t>{2800, 2800}));
    o.app.update();
    // No update runs between this call and the mix, so the zeros show that the volume acts without
    // waiting for a frame.
    o.world().get_mut<AudioSink>(theme)->set_volume(0.0f);
    EXPECT_EQ(o.mix(3), (std::vector<std::int16_t>{0, 0, 0}));
    EXPECT_EQ(o.world().get<AudioSink>(theme)->volume(), 0.0f);
    o.app.update();
    EXPECT_EQ(o.audio().voice_count(), 1u);  // silenced, not stopped
    const auto log = o.audio().log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (PlayEvent{PlayEvent::Kind::Started, theme, sound, PlaybackMode::Loop, 0.28f}));
    EXPECT_EQ(log[1], (PlayEvent{PlayEvent::Kind::Volume, theme, sound, PlaybackMode::Loop, 0.0f}));
    o.audio().clear_log();
    EXPECT_TRUE(o.audio().log().empty());
}

// Ends one voice by despawning its entity and another by removing only its player component, and
// checks that a third plays on.
TEST(AudioPlayback, DespawningOrRemovingThePlayerStopsTheVoice) {
    Offline o;
    const auto sound = o.add(std::vector<std::int16_t>(50, 1000));
    const Entity despawned = o.play(sound, PlaybackMode::Despawn);
    const Entity stripped = o.play(sound, PlaybackMode::Loop);
    const Entity kept = o.play(sound, PlaybackMode::Loop, 0.5f);
    o.app.update();
    // All three voices sound: 1000 + 1000 + 1000 * 0.5 = 2500. Once two are stopped, the 500 of
    // the kept one remains.
    EXPECT_EQ(o.mix(1), (std::vector<std::int16_t>{2500}));
    o.world().despawn(despawned);
    o.world().remove<AudioPlayer>(stripped);
    o.app.update();
    EXPECT_EQ(o.mix(1), (std::vector<std::int16_t>{500}));
    EXPECT_EQ(o.audio().voice_count(), 1u);
    EXPECT_FALSE(o.world().has<AudioSink>(stripped));
    EXPECT_TRUE(o.world().contains(kept));
}

// A source without samples and a default handle both mix as silence, and both still end as their
// mode says, so nothing waits for them for ever.
TEST(AudioPlayback, EmptyAndMissingSourcesEndAtOnce) {
    Offline o;
    const Entity empty = o.play(o.add({}), PlaybackMode::Despawn);
    const Entity missing = o.play(Handle<AudioSource>{}, PlaybackMode::Once);
    o.app.update();
    EXPECT_EQ(o.mix(2), (std::vector<std::int16_t>{0, 0}));
    o.app.update();
    EXPECT_FALSE(o.world().contains(empty));
    EXPECT_TRUE(o.world().get<AudioSink>(missing)->finished());
}

// The first sample sums to about 36699 (32767 * 0.56 * 2) and is held at 32767; wrapped to 16 bits
// it would turn negative. The second is held at -32768, and the third fits: 16000 * 0.56 * 2 =
// 17920.
TEST(AudioMix, FullScaleVoicesSaturateInsteadOfWrapping) {
    Offline o;
    const auto loud = o.add({32767, -32768, 16000});
    o.play(loud, PlaybackMode::Once, 0.56f);
    o.play(loud, PlaybackMode::Once, 0.56f);
    o.app.update();
    EXPECT_EQ(o.mix(3), (std::vector<std::int16_t>{32767, -32768, 17920}));
}

}  // namespace
