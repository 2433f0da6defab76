/*
 * Builds the golem, rock, cinder crab and magma toad effects by summing short tones and noises
 * into a fixed-length Mix. Every effect adds its voices first, then in the longer or wetter ones
 * runs an echo over the finished samples, and last gives up its Mix to render with a peak level.
 * Three helpers are shared: clack for the crab, croak and sizzle for the toad. Scatter in time and
 * pitch comes from constant tables or from hash_unit on fixed keys, so the functions keep no state
 * between calls. The gate and start-time formulas stand outside the anonymous namespace because
 * voices.hpp declares them, which also lets croak call its gate before the definition.
 */
#include "zorv_sound/volcanic.hpp"

#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::volcanic {

using namespace recipe;

namespace {

// A bright crab clack: a short pulse note over a falling triangle click and a noise snap.
void clack(Mix& m, float s, float f, float x) {
    // Only this layer follows the pitch f; the click and the snap are the same for every clack.
    // All three gains scale with x, so the balance holds: x = 0.8 gives 0.24, 0.2 and 0.24.
    m.tone(s, 0.0f, f, 0.98f * f, pulse(0.25f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.3f * x);
    m.tone(s, 0.0f, 420.0f, 180.0f, tri, {0.001f, 0.02f, 0.0f, 0.01f}, 0.25f * x);
    m.noise(s, 0.0f, 15000.0f, 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.3f * x, kShort);
}

}  // namespace

void croak(Mix& mix, float start, float duration, float f0, float f1, float rate, float gain) {
    // The voice gets its own buffer because the stutter below rescales samples in place; done on
    // the shared mix it would chop whatever other voices had already put there.
    Mix voice(0.05f + duration);
    // Note-on 0.7·d plus release 0.3·d makes exactly d, so the voice ends inside the buffer with
    // 0.05 s to spare. Change one share and the other must follow.
    const Envelope e = {0.01f, 0.4f * duration, 0.7f, 0.3f * duration};
    const float held = 0.7f * duration;
    voice.tone(0.0f, held, f0, f1, pulse(0.25f), e, 0.5f);
    voice.tone(0.0f, held, 0.5f * f0, 0.5f * f1, tri, e, 0.6f);
    for (std::size_t i = 0; i < voice.samples.size(); ++i) {
        // The phase counts from the croak's own first sample, not from its place in the mix, so
        // each croak opens ungated. At rate 38 a cycle is about 842 samples, and the first cut
        // runs from about sample 462 to 801.
        const float sine = engine::maths::sin(static_cast<float>(i) / 32000.0f * (rate * 6.2831855f));
        // The cut leaves a fifth of the level rather than silence, so the pitch carries through
        // the stutter.
        if (croak_stifles(sine)) voice.samples[i] *= 0.2f;
    }
    add_layer(mix, std::move(voice), start, gain);
}

// A sine lies below -0.3 for about 40% of its cycle, so the croak is open a little longer than it
// is stifled.
bool croak_stifles(float sine) { return sine < -0.3f; }

// Splits the span into count equal slots and puts crackle i up to 0.8 of a slot late for a hash of
// 1, so the starts stay in order. With start 0.15, span 0.35, count 8, i = 2 and a hash of 0.5,
// the result is 0.15 + 2.4 · 0.35 / 8 = 0.255 s. The count divides, so it must not be 0; sizzle's
// loop makes no call in that case.
float sizzle_start(float start, float span, std::uint32_t count, std::uint32_t i) {
    return start + ((static_cast<float>(i) + 0.8f * hash_unit(1300 + i)) * span) / static_cast<float>(count);
}

void sizzle(Mix& mix, float start, float span, std::uint32_t count, float gain) {
    // Start, clock and chirp draw on keys from 1300, 1310 and 1320, so the three ranges stay apart
    // for up to 10 crackles, the largest count used here. The keys ignore the start time: crackle
    // i has the same jitter in every sizzle.
    for (std::uint32_t i = 0; i < count; ++i) {
        // Dividing by count + 2 keeps the last crackle audible: for 8 crackles v falls from 1 to
        // 0.3 and never reaches 0.
        const float v = 1.0f - static_cast<float>(i) / static_cast<float>(count + 2);
        const float t = sizzle_start(start, span, count, i);
        mix.noise(t, 0.0f, 14000.0f + 9000.0f * hash_unit(1310 + i), 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, gain * v,
                  kShort);
        const float f = 350.0f + 350.0f * hash_unit(1320 + i);
        // The chirp shares its start and fade with the noise above, so the two are heard as one
        // crackle.
        mix.tone(t, 0.0f, f, 1.8f * f, tri, {0.001f, 0.03f, 0.0f, 0.01f}, v * (0.8f * gain));
    }
}

Pcm golem_throw() {
    Mix m(0.85f);
    // The wind-up, with grit clicks growing louder.
    m.tone(0.0f, 0.3f, 62.0f, 84.0f, pulse(0.5f), {0.03f, 0.3f, 0.6f, 0.06f}, 0.3f);
    m.noise(0.0f, 0.3f, 1400.0f, 0.15f, {0.02f, 0.3f, 0.8f, 0.06f}, 0.5f, kLong);
    constexpr std::array<float, 9> kGrit = {9130.0f,  13340.0f,  11156.0f,  10925.0f, 11038.0f,
                                            10532.0f, 10225.5f, 13172.5f, 11672.0f};
    for (int k = 0; k < 9; ++k) {
        // The last click starts at 0.02 + 0.032 · 8 = 0.276 s with gain 0.26, just ahead of the
        // throw at 0.3 s.
        m.noise(0.02f + 0.032f * at(k), 0.0f, kGrit[k], 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.1f + 0.02f * at(k),
                kShort);
    }
    // The throw.
    m.noise(0.3f, 0.1f, 7000.0f, 0.3f, {0.06f, 0.32f, 0.0f, 0.08f}, 0.75f, kLong);
    m.tone(0.3f, 0.3f, 420.0f, 130.0f, pulse(0.125f), {0.03f, 0.3f, 0.0f, 0.05f}, 0.12f);
    m.tone(0.3f, 0.0f, 110.0f, 60.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f);
    // The echo works on the samples already in the mix, so it comes after the last voice; a voice
    // added later would stay dry.
    Mix::echo(m.samples, 0.11f, 0.22f);
    return std::move(m).render(0.8f);
}

Pcm golem_strike() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.55f, kLong);
    m.noise(0.0f, 0.0f, 3000.0f, 0.3f, {0.001f, 0.18f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.0f, 0.0f, 170.0f, 48.0f, tri, {0.001f, 0.2f, 0.0f, 0.01f}, 0.7f);
    m.tone(0.0f, 0.0f, 240.0f, 95.0f, pulse(0.5f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f);
    // Seven flying chips.
    constexpr std::array<std::array<float, 3>, 7> kChips = {{{0.031654f, 14208.0f, 3259.8398f},
                                                             {0.082342f, 20944.0f, 2308.8f},
                                                             {0.127472f, 17449.6f, 3324.6401f},
                                                             {0.154738f, 17080.0f, 2365.28f},
                                                             {0.194516f, 17260.8f, 2273.92f},
                                                             {0.24972999f, 16451.2f, 3206.08f},
                                                             {0.27566397f, 15960.8f, 2708.96f}}};
    // Each row holds a chip's start in seconds, its noise clock and its ping pitch in Hz.
    for (int k = 0; k < 7; ++k) {
        const auto [s, c, f] = kChips[k];
        // Dividing by 8 for seven chips leaves the last one at a quarter of the first one's level.
        const float fade = 1.0f - at(k) / 8.0f;
        m.noise(s, 0.0f, c, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f * fade, kShort);
        m.tone(s, 0.0f, f, 0.8f * f, pulse(0.125f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.08f * fade);
    }
    Mix::echo(m.samples, 0.09f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm golem_damage() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 18000.0f, 0.9f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.5f, kLong);
    m.noise(0.0f, 0.0f, 2600.0f, 0.3f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 130.0f, 65.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.6f);
    // Four groans, each lower and quieter.
    for (int k = 0; k < 4; ++k) {
        // Groans start 0.065 s apart but last 0.08 s with their release, so each runs into the
        // next. The last starts at 0.265 s, at 71 Hz and gain 0.138, and ends before the 0.4 s
        // buffer does.
        const float s = 0.07f + 0.065f * at(k);
        const float f = 92.0f - 7.0f * at(k);
        m.tone(s, 0.05f, f, 0.92f * f, pulse(0.5f), {0.01f, 0.05f, 0.5f, 0.03f}, 0.3f * (1.0f - 0.18f * at(k)));
        m.noise(s, 0.0f, 1200.0f, 0.12f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.25f * (1.0f - 0.2f * at(k)), kLong);
    }
    return std::move(m).render(0.8f);
}

// Pebbles fall 0.07 s apart from 0.2 s on, each up to 0.04 s late for a hash of 1, so they cannot
// swap order. The brackets fix the order of the float additions; regrouping them could shift a
// start by a rounding step.
float pebble_start(int i) { return (0.07f * at(i) + 0.2f) + 0.04f * hash_unit(60 + static_cast<std::uint32_t>(i)); }

Pcm golem_destroyed() {
    Mix m(1.7f);
    m.tone(0.0f, 0.0f, 75.0f, 28.0f, tri, {0.001f, 1.2f, 0.0f, 0.01f}, 0.55f);
    m.noise(0.0f, 1.1f, 1500.0f, 0.12f, {0.01f, 1.1f, 0.0f, 0.1f}, 0.7f, kLong);
    m.noise(0.0f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.45f, kLong);
    // Six falling boulders, sixteen pebbles and a dying groan.
    constexpr std::array<float, 6> kBoulders = {0.08f, 0.24f, 0.37f, 0.55f, 0.7f, 0.88f};
    for (int k = 0; k < 6; ++k) {
        // Later boulders are lower and quieter: the sixth falls from 90 Hz to 36 Hz at 0.35 of the
        // first one's level.
        const float f = 150.0f - 12.0f * at(k);
        const float fade = 1.0f - 0.13f * at(k);
        m.tone(kBoulders[k], 0.0f, f, 0.4f * f, tri, {0.001f, 0.16f, 0.0f, 0.01f}, 0.6f * fade);
        m.noise(kBoulders[k], 0.0f, 4000.0f, 0.4f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.35f * fade, kLong);
    }
    for (int i = 0; i < 16; ++i) {
        // Clock keys begin at 80 and start keys at 60, so sixteen pebbles share no key between the
        // two. The fade divides by 18 and leaves the last pebble a sixth of the first one's gain.
        m.noise(pebble_start(i), 0.0f, 13000.0f + 9000.0f * hash_unit(80 + static_cast<std::uint32_t>(i)), 1.0f,
                {0.001f, 0.012f, 0.0f, 0.005f}, 0.22f * (1.0f - at(i) / 18.0f), kShort);
    }
    m.tone(0.15f, 0.9f, 88.0f, 42.0f, pulse(0.5f), {0.08f, 0.9f, 0.0f, 0.2f}, 0.22f, kVibrato);
    Mix::echo(m.samples, 0.13f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm rock_shove() {
    Mix m(0.4f);
    // The scrape and the hum below end at 0.23 s with their release, 0.01 s after the stop lands,
    // so no gap opens between sliding and thud.
    m.noise(0.0f, 0.2f, 4500.0f, 0.35f, {0.01f, 0.2f, 0.5f, 0.03f}, 0.45f, kLong);
    m.tone(0.0f, 0.2f, 58.0f, 52.0f, pulse(0.5f), {0.01f, 0.2f, 0.6f, 0.03f}, 0.18f);
    constexpr std::array<Burst, 6> kScrapes = {{{0.016199f, 15364.0f}, {0.051232003f, 12867.4f}, {0.081316f, 13015.0f},
                                                {0.121195f, 15793.0f}, {0.154281f, 12511.0f}, {0.19394f, 12047.8f}}};
    bursts(m, kScrapes, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int) { return 0.18f; });
    // The stop.
    m.tone(0.22f, 0.0f, 115.0f, 48.0f, tri, {0.001f, 0.13f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.22f, 0.0f, 2500.0f, 0.3f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.4f, kLong);
    return std::move(m).render(0.75f);
}

Pcm cinder_crab_clack() {
    Mix m(0.5f);
    clack(m, 0.0f, 659.2551f, 1.0f);
    clack(m, 0.055f, 698.4565f, 1.0f);
    clack(m, 0.11f, 493.8833f, 1.0f);
    // The embers begin at about 0.169 s, after the third clack at 0.11 s has mostly died away.
    constexpr std::array<Burst, 6> kEmbers = {{{0.1687828f, 16991.3f}, {0.1947668f, 13000.6f}, {0.21105479f, 16980.1f},
                                               {0.2433304f, 15091.5f}, {0.268892f, 13746.8f}, {0.2927412f, 11704.2f}}};
    bursts(m, kEmbers, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.22f * (1.0f - 0.12f * at(k)); });
    // Note-on and release are 0.8 of a base length of 0.16 s and the decay 0.6 of it; the hiss in
    // cinder_crab_damage has the same proportions on a base of 0.1 s.
    m.noise(0.08f, 0.128f, 20000.0f, 0.9f, {0.02f, 0.096f, 0.5f, 0.128f}, 0.3f, kLong);
    Mix::echo(m.samples, 0.09f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm cinder_crab_pinch() {
    Mix m(0.55f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.0f, 0.0f, 950.0f, 300.0f, pulse(0.5f), {0.001f, 0.025f, 0.0f, 0.01f}, 0.35f);
    m.tone(0.0f, 0.0f, 230.0f, 80.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.65f);
    m.noise(0.0f, 0.0f, 17000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.4f, kShort);
    // With an attack of 0.07 s this hiss peaks at 0.11 s, well behind the snap, so it reads as a
    // burn following the pinch.
    m.noise(0.04f, 0.12f, 6000.0f, 0.35f, {0.07f, 0.15f, 0.4f, 0.1f}, 0.55f, kLong);
    constexpr std::array<Burst, 8> kEmbers = {{{0.0632772f, 13158.0f}, {0.100962f, 10982.4f}, {0.1278888f, 11014.8f},
                                               {0.1560552f, 12328.2f}, {0.1903476f, 10426.8f}, {0.2120376f, 12270.0f},
                                               {0.2451936f, 12231.6f}, {0.280596f, 12257.4f}}};
    bursts(m, kEmbers, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int) { return 0.16f; });
    m.tone(0.05f, 0.2f, 700.0f, 240.0f, pulse(0.125f), {0.04f, 0.2f, 0.0f, 0.05f}, 0.1f);
    Mix::echo(m.samples, 0.09f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm cinder_crab_damage() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 190.0f, 90.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.55f);
    constexpr std::array<Burst, 5> kEmbers = {{{0.02688f, 12140.0f}, {0.042004f, 12567.0f}, {0.064834f, 17022.5f},
                                               {0.091864996f, 12792.4f}, {0.108375f, 15560.9f}}};
    bursts(m, kEmbers, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.25f * (1.0f - 0.15f * at(k)); });
    // Note 77 falling to 0.88 of its pitch.
    m.tone(0.03f, 0.0f, 698.4565f, 614.6417f, pulse(0.25f), {0.001f, 0.1f, 0.0f, 0.01f}, 0.22f);
    // The products keep the base length of 0.1 s visible; scale all three together to make the
    // hiss longer or shorter.
    m.noise(0.05f, 0.8f * 0.1f, 20000.0f, 0.9f, {0.02f, 0.6f * 0.1f, 0.5f, 0.8f * 0.1f}, 0.25f, kLong);
    return std::move(m).render(0.8f);
}

Pcm cinder_crab_destroyed() {
    Mix m(1.5f);
    // Four cracks of falling strength, each with three snaps.
    constexpr std::array<float, 4> kCracks = {0.0f, 0.14f, 0.3f, 0.5f};
    constexpr std::array<std::array<float, 3>, 4> kSnaps = {{{16208.0f, 11995.2f, 12723.2f},
                                                             {14240.8f, 14608.8f, 11462.4f},
                                                             {17190.4f, 10161.6f, 17343.2f},
                                                             {12353.6f, 14218.4f, 13628.0f}}};
    for (int k = 0; k < 4; ++k) {
        const float s = kCracks[k];
        // Strength runs 1, 0.82, 0.64, 0.46 and scales the snaps as well, while the thump's
        // starting pitch drops from 200 to 125 Hz.
        const float x = 1.0f - 0.18f * at(k);
        const float f = 200.0f - 25.0f * at(k);
        m.noise(s, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.4f * x, kLong);
        m.noise(s, 0.0f, 4000.0f, 0.4f, {0.001f, 0.07f, 0.0f, 0.01f}, 0.45f * x, kLong);
        m.tone(s, 0.0f, f, 0.4f * f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.6f * x);
        for (int j = 0; j < 3; ++j) {
            // The first index is the crack and the second the snap; the three snaps follow at 0,
            // 12 and 24 ms.
            m.noise(s + 0.012f * at(j), 0.0f, kSnaps[k][j], 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.25f * x, kShort);
        }
    }
    // The collapse and its rising sparks.
    m.noise(0.1f, 0.6f, 1500.0f, 0.12f, {0.08f, 0.3f, 0.7f, 0.4f}, 0.5f, kLong);
    m.noise(0.12f, 0.4f, 20000.0f, 0.9f, {0.02f, 0.3f, 0.5f, 0.4f}, 0.22f, kLong);
    constexpr std::array<std::pair<float, float>, 10> kSparks = {
        {{0.366904f, 302.94f}, {0.449752f, 200.3f}, {0.55988395f, 294.97998f}, {0.634028f, 220.56f},
         {0.72067606f, 221.5f}, {0.805656f, 271.76f}, {0.904684f, 331.02002f}, {1.01038f, 275.02002f},
         {1.0811961f, 264.08002f}, {1.19806f, 368.38f}}};
    for (int k = 0; k < 10; ++k) {
        const auto [s, f] = kSparks[k];
        // Each spark rises an octave. The last starts at about 1.2 s with gain 0.075, which leaves
        // room for its echoes in the 1.5 s buffer.
        m.tone(s, 0.0f, f, 2.0f * f, tri, {0.001f, 0.04f, 0.0f, 0.01f}, 0.3f * (1.0f - at(k) / 12.0f));
    }
    // The two clacks fall between the cracks at 0.14, 0.3 and 0.5 s, so their notes are not buried
    // under a hit.
    clack(m, 0.2f, 659.2551f, 0.8f);
    clack(m, 0.4f, 698.4565f, 0.6f);
    // Note 71 sagging to 0.84 of its pitch.
    m.tone(0.62f, 0.25f, 493.8833f, 414.86197f, pulse(0.25f), {0.003f, 0.12f, 0.4f, 0.25f}, 0.18f, kVibrato);
    Mix::echo(m.samples, 0.13f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm magma_toad_spit() {
    Mix m(0.65f);
    // Three rising croaks on notes 57, 60 and 64, then the spit and its sizzle.
    constexpr std::array<float, 3> kCroaks = {220.0f, 261.62555f, 329.62756f};
    for (int k = 0; k < 3; ++k) {
        // Equal start and end pitches keep each croak level, so the rise comes from the steps
        // between them. They last 0.05 s but start 0.045 s apart, and the third ends at 0.14 s,
        // just after the spit begins.
        croak(m, 0.045f * at(k), 0.05f, kCroaks[k], kCroaks[k], 38.0f, 0.7f);
        m.noise(0.045f * at(k), 0.0f, 2000.0f, 0.2f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    }
    m.noise(0.13f, 0.0f, 7000.0f, 0.5f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.13f, 0.0f, 520.0f, 150.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.55f);
    // This pulse rises while the triangle above falls.
    m.tone(0.13f, 0.0f, 300.0f, 750.0f, pulse(0.5f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.2f);
    m.noise(0.14f, 0.1f, 24000.0f, 1.0f, {0.01f, 0.1f, 0.4f, 0.2f}, 0.22f, kLong);
    // Eight slots of about 0.044 s; even with a hash of 1 the last crackle starts by 0.492 s,
    // inside the 0.65 s buffer.
    sizzle(m, 0.15f, 0.35f, 8, 0.22f);
    Mix::echo(m.samples, 0.1f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm magma_toad_splash() {
    Mix m(0.55f);
    m.noise(0.0f, 0.0f, 2600.0f, 0.2f, {0.001f, 0.18f, 0.0f, 0.01f}, 0.7f, kLong);
    m.tone(0.0f, 0.0f, 180.0f, 55.0f, tri, {0.001f, 0.18f, 0.0f, 0.01f}, 0.6f);
    m.tone(0.0f, 0.0f, 260.0f, 90.0f, pulse(0.5f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.0f, 0.0f, 12000.0f, 0.8f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    m.noise(0.03f, 0.08f, 22000.0f, 0.9f, {0.02f, 0.1f, 0.4f, 0.2f}, 0.2f, kLong);
    // Slots are 0.04 s wide, so the last crackle starts by 0.432 s and still fits in the 0.55 s
    // buffer.
    sizzle(m, 0.04f, 0.4f, 10, 0.25f);
    Mix::echo(m.samples, 0.09f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm magma_toad_damage() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.5f, kLong);
    m.noise(0.0f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.3f, kLong);
    m.tone(0.0f, 0.0f, 200.0f, 80.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.5f);
    constexpr std::array<Burst, 4> kDrops = {
        {{0.016501f, 14211.2f}, {0.039001f, 18810.4f}, {0.062434f, 13186.4f}, {0.084768f, 14621.6f}}};
    bursts(m, kDrops, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f}, [](int k) { return 0.22f * (1.0f - 0.2f * at(k)); });
    // Note 60 falling to 0.85 of its pitch.
    croak(m, 0.03f, 0.13f, 261.62555f, 222.38173f, 34.0f, 0.75f);
    return std::move(m).render(0.8f);
}

Pcm magma_toad_destroyed() {
    Mix m(1.6f);
    // Three sinking croaks, each slower, then the burst at 0.85 s.
    croak(m, 0.0f, 0.17f, 329.62756f, 319.73874f, 34.0f, 0.75f);
    croak(m, 0.2f, 0.19f, 261.62555f, 248.54427f, 30.0f, 0.7f);
    // The release of this croak runs from 0.77 to 0.92 s, so the burst at 0.85 s lands on the
    // dying voice instead of after a silence.
    croak(m, 0.42f, 0.5f, 220.0f, 132.0f, 22.0f, 0.7f);
    // This line and the next four all count from 0.85 s; to move the burst, change every one of
    // them.
    m.noise(0.85f, 0.0f, 1800.0f, 0.15f, {0.001f, 0.3f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.85f, 0.0f, 120.0f, 40.0f, tri, {0.001f, 0.3f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.85f + 0.05f, 0.3f, 1200.0f, 0.1f, {0.05f, 0.2f, 0.6f, 0.3f}, 0.25f, kLong);
    m.noise(0.85f + 0.05f, 0.2f, 22000.0f, 0.9f, {0.05f, 0.2f, 0.5f, 0.4f}, 0.1f, kLong);
    // The last of the nine crackles can start as late as about 1.537 s and its chirp takes about
    // 0.04 s more, so little of the 1.6 s buffer is left over.
    sizzle(m, 0.85f + 0.1f, 0.6f, 9, 0.22f);
    Mix::echo(m.samples, 0.12f, 0.25f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::volcanic
