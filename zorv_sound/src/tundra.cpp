/*
 * Generates the sounds of a yeti, ice, a frost wisp and a snow hare as Pcm. Small helpers each add
 * one kind of voice, such as a ring, ping, wail, squeak or roar, to a Mix passed by reference, and
 * the effects combine them with plain tones and noise. Debris and clicks come either from fixed
 * tables played by bursts or from loops scattered with jitter. Each effect owns its Mix and
 * finishes by moving it into render, after the echo where there is one.
 */
#include "zorv_sound/tundra.hpp"

#include <array>
#include <cmath>
#include <engine/saturate.hpp>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::tundra {

using namespace recipe;

namespace {

// Four slightly sagging pulse partials.
void ice_ring(Mix& m, float s, float f, float decay, float g) {
    // The ratios are not whole numbers, so the partials do not merge into one musical pitch but
    // ring like struck ice.
    constexpr std::array<float, 4> kRatios = {1.0f, 1.53f, 2.41f, 3.37f};
    constexpr std::array<float, 4> kLevels = {1.0f, 0.7f, 0.44f, 0.28f};
    for (int k = 0; k < 4; ++k) {
        const float p = f * kRatios[k];
        // Each partial sinks by 0.7 %, for example from 1870 Hz to about 1857 Hz. The lowest one
        // has the wider pulse. The four levels add up to 2.42 times g, which is why callers pass
        // small gains.
        m.tone(s, 0.0f, p, 0.993f * p, pulse(k == 0 ? 0.25f : 0.125f), {0.001f, decay, 0.0f, 0.01f}, kLevels[k] * g);
    }
}

// A pulse ping with a quieter triangle an octave above.
void glint(Mix& m, float s, float f, float decay, float g) {
    m.tone(s, 0.0f, f, f, pulse(0.125f), {0.001f, decay, 0.0f, 0.01f}, g);
    // The octave gets 0.6 of the decay time, so it fades first and leaves the plain ping: a decay
    // of 0.25 s becomes 0.15 s here.
    m.tone(s, 0.0f, 2.0f * f, 2.0f * f, tri, {0.001f, 0.6f * decay, 0.0f, 0.01f}, 0.7f * g);
}

// An exponential glide from f0 to f1 over T seconds with a 6 Hz vibrato, and its octave.
void wail(Mix& m, float s, float f0, float f1, float span, float g) {
    // The envelope scales with span, so a longer wail keeps its shape. A span of 0.38 s gives an
    // attack of 0.095 s and a release of 0.152 s.
    const Envelope e = {0.25f * span, 0.25f * span, 0.6f, 0.4f * span};
    const float ratio = f1 / f0;
    // Raising the ratio to the elapsed share gives equal musical steps in equal times: 440 Hz to
    // 330 Hz passes 381 Hz halfway. The fmin holds f1 once span is over. Both frequencies must be
    // above zero.
    auto glide = [=](float t) { return engine::maths::pow(ratio, std::fmin(t / span, 1.0f)); };
    m.bend(s, 0.4f * span, [=](float t) { return f0 * glide(t) * (1.0f + 0.012f * engine::maths::sin(37.699112f * t)); }, tri, e, g);
    // The octave voice uses the same glide and the same vibrato phase as the main one, so the two
    // stay exactly 2:1.
    m.bend(s, 0.4f * span, [=](float t) { return 2.0f * f0 * glide(t) * (1.0f + 0.012f * engine::maths::sin(37.699112f * t)); },
           pulse(0.125f), e, 0.2f * g);
}

// Jumps up by 35 % in the first 30 % of T, then falls to f1 at T, fluttering at 40 Hz.
void squeak(Mix& m, float s, float f0, float f1, float span, float g) {
    const float peak = 1.35f * f0;
    m.bend(s, 0.5f * span, [=](float t) {
        const float u = std::fmin(t / span, 1.0f);
        // Both branches give the peak at u = 0.3, so the pitch has no jump there. For 1900 Hz to
        // 1500 Hz over 0.2 s it climbs to 2565 Hz at 0.06 s and then falls. Both frequencies must
        // be above zero for the ratios and powers to work.
        const float f = u < 0.3f ? f0 * engine::maths::pow(peak / f0, u / 0.3f) : peak * engine::maths::pow(f1 / peak, (u - 0.3f) / 0.7f);
        return f * (1.0f + 0.03f * engine::maths::sin(251.32742f * t));
    }, pulse(0.25f), {0.003f, 0.3f * span, 0.6f, 0.4f * span}, g);
}

}  // namespace

