// Start-up loading: the muffle filter, the volume helper, ZORV_MUTE, the effect table, the
// theme thread and the arrival of one theme per frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sound_fixture.hpp"

namespace zorv_game::screen::audio {
namespace {

using testing::pcm;
using testing::SoundApp;
using zorv_sound::Music;

// The amplitude of one frequency in a signal.
double goertzel(std::span<const std::int16_t> samples, double hz) {
    // Goertzel's recurrence: a resonator tuned to hz is fed every sample and just its last two
    // states are kept. The result grows with the length and the loudness of the signal, so the
    // test divides two results for signals of equal length instead of reading one by itself.
    const double w = 2.0 * std::numbers::pi * hz / zorv_sound::kSampleRate;
    double s1 = 0.0, s2 = 0.0;
    for (const std::int16_t x : samples) {
        const double s = x + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2);
}

std::vector<std::int16_t> tone(double hz) {
    std::vector<std::int16_t> out(3200);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(10000.0 * std::sin(2.0 * std::numbers::pi * hz * i / zorv_sound::kSampleRate));
    return out;
}

TEST(Muffle, FirstSampleLengthAndEmptySound) {
    // One sample shows the filter starting from rest. 1443.9 has to be rounded to 1444, where a
    // plain cast would give 1443.
    EXPECT_EQ(muffle(std::vector<std::int16_t>{32767})[0], 1444);  // 32767·a·a = 1443.9
    EXPECT_EQ(muffle(std::vector<std::int16_t>{-32768})[0], -1444);  // halves and signs alike
    const zorv_sound::Pcm empty{muffle({})};
    EXPECT_TRUE(empty.samples.empty());
    EXPECT_EQ(empty.wav().size(), 44u);
    for (const std::size_t n : {1u, 2u, 777u, 32000u}) EXPECT_EQ(muffle(pcm(n, -32768).samples).size(), n);
    // A held full-scale level settles at that level without overshoot past i16.
    const auto held = muffle(pcm(2000, 32767).samples);
    // After 2000 equal samples the filter has reached its input. A result one step beyond 32767
    // would wrap to a negative number in i16, so exact equality at both ends of the range catches
    // overshoot as well as a level that stops short.
    EXPECT_EQ(held.back(), 32767);
    const auto low = muffle(pcm(2000, -32768).samples);
    EXPECT_EQ(low.back(), -32768);
}

TEST(Muffle, HighTonesComeOutFarWeakerThanLowOnes) {
    const auto low = tone(200.0), high = tone(4000.0);
    // Each share is output over input at the same frequency, which cancels the tone's length and
    // amplitude: 1 would mean untouched.
    const double kept_low = goertzel(muffle(low), 200.0) / goertzel(low, 200.0);
    const double kept_high = goertzel(muffle(high), 4000.0) / goertzel(high, 4000.0);
    EXPECT_GT(kept_low, 0.9);
    EXPECT_LT(kept_high, 0.15);
}

TEST(Mixer, VolumeClampsTheLevelThenScales) {
    struct Case {
        std::int8_t level;
        std::int8_t as;  // the level the volume is computed from
    };
    const Case cases[] = {{-128, 0}, {-1, 0}, {0, 0}, {7, 7}, {10, 10}, {11, 10}, {127, 10}};
    // The table supplies the clamped level, so 127 counts as 10 and yields the whole factor. The
    // level is widened to int for the message because an int8_t would print as a character.
    for (const auto& c : cases)
        for (const float factor : {kMusicFactor, kEffectFactor, kMuffledFactor})
            EXPECT_EQ(volume(c.level, factor), static_cast<float>(c.as) * factor / 10.0f) << int{c.level};
    // These figures fix the factors themselves, which the loop above takes as given: 0.28 at level
    // 7 means 0.4 for music, 0.56 means 0.8 for effects and 0.168 means 0.24 for muffled ones.
    EXPECT_FLOAT_EQ(volume(7, kMusicFactor), 0.28f);
    EXPECT_FLOAT_EQ(volume(7, kEffectFactor), 0.56f);
    EXPECT_FLOAT_EQ(volume(7, kMuffledFactor), 0.168f);
    EXPECT_EQ(volume(-1, kEffectFactor), 0.0f);
    EXPECT_EQ(Mixer{}, (Mixer{7, 7}));
}

// Counts calls; the theme stand-in is quick.
struct Calls {
    // Atomic because the renderers may be called from several threads: counted() asks for two, and
    // themes are rendered on a thread of their own.
    std::atomic<int> effects{0};
    std::atomic<int> themes{0};
};

Renderers counted(std::shared_ptr<Calls> calls) {
    // The lambdas hold the counters by shared pointer, so a theme thread that outlives the app can
    // still count. An effect's length is its number plus one, which gives each effect a length of
    // its own.
    return {[calls](Effect e) {
                ++calls->effects;
                return pcm(static_cast<std::size_t>(e) + 1);
            },
            [calls](Music) {
                ++calls->themes;
                return pcm(4);
            },
            2};
}

TEST(SoundPlugin, MutedByAnySetValueKeepsOnlyTheMixer) {
    auto calls = std::make_shared<Calls>();
    ::setenv("ZORV_MUTE", "", 1);
    {
        SoundApp s;
        s.world().insert_resource(Mixer{3, 4});
        s.app.add_plugins(SoundPlugin{counted(calls)});
        s.app.update();
        EXPECT_EQ(s.world().resource<Mixer>(), (Mixer{3, 4}));  // an existing mixer stays
    }
    {
        // A bare App without the audio plugin or the fixture's resources: muted start-up must need
        // none of them and must insert the default mixer itself.
        engine::App app;
        app.add_plugins(SoundPlugin{counted(calls)});
        app.update();
        EXPECT_EQ(app.world().resource<Mixer>(), (Mixer{7, 7}));
        EXPECT_FALSE(app.world().contains_resource<Sounds>());
        EXPECT_FALSE(app.world().contains_resource<engine::Assets<engine::AudioSource>>());
    }
    ::unsetenv("ZORV_MUTE");
    EXPECT_EQ(calls->effects, 0);
    EXPECT_EQ(calls->themes, 0);
}

TEST(SoundPlugin, SoundsExistInTheFirstFrameWithEveryEffectInOrder) {
    ::unsetenv("ZORV_MUTE");
    SoundApp s;
    bool seen_in_frame_one = false;
    // Only the theme renderer is replaced. The effects come from the default renderer, which is
    // why their lengths can be compared with zorv_sound::render below.
    s.app.add_plugins(SoundPlugin{Renderers{.theme = [](Music) { return pcm(4); }}});
    s.app.add_systems(engine::Update, [&](engine::Res<Sounds>) { seen_in_frame_one = true; });
    s.app.update();
    EXPECT_TRUE(seen_in_frame_one);
    const Sounds& sounds = s.sounds();
    ASSERT_EQ(sounds.effects.size(), zorv_sound::kEffectCount);
    // A position in the table is the effect's number, so entry i must hold effect i. Plain and
    // muffled have equal lengths because muffle() keeps the sample count, yet they must be two
    // separate sources.
    for (std::size_t i = 0; i < sounds.effects.size(); ++i) {
        const EffectSounds& entry = sounds.effects[i];
        const Effect effect = static_cast<Effect>(i);
        EXPECT_EQ(entry.effect, effect);
        const std::size_t n = zorv_sound::render(effect).samples.size();
        EXPECT_EQ(s.length(entry.plain), n) << zorv_sound::id(effect);
        EXPECT_EQ(s.length(entry.muffled), n) << zorv_sound::id(effect);
        EXPECT_NE(entry.plain, entry.muffled);
    }
}

// A picture step added after the plugin, as the game plugin adds its own: the loader still
// waits for it (and for the rest of its chain), and the sounds are there in the first frame.
std::vector<std::string>* startup_log = nullptr;
// A plain function rather than a lambda, because its address is both the system that is added and
// the step the plugin is told to wait for. It cannot capture the test's log, hence the global
// pointer.
void picture_step(engine::Res<Mixer>) { startup_log->push_back("pictures"); }
void later_step(engine::Res<Mixer>) { startup_log->push_back("after the pictures"); }

TEST(SoundPlugin, LoadsAfterThePictureStepAndBeforeTheFirstFrame) {
    ::unsetenv("ZORV_MUTE");
    std::vector<std::string> log;
    startup_log = &log;
    SoundApp s;
    // One thread: the effects render on the loader's own, in order.
    const Renderers logged{.effect = [&](Effect e) {
                               // Logging just the effect numbered zero gives one entry for the
                               // whole table. The log has no lock, so this relies on the single
                               // render thread set below.
                               if (e == Effect{}) log.push_back("effects");
                               return pcm(2);
                           },
                           .theme = [](Music) { return pcm(4); },
                           .threads = 1};
    s.app.add_plugins(SoundPlugin{logged, &picture_step});
    s.app.add_systems(engine::Startup, engine::chain(picture_step, later_step));
    s.app.add_systems(engine::Update, [&](engine::Res<Sounds>) { log.push_back("first frame"); });
    s.app.update();
    startup_log = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"pictures", "after the pictures", "effects", "first frame"}));
    EXPECT_EQ(s.sounds().effects.size(), zorv_sound::kEffectCount);
}

