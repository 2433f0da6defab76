/*
 * Builds the void stage's one-shot sounds, each recipe returning a finished Pcm. A recipe opens a
 * Mix, places tones, noises and bends in it at fixed times in seconds, and lets fm_ping add bell
 * partials straight into the same samples. Layers that must be reversed, clipped or wobbled on
 * their own are built in a second Mix, shaped there, and only then added to the main one. Where a
 * recipe has an echo, it runs after every voice and layer is in place, so that it covers them all,
 * and render comes last. Varied pitches and times come from hashes of constant keys.
 */
#include "zorv_sound/void_stage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::void_stage {

using namespace recipe;

// Adds to what out already holds, so partials can be stacked in any order. A start at or past the
// end of out writes nothing, and a ring that runs over the end is cut there, so callers may place
// late pings without checking room.
void fm_ping(std::span<float> out, float start, float f, float ratio, float index, const Envelope& e, float gain) {
    // The extent and level of a duration-0 voice; the modulation depth follows the level.
    const detail::Shaper shaper(0.0f, e);
    const std::size_t first = sample_index(start);
    if (first >= out.size()) return;
    const std::size_t room = out.size() - first;
    const float carrier_step = f / 32000.0f;
    const float modulator_step = ratio * f / 32000.0f;
    float pc = 0.0f;
    float pm = 0.0f;
    for (std::size_t i = 0; i < shaper.count && i < room; ++i) {
        // Both phases count cycles, not radians, and drop their whole part at each step. They stay
        // below 1, which keeps float precision steady through a long ring.
        pc = pc + carrier_step;
        pc = pc - std::trunc(pc);
        pm = pm + modulator_step;
        pm = pm - std::trunc(pm);
        const float level = shaper.level(static_cast<float>(i) / 32000.0f);
        // The index is multiplied by the envelope level, so the overtones fade along with the
        // loudness: with index 2.2 and level 0.5 the modulation depth is 1.1.
        const float y = engine::maths::sin(6.2831855f * pc + index * level * engine::maths::sin(6.2831855f * pm));
        // The wave is rounded before the envelope is applied, so the steps shrink with the level
        // and a quiet tail keeps its coarse shape. A full peak of 1 gives round(31.5) = 32,
        // slightly over 1 once divided back.
        out[first + i] += std::round(31.5f * y) / 31.5f * level * gain;
    }
}

std::size_t fm_ping_samples(const Envelope& e) { return detail::Shaper(0.0f, e).count; }

// Clicks are 17 ms apart with up to 8 ms of hashed delay, so they keep their order while hash_unit
// stays within 0 to 1. The three key ranges start 10 apart: a count above 10 would make the times
// and pitches share keys.
void chitter(Mix& mix, float start, std::uint32_t count, float gain) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const float t = 0.017f * static_cast<float>(i) + start + 0.008f * hash_unit(800 + i);
        const float f = 1900.0f + 1800.0f * hash_unit(810 + i);
        mix.tone(t, 0.0f, f, 0.8f * f, pulse(0.25f), {0.001f, 0.012f, 0.0f, 0.01f}, 0.5f * gain);
        mix.noise(t, 0.0f, 12000.0f + 8000.0f * hash_unit(820 + i), 1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, 0.6f * gain,
                  kShort);
    }
}

// A burst and a falling thud, then four short grains about 18 ms apart whose gains step down as
// 0.5, 0.41, 0.32 and 0.23 of gain. It uses keys key to key + 3 and key + 10 to key + 13, so
// separate cracks need keys spaced clear of both ranges.
void glass_crack(Mix& mix, float start, std::uint32_t key, float gain) {
    mix.noise(start, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, gain, kLong);
    mix.tone(start, 0.0f, 280.0f, 100.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.9f * gain);
    for (std::uint32_t j = 0; j < 4; ++j) {
        const float s = start + 0.01f + 0.018f * static_cast<float>(j) + 0.008f * hash_unit(key + j);
        mix.noise(s, 0.0f, 15000.0f + 8000.0f * hash_unit(key + 10 + j), 1.0f, {0.001f, 0.01f, 0.0f, 0.005f},
                  0.5f * gain * (1.0f - 0.18f * static_cast<float>(j)), kShort);
    }
}