// Adds a growling voice to the mix at the given start. The voice is made in a private buffer, so
// the growl does not modulate what the mix already holds.
void roar(Mix& mix, float start, float duration, float f0, float f1, float rate, float gain) {
    Mix voice(0.05f + duration);
    const Envelope e = {0.03f, 0.15f, 0.7f, 0.3f * duration};
    // The hold takes 0.7 of the duration and the release the other 0.3; the buffer is 0.05 s
    // longer than both. A duration of 0.85 s gives 0.595 s, 0.255 s and a buffer of 0.9 s.
    const float held = 0.7f * duration;
    voice.tone(0.0f, held, f0, f1, pulse(0.5f), e, 0.5f, kVibrato);
    // A ratio of 1.49 sits just under a clean fifth, which makes the two voices rub against each
    // other: 120 Hz meets 178.8 Hz.
    voice.tone(0.0f, held, 1.49f * f0, 1.49f * f1, pulse(0.25f), e, 0.22f);
    voice.noise(0.0f, held, 2600.0f, 0.2f, e, 0.6f, kLong);
    for (std::size_t i = 0; i < voice.samples.size(); ++i) {
        // The growl: loudness swings between 0.3 and 1 at rate times per second, counted from the
        // start of the voice. It has to happen before add_layer, which moves the buffer away.
        voice.samples[i] *= 0.65f + 0.35f * engine::maths::sin(static_cast<float>(i) / 32000.0f * (rate * 6.2831855f));
    }
    add_layer(mix, std::move(voice), start, gain);
}

Pcm yeti_charge() {
    Mix m(0.8f);
    roar(m, 0.0f, 0.38f, 120.0f, 88.0f, 27.0f, 1.0f);
    // Four stomps, each heavier.
    constexpr std::array<float, 4> kStomps = {0.3f, 0.42f, 0.53f, 0.63f};
    for (int k = 0; k < 4; ++k) {
        const float s = kStomps[k];
        // Weight grows from 0.7 to 0.94 and scales all three layers, so the balance within a stomp
        // stays the same.
        const float a = 0.7f + 0.08f * at(k);
        m.tone(s, 0.0f, 115.0f, 40.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, a);
        m.noise(s, 0.0f, 5500.0f, 0.45f, {0.001f, 0.07f, 0.0f, 0.01f}, 0.45f * a, kLong);
        m.noise(s + 0.01f, 0.0f, 2000.0f, 0.2f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f * a, kLong);
    }
    Mix::echo(m.samples, 0.1f, 0.18f);
    return std::move(m).render(0.8f);
}