TEST(SoundPlugin, PooledRenderingAndDecodingEqualTheSerialOnes) {
    const RenderEffect render = [](Effect e) { return zorv_sound::render(e); };
    // One thread is the reference; four must give the same table in the same order, whichever
    // thread finishes first.
    const auto serial = render_effects(render, 1);
    const auto pooled = render_effects(render, 4);
    ASSERT_EQ(serial.size(), zorv_sound::kEffectCount);
    ASSERT_EQ(pooled.size(), serial.size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        EXPECT_EQ(serial[i].plain, pooled[i].plain) << i;
        EXPECT_EQ(serial[i].muffled, pooled[i].muffled) << i;
        EXPECT_EQ(serial[i].muffled.samples, muffle(serial[i].plain.samples)) << i;
    }
    // Decoding on several threads keeps each effect's samples in its own place.
    const auto decoded = decode_effects(serial, 4);
    ASSERT_EQ(decoded.size(), serial.size());
    for (std::size_t i = 0; i < serial.size(); ++i) {
        EXPECT_TRUE(std::ranges::equal(decoded[i].plain.decoded(), serial[i].plain.samples)) << i;
        EXPECT_TRUE(std::ranges::equal(decoded[i].muffled.decoded(), serial[i].muffled.samples)) << i;
    }
}