// Four partials at ratios that are not whole numbers, which gives the glassy, unpitched ring. They
// start together and their weights sum to 1.25, so the peak can pass gain.
void shimmer(std::span<float> samples, float start, float frequency, float decay, float gain) {
    constexpr std::array<std::pair<float, float>, 4> kPartials = {{{1.0f, 0.5f}, {1.37f, 0.35f}, {2.11f, 0.25f}, {2.92f, 0.15f}}};
    for (const auto& [r, w] : kPartials) {
        fm_ping(samples, start, r * frequency, 3.5f, 2.2f, {0.002f, decay, 0.0f, 0.02f}, w * gain);
    }
}

namespace {

struct Grain {
    float start, clock, gain;
};

// Every grain shares one envelope; only its start, noise clock and gain differ.
void grains(Mix& m, std::span<const Grain> list, const Envelope& e) {
    for (const auto& g : list) m.noise(g.start, 0.0f, g.clock, 1.0f, e, g.gain, kShort);
}

}  // namespace

Pcm lurker_lash() {
    Mix m(0.65f);
    chitter(m, 0.0f, 10, 0.5f);
    // The lash draws back, then cracks.
    m.noise(0.08f, 0.06f, 8000.0f, 0.35f, {0.12f, 0.08f, 0.0f, 0.03f}, 0.55f, kLong);
    m.tone(0.08f, 0.15f, 300.0f, 1200.0f, pulse(0.125f), {0.1f, 0.1f, 0.0f, 0.03f}, 0.08f);
    // The crack at 0.26 s is bright and very short; the darker body enters 10 ms later and carries
    // the weight of the hit.
    m.noise(0.26f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.26f, 0.0f, 3200.0f, 900.0f, pulse(0.5f), {0.001f, 0.02f, 0.0f, 0.01f}, 0.25f);
    m.noise(0.27f, 0.0f, 2400.0f, 0.18f, {0.001f, 0.16f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.27f, 0.0f, 520.0f, 170.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.45f);
    Mix::echo(m.samples, 0.1f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm lurker_pull() {
    Mix m(0.8f);
    // The pull rises over 0.34 s with an 11 Hz wobble, then the target lands.
    m.bend(0.0f, 0.34f, [](float t) {
        // The pitch climbs from 140 Hz to 140 × 3.6 = 504 Hz, give or take 4 percent of wobble.
        // The min holds the climb at its top should t pass 0.34 s.
        return 140.0f * (1.0f + 2.6f * std::min(t / 0.34f, 1.0f)) * (1.0f + 0.04f * engine::maths::sin(69.11504f * t));
    }, pulse(0.25f), {0.04f, 0.3f, 0.7f, 0.03f}, 0.2f);
    m.tone(0.34f, 0.0f, 620.0f, 110.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.5f);
    m.noise(0.34f, 0.0f, 2000.0f, 0.15f, {0.001f, 0.16f, 0.0f, 0.01f}, 0.45f, kLong);
    // The drag noise gets its own Mix because the loop below scales every sample; done in m, it
    // would also wobble the pull and the landing.
    Mix drag(0.8f);
    drag.noise(0.34f, 0.25f, 4500.0f, 0.35f, {0.02f, 0.1f, 0.7f, 0.1f}, 1.0f, kLong);
    for (std::size_t i = 0; i < drag.samples.size(); ++i) {
        // A 28 Hz tremolo, since 175.9292 is 28 × 2π, swinging the gain between 0.1 and 1.
        drag.samples[i] *= 0.55f + 0.45f * engine::maths::sin(static_cast<float>(i) / 32000.0f * 175.9292f);
    }
    add_layer(m, std::move(drag), 0.0f, 0.4f);
    m.tone(0.66f, 0.0f, 120.0f, 50.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.4f);
    return std::move(m).render(0.8f);
}

Pcm lurker_damage() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 16000.0f, 0.9f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f, kLong);
    m.noise(0.0f, 0.0f, 2200.0f, 0.2f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f, kLong);
    // A cry that sinks from 1150 Hz to 926 Hz at 0.16 s, shaken by 8 percent at 38 Hz.
    m.bend(0.0f, 0.16f, [](float t) { return (1150.0f - 1400.0f * t) * (1.0f + 0.08f * engine::maths::sin(238.76105f * t)); },
           pulse(0.25f), {0.005f, 0.1f, 0.5f, 0.08f}, 0.26f);
    chitter(m, 0.14f, 6, 0.35f);
    return std::move(m).render(0.8f);
}

// Pings come 70 ms apart from 0.81 s, just after the thud at 0.75 s. The 30 ms of jitter is less
// than the spacing, so they stay in order.
float lurker_ping_start(int k) { return 0.07f * at(k) + 0.81f + 0.03f * jitter(840, k); }

Pcm lurker_destroyed() {
    Mix m(1.5f);
    // A rush played backwards swells to the thud at 0.75 s.
    Mix rush(0.75f);
    rush.noise(0.0f, 0.0f, 6000.0f, 0.35f, {0.001f, 0.75f, 0.0f, 0.01f}, 0.8f, kLong);
    rush.noise(0.0f, 0.0f, 1400.0f, 0.1f, {0.001f, 0.6f, 0.0f, 0.01f}, 0.7f, kLong);
    rush.tone(0.0f, 0.0f, 900.0f, 120.0f, tri, {0.001f, 0.75f, 0.0f, 0.01f}, 0.35f);
    // The voices decay from their first instant, so reversing puts the loudest point at the end of
    // the 0.75 s buffer. That length must match the thud's start time, and the reversal must come
    // before the layer is added.
    reverse(rush);
    add_layer(m, std::move(rush), 0.0f, 1.0f);
    m.tone(0.3f, 0.4f, 300.0f, 1600.0f, pulse(0.125f), {0.2f, 0.25f, 0.4f, 0.03f}, 0.1f, kVibrato);
    m.tone(0.75f, 0.0f, 160.0f, 32.0f, tri, {0.001f, 0.35f, 0.0f, 0.01f}, 0.8f);
    m.noise(0.75f, 0.0f, 5000.0f, 0.6f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f, kLong);
    for (int k = 0; k < 8; ++k) {
        fm_ping(m.samples, lurker_ping_start(k), 1800.0f + 1800.0f * jitter(850, k), 3.5f, 2.2f,
                {0.002f, 0.35f, 0.0f, 0.02f}, 0.09f * (1.0f - at(k) / 9.0f));
    }
    Mix::echo(m.samples, 0.13f, 0.28f);
    return std::move(m).render(0.85f);
}

Pcm abyss_fall() {
    Mix m(2.2f);
    // The two tones stay an octave apart for the whole fall, 1900 over 950 Hz down to 160 over 80
    // Hz.
    m.tone(0.0f, 1.1f, 1900.0f, 160.0f, pulse(0.125f), {0.02f, 1.2f, 0.0f, 0.05f}, 0.3f);
    m.tone(0.0f, 1.1f, 950.0f, 80.0f, tri, {0.02f, 1.0f, 0.0f, 0.05f}, 0.35f);
    m.noise(0.0f, 0.2f, 9000.0f, 0.3f, {0.05f, 0.9f, 0.0f, 0.05f}, 0.3f, kLong);
    Mix::echo(m.samples, 0.22f, 0.42f);
    return std::move(m).render(0.8f);
}

Pcm void_crystal_damage() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 260.0f, 110.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.6f);
    shimmer(m.samples, 0.0f, 1245.0f, 0.45f, 0.8f);
    constexpr std::array<Grain, 5> kSplinters = {{{0.016633f, 20675.2f, 0.25f},
                                                  {0.041711f, 15261.6f, 0.2125f},
                                                  {0.0683f, 15432.0f, 0.175f},
                                                  {0.090385f, 20390.4f, 0.1375f},
                                                  {0.110094f, 17666.4f, 0.1f}}};
    grains(m, kSplinters, {0.001f, 0.01f, 0.0f, 0.005f});
    Mix::echo(m.samples, 0.08f, 0.22f);
    return std::move(m).render(0.8f);
}