Pcm yeti_strike() {
    Mix m(0.6f);
    m.tone(0.0f, 0.0f, 150.0f, 38.0f, tri, {0.001f, 0.3f, 0.0f, 0.01f}, 0.85f);
    m.tone(0.0f, 0.0f, 95.0f, 45.0f, pulse(0.5f), {0.001f, 0.1f, 0.0f, 0.01f}, 0.35f);
    m.noise(0.0f, 0.0f, 1800.0f, 0.18f, {0.001f, 0.2f, 0.0f, 0.01f}, 0.6f, kLong);
    m.noise(0.0f, 0.0f, 14000.0f, 0.8f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    // Each entry holds a start time in seconds and a noise clock. The times are counted from the
    // start of the mix, not from the impact, so they must move along with it.
    constexpr std::array<Burst, 7> kDebris = {{{0.032661498f, 6666.5f}, {0.0673045f, 7400.9f}, {0.096843004f, 7791.2f},
                                               {0.136535f, 5473.4f}, {0.166123f, 7485.2f}, {0.20528549f, 6661.7f},
                                               {0.2418635f, 7481.9004f}}};
    // The gain function receives the index of the burst and fades the debris from 0.3 to 0.075.
    bursts(m, kDebris, 0.5f, kLong, {0.001f, 0.04f, 0.0f, 0.01f}, [](int k) { return 0.3f * (1.0f - at(k) / 8.0f); });
    Mix::echo(m.samples, 0.09f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm yeti_damage() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.5f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.0f, 0.0f, 130.0f, 70.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.5f);
    // A short, high grunt runs into a longer one that begins 0.02 s before the first has used up
    // its 0.12 s. The second falls much further, from 260 Hz to 150 Hz.
    roar(m, 0.0f, 0.12f, 170.0f, 140.0f, 34.0f, 0.8f);
    roar(m, 0.1f, 0.32f, 260.0f, 150.0f, 22.0f, 0.75f);
    return std::move(m).render(0.8f);
}

Pcm yeti_destroyed() {
    Mix m(1.65f);
    roar(m, 0.0f, 0.85f, 300.0f, 85.0f, 18.0f, 0.9f);
    // The fall, then debris.
    m.tone(0.78f, 0.0f, 95.0f, 32.0f, tri, {0.001f, 0.45f, 0.0f, 0.01f}, 0.8f);
    m.noise(0.78f, 0.0f, 1400.0f, 0.1f, {0.001f, 0.5f, 0.0f, 0.01f}, 0.7f, kLong);
    m.noise(0.78f, 0.0f, 4500.0f, 0.35f, {0.001f, 0.15f, 0.0f, 0.01f}, 0.3f, kLong);
    constexpr std::array<Burst, 9> kDebris = {{{0.861926f, 7003.2f}, {0.934564f, 8593.6f}, {0.98482203f, 6658.0f},
                                               {1.02431f, 6012.0f}, {1.078696f, 6986.0f}, {1.138134f, 7469.2f},
                                               {1.1835771f, 8874.8f}, {1.213507f, 7843.6f}, {1.288581f, 8208.4f}}};
    bursts(m, kDebris, 0.5f, kLong, {0.001f, 0.05f, 0.0f, 0.01f}, [](int k) { return 0.14f * (1.0f - at(k) / 10.0f); });
    Mix::echo(m.samples, 0.12f, 0.22f);
    return std::move(m).render(0.85f);
}

Pcm ice_crack() {
    Mix m(0.8f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.5f, kLong);
    m.tone(0.0f, 0.0f, 220.0f, 70.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.55f);
    // Uneven gaps make the clicks sound like a spreading crack. The last one is at about 0.136 s,
    // just before the heavy break at 0.16 s.
    constexpr std::array<Burst, 8> kClicks = {{{0.0165332f, 21384.0f}, {0.0333356f, 18454.0f}, {0.0447188f, 21937.0f},
                                               {0.0665396f, 21678.0f}, {0.0904676f, 14714.0f}, {0.102765195f, 21532.0f},
                                               {0.1270868f, 17623.0f}, {0.13615279f, 21146.0f}}};
    bursts(m, kClicks, 1.0f, kShort, {0.001f, 0.012f, 0.0f, 0.005f}, [](int k) { return 0.35f * (1.0f - at(k) / 9.0f); });
    ice_ring(m, 0.0f, 1870.0f, 0.4f, 0.2f);
    m.noise(0.16f, 0.0f, 3200.0f, 0.2f, {0.001f, 0.3f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.17f, 0.0f, 420.0f, 170.0f, tri, {0.001f, 0.15f, 0.0f, 0.01f}, 0.5f);
    // A second, weaker thud after the break, as if a piece had settled.
    m.tone(0.3f, 0.0f, 300.0f, 140.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.3f);
    Mix::echo(m.samples, 0.09f, 0.22f);
    return std::move(m).render(0.8f);
}

Pcm ice_freeze() {
    Mix m(1.1f);
    // The long attack of 0.3 s lets the frost hiss creep in under the arpeggio instead of starting
    // with a hit.
    m.noise(0.0f, 0.45f, 18000.0f, 1.0f, {0.3f, 0.15f, 0.6f, 0.2f}, 0.12f, kShort);
    m.tone(0.0f, 0.5f, 700.0f, 2600.0f, tri, {0.25f, 0.25f, 0.5f, 0.12f}, 0.25f);
    // A rising arpeggio of notes 88, 90, 95, 97, 100, 102 and 107.
    constexpr std::array<float, 7> kArpeggio = {1318.5103f, 1479.9777f, 1975.5334f, 2217.461f,
                                                2637.0203f, 2959.9553f, 3951.067f};
    // Notes come every 0.065 s from 0.05 s to 0.44 s and grow from 0.2 to 0.32, so the run builds
    // towards the ring at 0.52 s. The loop count must match the table.
    for (int k = 0; k < 7; ++k) glint(m, 0.05f + 0.065f * at(k), kArpeggio[k], 0.22f, 0.2f + 0.02f * at(k));
    ice_ring(m, 0.52f, 2960.0f, 0.35f, 0.175f);
    m.noise(0.52f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    Mix::echo(m.samples, 0.08f, 0.3f);
    return std::move(m).render(0.75f);
}

Pcm ice_block_shove() {
    Mix m(0.4f);
    m.noise(0.0f, 0.2f, 12000.0f, 0.55f, {0.01f, 0.2f, 0.5f, 0.03f}, 0.35f, kLong);
    m.noise(0.0f, 0.2f, 3000.0f, 0.2f, {0.01f, 0.2f, 0.5f, 0.03f}, 0.3f, kLong);
    m.tone(0.0f, 0.2f, 1650.0f, 1420.0f, pulse(0.125f), {0.02f, 0.2f, 0.4f, 0.03f}, 0.07f, kVibrato);
    constexpr std::array<Burst, 6> kScrapes = {{{0.016273f, 19081.0f}, {0.054327f, 18003.4f}, {0.086462f, 18824.2f},
                                                {0.123612f, 20430.4f}, {0.159343f, 16116.4f}, {0.190608f, 17741.8f}}};
    // The index is unused because a steady scrape should not fade. The scrapes end before the
    // block stops at 0.22 s.
    bursts(m, kScrapes, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int) { return 0.14f; });
    // The stop.
    m.tone(0.22f, 0.0f, 200.0f, 95.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.55f);
    ice_ring(m, 0.22f, 1400.0f, 0.12f, 0.09f);
    m.noise(0.22f, 0.0f, 16000.0f, 0.9f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.25f, kLong);
    return std::move(m).render(0.75f);
}

Pcm ice_block_damage() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 240.0f, 110.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.55f);
    ice_ring(m, 0.0f, 2090.0f, 0.25f, 0.3f);
    constexpr std::array<Burst, 4> kClicks = {
        {{0.025472999f, 19115.2f}, {0.049599f, 19208.0f}, {0.066979f, 20516.0f}, {0.080964f, 22820.0f}}};
    // The four clicks fade from 0.25 to 0.1; a sixth one would be silent.
    bursts(m, kClicks, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.25f * (1.0f - at(k) / 5.0f); });
    Mix::echo(m.samples, 0.07f, 0.18f);
    return std::move(m).render(0.8f);
}