TEST(ThemeThread, SendsTheNineInItsOrderThenCloses) {
    auto [sender, receiver] = engine::channel<ThemeBytes>();
    // Moving the sender in leaves the thread as its owner, so the channel closes when the thread
    // ends and the last recv() returns nothing instead of blocking. A length of theme number plus
    // one tells the themes apart.
    start_theme_thread(std::move(sender), [](Music m) { return pcm(static_cast<std::size_t>(m) + 1); });
    for (const Music theme : kThemeOrder) {
        const auto got = receiver.recv();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->first, theme);
        EXPECT_EQ(got->second, pcm(static_cast<std::size_t>(theme) + 1).wav());
    }
    EXPECT_EQ(receiver.recv(), std::nullopt);
    // The loop above follows kThemeOrder and would pass for any order, so the order is also
    // written out.
    EXPECT_EQ((std::vector<Music>(kThemeOrder.begin(), kThemeOrder.end())),
              (std::vector<Music>{Music::EvergreenTitle, Music::EvergreenBattle, Music::MatchFinished,
                                  Music::VolcanicTitle, Music::VolcanicBattle, Music::TundraTitle,
                                  Music::TundraBattle, Music::VoidTitle, Music::VoidBattle}));
}

// A theme stand-in that waits until the test opens its gate, and whose last copy goes when
// the thread holding it ends.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    int calls = 0;
};