Pcm void_crystal_destroyed() {
    Mix m(1.4f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.25f, kLong);
    m.noise(0.0f, 0.0f, 4000.0f, 0.3f, {0.001f, 0.25f, 0.0f, 0.01f}, 0.3f, kLong);
    m.tone(0.0f, 0.0f, 170.0f, 45.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.4f);
    shimmer(m.samples, 0.0f, 830.0f, 0.7f, 0.6f);
    // The second shimmer lies about a tritone above the first, 1175 against 830 Hz, and enters 30
    // ms later.
    shimmer(m.samples, 0.03f, 1175.0f, 0.55f, 0.4f);
    m.tone(0.02f, 0.3f, 700.0f, 90.0f, tri, {0.01f, 0.4f, 0.2f, 0.1f}, 0.16f, kVibrato);
    // Sixteen ringing shards.
    for (int i = 0; i < 16; ++i) {
        // Shards fade evenly, from weight 1 for the first to 1 - 15/18, or one sixth, for the
        // last.
        const float w = 1.0f - at(i) / 18.0f;
        const float s = 0.05f * at(i) + 0.04f + 0.03f * jitter(880, i);
        const float f = 2200.0f + 3400.0f * jitter(890, i);
        const float decay = 0.08f + 0.08f * jitter(900, i);
        fm_ping(m.samples, s, f, 3.5f, 2.2f, {0.002f, decay, 0.0f, 0.02f}, 0.28f * w);
        m.noise(s, 0.0f, 18000.0f + 6000.0f * jitter(910, i), 1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, 0.1f * w, kShort);
    }
    Mix::echo(m.samples, 0.1f, 0.28f);
    return std::move(m).render(0.85f);
}