// The 0.045 s step is wider than the 0.03 s scatter, so shards keep their order while jitter stays
// within 0 to 1. Shard 0 starts from 0.04 s and shard 17 from 0.805 s.
float ice_shard_start(int i) { return (0.045f * at(i) + 0.04f) + 0.03f * jitter(460, i); }

Pcm ice_block_destroyed() {
    Mix m(1.2f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.0f, 0.0f, 4000.0f, 0.3f, {0.001f, 0.25f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 160.0f, 50.0f, tri, {0.001f, 0.2f, 0.0f, 0.01f}, 0.6f);
    ice_ring(m, 0.0f, 1650.0f, 0.35f, 0.175f);
    // Eighteen shards scattering.
    for (int i = 0; i < 18; ++i) {
        // Falls from 1 to 0.15 and scales both the ping and the click of a shard, so their balance
        // holds to the end.
        const float w = 1.0f - at(i) / 20.0f;
        const float s = ice_shard_start(i);
        const float f = 2400.0f + 3600.0f * jitter(470, i);
        // Pitch and decay use different jitter seeds, so a high shard is not bound to be a short
        // one.
        m.tone(s, 0.0f, f, 0.99f * f, pulse(0.125f), {0.001f, 0.07f + 0.05f * jitter(480, i), 0.0f, 0.01f}, 0.24f * w);
        m.noise(s, 0.0f, 18000.0f + 6000.0f * jitter(490, i), 1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, 0.1f * w, kShort);
    }
    Mix::echo(m.samples, 0.1f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm frost_wisp_breath() {
    Mix m(0.6f);
    // Three pings 0.05 s apart: up a fifth, then down a whole tone. frost_wisp_freeze plays the
    // same figure an octave higher.
    glint(m, 0.0f, 1108.7306f, 0.25f, 0.26f);
    glint(m, 0.05f, 1661.2188f, 0.25f, 0.26f);
    glint(m, 0.1f, 1479.9777f, 0.25f, 0.26f);
    // The breath flutters at 13 Hz in a buffer of its own, added unscaled.
    Mix breath(0.45f);
    breath.noise(0.0f, 0.24f, 9000.0f, 0.25f, {0.03f, 0.05f, 0.8f, 0.1f}, 0.6f, kLong);
    breath.noise(0.0f, 0.24f, 16000.0f, 0.6f, {0.05f, 0.05f, 0.7f, 0.08f}, 0.25f, kLong);
    for (std::size_t i = 0; i < breath.samples.size(); ++i) {
        // Swings between 0.5 and 1. The constant is 13 turns in radians, and the index over 32000
        // is the time in seconds.
        breath.samples[i] *= 0.75f + 0.25f * engine::maths::sin(static_cast<float>(i) / 32000.0f * 81.68141f);
    }
    // The loop runs to the size of the breath buffer, so that buffer must not be longer than the
    // main one; here it is 0.45 s against 0.6 s. Making the breath longer would write past the end
    // of m.samples.
    for (std::size_t i = 0; i < breath.samples.size(); ++i) m.samples[i] += breath.samples[i];
    // Added after the merge, so this faint hiss does not flutter.
    m.noise(0.02f, 0.22f, 18000.0f, 1.0f, {0.05f, 0.1f, 0.5f, 0.1f}, 0.08f, kShort);
    Mix::echo(m.samples, 0.09f, 0.3f);
    return std::move(m).render(0.8f);
}

Pcm frost_wisp_freeze() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.0f, 0.0f, 300.0f, 150.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.4f);
    constexpr std::array<Burst, 10> kClicks = {{{0.0047904f, 18667.2f}, {0.016852f, 21252.8f}, {0.029296001f, 16940.8f},
                                                {0.0469464f, 18639.2f}, {0.0550512f, 19810.4f}, {0.070467204f, 21511.2f},
                                                {0.083119996f, 17080.0f}, {0.0955648f, 20529.6f}, {0.104106404f, 20084.8f},
                                                {0.1127848f, 23157.6f}}};
    // The ten clicks shrink from 0.3 to 0.075 while the pings and the ring sound above them.
    bursts(m, kClicks, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.3f * (1.0f - at(k) / 12.0f); });
    glint(m, 0.0f, 2217.461f, 0.3f, 0.17f);
    glint(m, 0.035f, 3322.4377f, 0.3f, 0.17f);
    glint(m, 0.07f, 2959.9553f, 0.3f, 0.17f);
    ice_ring(m, 0.0f, 2490.0f, 0.35f, 0.15f);
    m.noise(0.12f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.25f, kShort);
    Mix::echo(m.samples, 0.07f, 0.25f);
    return std::move(m).render(0.8f);
}