TEST(ThemeThread, EndsAtItsNextSendOnceTheAppIsGone) {
    ::unsetenv("ZORV_MUTE");
    auto gate = std::make_shared<Gate>();
    std::weak_ptr<Gate> alive = gate;
    {
        SoundApp s;
        s.app.add_plugins(SoundPlugin{Renderers{.effect = [](Effect) { return pcm(1); },
                                                .theme = [gate](Music) {
                                                    std::unique_lock held(gate->lock);
                                                    // Counted before waiting, so the render in progress
                                                    // is included. The predicate is checked under the
                                                    // lock, so a gate opened before the thread gets here
                                                    // is not missed.
                                                    ++gate->calls;
                                                    gate->opened.wait(held, [&] { return gate->open; });
                                                    return pcm(4);
                                                },
                                                .threads = 1}});
        s.app.update();
    }
    {
        // By now the app and its receiver are gone, while the thread is still held in its first
        // render or has yet to reach it. Opening the gate lets that render finish, its send fail
        // and the thread end.
        const std::lock_guard held(gate->lock);
        gate->open = true;
    }
    gate->opened.notify_all();
    // Moving instead of copying keeps the test's own share at one, so a count of 1 means the
    // thread has dropped its copy of the renderer.
    std::shared_ptr<Gate> probe = std::move(gate);
    // The thread's copy of the stand-in is the last but ours; wait for it to go (a hang guard).
    for (int i = 0; i < 5000 && probe.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(probe.use_count(), 1);
    EXPECT_EQ(probe->calls, 1);  // the first send failed: nothing more was rendered
}

TEST(ReceiveMusic, OneThemePerFrameInArrivalOrder) {
    ::unsetenv("ZORV_MUTE");
    SoundApp s;
    auto sender = s.insert_sounds({});
    s.app.add_systems(engine::Update, receive_music);
    s.app.update();
    EXPECT_TRUE(s.sounds().themes.empty());  // nothing sent yet
    for (const Music theme : kThemeOrder) sender.send({theme, pcm(static_cast<std::size_t>(theme) + 1).wav()});
    for (std::size_t frame = 1; frame <= kThemeOrder.size(); ++frame) {
        s.app.update();
        const auto& themes = s.sounds().themes;
        ASSERT_EQ(themes.size(), frame);
        EXPECT_EQ(themes.back().theme, kThemeOrder[frame - 1]);
        EXPECT_EQ(s.length(themes.back().source), static_cast<std::size_t>(themes.back().theme) + 1);
        EXPECT_EQ(s.sounds().find(themes.back().theme), themes.back().source);
    }
    { auto gone = std::move(sender); }
    s.app.update();  // closed and empty: nothing changes
    EXPECT_EQ(s.sounds().themes.size(), kThemeOrder.size());
}

TEST(ReceiveMusic, ALongThemeIsMadeOnThePoolAndHoldsTheNextBack) {
    ::unsetenv("ZORV_MUTE");
    SoundApp s;
    auto sender = s.insert_sounds({});
    s.app.add_systems(engine::Update, receive_music);
    std::vector<std::int16_t> samples(kPackedInFrame + 4097);
    // 7919 is odd, so the values run through all 65536 sample values before repeating, in
    // scattered order: i = 5 gives 39595, stored as -25941. A lost or misplaced stretch would
    // therefore show in the comparison.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i * 7919) % 65536);
    sender.send({Music::EvergreenTitle, zorv_sound::Pcm{samples}.wav()});
    sender.send({Music::EvergreenBattle, pcm(3).wav()});
    s.app.update();
    EXPECT_TRUE(s.sounds().themes.empty());  // taken, being packed
    EXPECT_TRUE(s.sounds().packing.has_value());
    // The short one behind it waits for it; a bounded wait for the pool's thread.
    for (int frame = 0; frame < 5000 && s.sounds().themes.empty(); ++frame) {
        s.app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop stops in the frame that registers the long theme, and the short one is not there
    // yet: finishing a packed theme uses up that frame's turn.
    ASSERT_EQ(s.sounds().themes.size(), 1u);
    EXPECT_EQ(s.sounds().themes[0].theme, Music::EvergreenTitle);
    EXPECT_FALSE(s.sounds().packing.has_value());
    const auto& store = s.world().resource<engine::Assets<engine::AudioSource>>();
    EXPECT_EQ(store.get(s.sounds().themes[0].source)->decoded(), samples);
    s.app.update();
    ASSERT_EQ(s.sounds().themes.size(), 2u);
    EXPECT_EQ(s.sounds().themes[1].theme, Music::EvergreenBattle);
}

TEST(PackEffects, TheEffectsMadeAsTheyAreArePackedInPlaceOnThePool) {
    SoundApp s;
    auto sender = s.insert_sounds({});
    s.app.add_systems(engine::Update, pack_effects);
    std::vector<std::int16_t> ramp(10000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i % 2000) - 1000;
    const std::vector<std::int16_t> other = tone(440.0);
    auto& store = *s.world().resource_mut<engine::Assets<engine::AudioSource>>();
    // Stored unpacked so that the system has work to do. The handles taken here are looked up
    // again at the end: packing must replace the content behind them, not hand out new ones.
    const Source plain = store.add(engine::AudioSource::from_samples(ramp, engine::Packing::AsTheyAre));
    const Source muffled = store.add(engine::AudioSource::from_samples(other, engine::Packing::AsTheyAre));
    s.world().resource_mut<Sounds>()->effects = {{Effect::PunchAttack, plain, muffled}};
    const std::size_t raw = store.get(plain)->packed_bytes();
    s.app.update();
    EXPECT_EQ(s.sounds().effect_packing.form, EffectForm::Packing);
    for (int frame = 0; frame < 5000 && s.sounds().effect_packing.form != EffectForm::Packed; ++frame) {
        s.app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(s.sounds().effect_packing.form, EffectForm::Packed);
    const auto& packed = s.world().resource<engine::Assets<engine::AudioSource>>();
    EXPECT_EQ(packed.get(plain)->decoded(), ramp);
    EXPECT_EQ(packed.get(muffled)->decoded(), other);
    // A ramp rising by one per sample is easy to pack, so a size under half the raw one tells real
    // packing from a mere change of form.
    EXPECT_LT(packed.get(plain)->packed_bytes(), raw / 2);
}

TEST(ReceiveMusicDeathTest, BytesThatDoNotDecodeStopTheProgram) {
    // The threadsafe style runs the statement in a freshly started copy of the test program, since
    // a plain fork would carry over just the calling thread and could leave locks held by others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SoundApp s;
            auto sender = s.insert_sounds({});
            sender.send({Music::EvergreenTitle, {1, 2, 3}});
            engine::run_once(s.world(), receive_music);
        },
        "a rendered theme decodes");
}

}  // namespace
}  // namespace zorv_game::screen::audio