Pcm phase_shade_swap() {
    Mix m(0.85f);
    // The shade leaves backwards, then arrives as bells on notes 72 and 84.
    Mix leave(0.24f);
    leave.noise(0.0f, 0.0f, 4000.0f, 0.3f, {0.001f, 0.24f, 0.0f, 0.01f}, 0.6f, kLong);
    leave.noise(0.0f, 0.0f, 1200.0f, 0.1f, {0.001f, 0.24f, 0.0f, 0.01f}, 0.5f, kLong);
    fm_ping(leave.samples, 0.0f, 554.3653f, 2.0f, 1.3f, {0.003f, 0.24f, 0.0f, 0.03f}, 0.35f);
    fm_ping(leave.samples, 0.12f, 391.99542f, 2.0f, 1.3f, {0.003f, 0.12f, 0.0f, 0.03f}, 0.35f);
    // Reversal also swaps the order of the two bells: the one written at 0.12 s now peaks at 0.12
    // s, and the one written at 0 s peaks at 0.24 s, right where the arrival bells start.
    reverse(leave);
    add_layer(m, std::move(leave), 0.0f, 1.0f);
    fm_ping(m.samples, 0.24f, 523.2511f, 2.0f, 1.3f, {0.003f, 0.55f, 0.0f, 0.03f}, 0.45f);
    fm_ping(m.samples, 0.25f, 1046.5022f, 2.0f, 1.3f, {0.003f, 0.4f, 0.0f, 0.03f}, 0.15f);
    shimmer(m.samples, 0.26f, 1046.5022f, 0.4f, 0.3f);
    m.tone(0.24f, 0.0f, 110.0f, 45.0f, tri, {0.001f, 0.15f, 0.0f, 0.01f}, 0.35f);
    Mix::echo(m.samples, 0.12f, 0.3f);
    return std::move(m).render(0.8f);
}