Pcm frost_wisp_damage() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f, kLong);
    ice_ring(m, 0.0f, 2200.0f, 0.25f, 0.225f);
    // The cry starts 0.03 s after the crack so that the hit is heard first, and slides down a
    // fourth from 440 Hz to 330 Hz.
    wail(m, 0.03f, 440.0f, 330.0f, 0.38f, 0.4f);
    m.noise(0.03f, 0.1f, 5000.0f, 0.1f, {0.05f, 0.15f, 0.3f, 0.1f}, 0.2f, kLong);
    return std::move(m).render(0.8f);
}

std::uint32_t sparkle_step(int i) {
    // The remainder keeps the result within 0 to 6, so it is always a valid index into the
    // seven-step scale. Should jitter reach exactly 1, the product of 7 wraps to step 0.
    return engine::saturating_cast<std::uint32_t>(jitter(1430, i) * 7.0f) % 7;
}

Pcm frost_wisp_destroyed() {
    Mix m(1.5f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f, kLong);
    ice_ring(m, 0.0f, 1870.0f, 0.4f, 0.15f);
    glint(m, 0.0f, 1479.9777f, 0.35f, 0.3f);
    glint(m, 0.22f, 1661.2188f, 0.08f, 0.16f);
    glint(m, 0.5f, 1108.7306f, 0.6f, 0.26f);
    // Falling sparkles on a seven-step scale, notes 102 to 112.
    constexpr std::array<int, 7> kScale = {0, 2, 3, 5, 7, 9, 10};
    for (int i = 0; i < 18; ++i) {
        // 440 Hz is note 69, so adding 33 to the step starts the scale at note 102. Step 0 gives
        // about 2960 Hz and step 10, note 112, about 5274 Hz.
        const float f = 440.0f * engine::maths::pow(2.0f, static_cast<float>(kScale[sparkle_step(i)] + 33) / 12.0f);
        const float s = (0.05f * at(i) + 0.05f) + 0.03f * jitter(1420, i);
        // Gain falls from 0.12 to 0.018 over the eighteen sparkles. Each keeps a constant pitch.
        m.tone(s, 0.0f, f, f, pulse(0.125f), {0.001f, 0.06f + 0.05f * jitter(1440, i), 0.0f, 0.01f},
               0.12f * (1.0f - at(i) / 20.0f));
    }
    m.noise(0.25f, 0.3f, 4000.0f, 0.1f, {0.2f, 0.3f, 0.5f, 0.4f}, 0.3f, kLong);
    // Slides from 600 Hz to 240 Hz over 0.9 s, reaching the low pitch at 1.2 s and leaving the
    // rest of the 1.5 s mix for the tail.
    wail(m, 0.3f, 600.0f, 240.0f, 0.9f, 0.18f);
    Mix::echo(m.samples, 0.12f, 0.3f);
    return std::move(m).render(0.85f);
}