// The shade's 90 Hz gate: full where the sine is above 0, 0.35 elsewhere, 0 included.
float shade_gate(std::size_t i) { return engine::maths::sin(static_cast<float>(i) / 32000.0f * 565.4867f) > 0.0f ? 1.0f : 0.35f; }

Pcm phase_shade_damage() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 14000.0f, 0.9f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    m.tone(0.0f, 0.0f, 210.0f, 90.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.5f);
    Mix flicker(0.45f);
    flicker.noise(0.0f, 0.12f, 6000.0f, 0.5f, {0.01f, 0.2f, 0.0f, 0.05f}, 0.6f, kLong);
    flicker.noise(0.0f, 0.1f, 3000.0f, 1.0f, {0.005f, 0.18f, 0.0f, 0.05f}, 0.25f, kShort);
    for (std::size_t i = 0; i < flicker.samples.size(); ++i) {
        // The gate follows the clipping so that its dips survive. A sample of 0.4 grows to 1.0, is
        // clipped to 0.6, and becomes 0.21 when the gate is low; gating first would let the
        // clipping flatten much of that contrast.
        flicker.samples[i] = std::clamp(2.5f * flicker.samples[i], -0.6f, 0.6f) * shade_gate(i);
    }
    add_layer(m, std::move(flicker), 0.0f, 0.7f);
    fm_ping(m.samples, 0.02f, 537.7344f, 2.0f, 1.3f, {0.005f, 0.1f, 0.4f, 0.15f}, 0.18f);
    return std::move(m).render(0.8f);
}

Pcm phase_shade_destroyed() {
    Mix m(1.6f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.4f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.25f, kLong);
    Mix fade(0.7f);
    fade.noise(0.0f, 0.0f, 3000.0f, 0.15f, {0.002f, 0.7f, 0.0f, 0.02f}, 0.7f, kLong);
    fade.tone(0.0f, 0.0f, 700.0f, 200.0f, tri, {0.001f, 0.7f, 0.0f, 0.01f}, 0.22f);
    // As in lurker_destroyed, the reversed layer swells up to its end, here 0.7 s, where the low
    // tone and first bell enter.
    reverse(fade);
    add_layer(m, std::move(fade), 0.0f, 1.0f);
    m.tone(0.7f, 0.0f, 82.0f, 41.0f, tri, {0.001f, 0.5f, 0.0f, 0.01f}, 0.45f);
    fm_ping(m.samples, 0.7f, 523.2511f, 2.0f, 1.3f, {0.003f, 0.45f, 0.0f, 0.03f}, 0.32f);
    fm_ping(m.samples, 0.85f, 554.3653f, 2.0f, 1.3f, {0.003f, 0.12f, 0.0f, 0.03f}, 0.12f);
    fm_ping(m.samples, 1.0f, 391.99542f, 2.0f, 1.3f, {0.003f, 0.5f, 0.0f, 0.03f}, 0.22f);
    Mix::echo(m.samples, 0.14f, 0.3f);
    return std::move(m).render(0.85f);
}

Pcm shardback_strike_back() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f, kLong);
    // Three claws on notes 80, 87 and 94, each with a blip an octave up.
    constexpr std::array<float, 3> kPings = {830.6094f, 1244.5079f, 1864.655f};
    constexpr std::array<float, 3> kBlips = {1661.2188f, 2489.0159f, 3729.3098f};
    for (int j = 0; j < 3; ++j) {
        const float s = 0.025f * at(j);
        fm_ping(m.samples, s, kPings[j], 3.5f, 2.2f, {0.002f, 0.4f, 0.0f, 0.02f}, 0.3f);
        m.tone(s, 0.0f, kBlips[j], kBlips[j], pulse(0.125f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.08f);
        m.noise(s, 0.0f, 18000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.2f, kShort);
    }
    // The crack, with its grains at fixed places.
    m.noise(0.16f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.5f, kLong);
    m.tone(0.16f, 0.0f, 280.0f, 100.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f);
    // These gains and the two voices above follow glass_crack at gain 0.5, but the grains are
    // written out here, so a change to glass_crack does not reach this sound.
    constexpr std::array<Grain, 4> kGrains = {{{0.1755888f, 18170.4f, 0.25f},
                                               {0.1947248f, 21012.0f, 0.205f},
                                               {0.206436f, 17035.2f, 0.16f},
                                               {0.2244736f, 20585.6f, 0.115f}}};
    grains(m, kGrains, {0.001f, 0.01f, 0.0f, 0.005f});
    shimmer(m.samples, 0.16f, 1500.0f, 0.2f, 0.3f);
    Mix::echo(m.samples, 0.08f, 0.25f);
    return std::move(m).render(0.8f);
}

Pcm shardback_damage() {
    Mix m(0.45f);
    m.tone(0.0f, 0.0f, 120.0f, 50.0f, tri, {0.001f, 0.18f, 0.0f, 0.01f}, 0.75f);
    m.noise(0.0f, 0.0f, 1500.0f, 0.15f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f, kLong);
    fm_ping(m.samples, 0.0f, 830.6094f, 3.5f, 2.2f, {0.002f, 0.4f, 0.0f, 0.02f}, 0.3f);
    fm_ping(m.samples, 0.01f, 1244.5079f, 3.5f, 2.2f, {0.002f, 0.3f, 0.0f, 0.02f}, 0.18f);
    Mix::echo(m.samples, 0.08f, 0.22f);
    return std::move(m).render(0.8f);
}

Pcm shardback_destroyed() {
    Mix m(1.6f);
    m.tone(0.0f, 0.0f, 170.0f, 45.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.45f);
    m.noise(0.0f, 0.0f, 4000.0f, 0.3f, {0.001f, 0.25f, 0.0f, 0.01f}, 0.3f, kLong);
    // Five cracks of the shell, three bells, then a falling run of pings.
    constexpr std::array<float, 5> kCracks = {0.0f, 0.09f, 0.2f, 0.33f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        // Keys step by 20, which keeps each crack's two key ranges apart from the next one's.
        // Gains fall from 0.45 to 0.18.
        glass_crack(m, kCracks[i], 1620 + 20 * static_cast<std::uint32_t>(i), 0.45f * (1.0f - 0.15f * at(i)));
    }
    fm_ping(m.samples, 0.0f, 1864.655f, 3.5f, 2.2f, {0.002f, 0.45f, 0.0f, 0.02f}, 0.3f);
    fm_ping(m.samples, 0.18f, 1244.5079f, 3.5f, 2.2f, {0.002f, 0.45f, 0.0f, 0.02f}, 0.26f);
    fm_ping(m.samples, 0.4f, 830.6094f, 3.5f, 2.2f, {0.002f, 0.7f, 0.0f, 0.02f}, 0.24f);
    constexpr std::array<int, 10> kRun = {91, 89, 87, 85, 84, 82, 80, 79, 77, 75};
    for (int i = 0; i < 10; ++i) {
        // Note 69 is 440 Hz and 12 notes make an octave, so 91 gives about 1568 Hz and 75 about
        // 622 Hz.
        const float f = 440.0f * engine::maths::pow(2.0f, static_cast<float>(kRun[i] - 69) / 12.0f);
        fm_ping(m.samples, 0.07f * at(i) + 0.5f + 0.025f * jitter(1700, i), f, 3.5f, 2.2f, {0.002f, 0.25f, 0.0f, 0.02f},
                0.14f * (1.0f - at(i) / 11.0f));
    }
    Mix::echo(m.samples, 0.11f, 0.28f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::void_stage