Pcm snow_hare_leap() {
    Mix m(0.55f);
    m.noise(0.0f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 200.0f, 700.0f, tri, {0.002f, 0.06f, 0.0f, 0.02f}, 0.55f);
    // Three rising chirps on notes 83, 88 and 95.
    constexpr std::array<float, 3> kChirps = {987.7666f, 1318.5103f, 1975.5334f};
    for (int k = 0; k < 3; ++k) {
        const float f = kChirps[k];
        // Each chirp slides up into its note from 10 % below, for example from 889 Hz to 988 Hz,
        // and the next follows after 0.03 s.
        m.tone(0.03f * at(k), 0.0f, 0.9f * f, f, pulse(0.25f), {0.002f, 0.04f, 0.0f, 0.01f}, 0.3f);
    }
    m.noise(0.05f, 0.1f, 7000.0f, 0.3f, {0.1f, 0.05f, 0.4f, 0.06f}, 0.4f, kLong);
    // The landing.
    m.tone(0.28f, 0.0f, 160.0f, 60.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.75f);
    m.noise(0.28f, 0.0f, 5500.0f, 0.45f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.6f, kLong);
    m.noise(0.288f, 0.0f, 2000.0f, 0.2f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.375f, kLong);
    constexpr std::array<float, 3> kSnow = {13973.0f, 11949.5f, 11219.0f};
    for (int k = 0; k < 3; ++k) {
        m.noise(0.29f + 0.015f * at(k), 0.0f, kSnow[k], 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.15f, kShort);
    }
    return std::move(m).render(0.8f);
}

Pcm snow_hare_kick() {
    Mix m(0.45f);
    // A double kick, then the impact.
    for (const float s : {0.0f, 0.07f}) {
        m.tone(s, 0.0f, 170.0f, 55.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.75f);
        m.noise(s, 0.0f, 3000.0f, 0.3f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    }
    m.noise(0.08f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.noise(0.08f, 0.0f, 5500.0f, 0.45f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.3f, kLong);
    ice_ring(m, 0.08f, 2000.0f, 0.15f, 0.1f);
    constexpr std::array<Burst, 5> kSnow = {{{0.085752f, 19415.2f}, {0.113621004f, 16344.0f}, {0.126962f, 17640.8f},
                                             {0.145158f, 18210.4f}, {0.174681f, 17584.0f}}};
    // The fade is 15 % of the first gain per burst, from 0.22 to 0.088. An eighth burst would get
    // a negative gain.
    bursts(m, kSnow, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.22f * (1.0f - 0.15f * at(k)); });
    Mix::echo(m.samples, 0.08f, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm snow_hare_damage() {
    Mix m(0.35f);
    m.noise(0.0f, 0.0f, 8000.0f, 0.6f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 200.0f, 100.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.3f);
    // Peaks at 2565 Hz after 0.06 s and ends below its starting pitch, which makes it a short
    // yelp.
    squeak(m, 0.0f, 1900.0f, 1500.0f, 0.2f, 0.35f);
    return std::move(m).render(0.8f);
}

Pcm snow_hare_destroyed() {
    Mix m(1.1f);
    squeak(m, 0.0f, 1975.5334f, 1318.5103f, 0.22f, 0.5f);
    // Note 83 sagging to 0.95 of its pitch, then the fall and debris.
    m.tone(0.24f, 0.04f, 987.7666f, 938.37824f, pulse(0.25f), {0.003f, 0.05f, 0.4f, 0.01f}, 0.25f);
    m.noise(0.29f, 0.0f, 1400.0f, 0.1f, {0.001f, 0.4f, 0.0f, 0.01f}, 0.7f, kLong);
    m.noise(0.29f, 0.0f, 4500.0f, 0.35f, {0.001f, 0.15f, 0.0f, 0.01f}, 0.3f, kLong);
    m.tone(0.29f, 0.0f, 120.0f, 40.0f, tri, {0.001f, 0.25f, 0.0f, 0.01f}, 0.5f);
    // These times continue from the fall at 0.29 s and have to be shifted with it. The bursts fade
    // from 0.14 to 0.028.
    constexpr std::array<Burst, 9> kDebris = {{{0.380395f, 9686.4f}, {0.443212f, 9310.4f}, {0.504121f, 6543.2f},
                                               {0.56785f, 7514.0f}, {0.627172f, 6135.6f}, {0.69871896f, 6609.6f},
                                               {0.74657804f, 9951.6f}, {0.798454f, 9724.8f}, {0.86751103f, 7315.6f}}};
    bursts(m, kDebris, 0.5f, kLong, {0.001f, 0.05f, 0.0f, 0.01f}, [](int k) { return 0.14f * (1.0f - at(k) / 10.0f); });
    Mix::echo(m.samples, 0.11f, 0.22f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::tundra
