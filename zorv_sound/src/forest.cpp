/*
 * Synthesises the sounds of two forest creatures, the quillhog and the puffcap. Each effect
 * creates a Mix of fixed length, adds tones, noise and pitch bends at set times, and hands it over
 * to render by move, so the Mix is finished after that call. Where an echo is used, it runs after
 * the last layer and before render, so that it covers the whole sound. Scattered details take
 * their variation from hash_unit and jitter with fixed seeds, not from a running random state.
 */
#include "zorv_sound/forest.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::forest {

using namespace recipe;

namespace {

// The quillhog's squeal: an exponential glide from f0 to f1 over T, then f1, fluttering at 31 Hz.
auto squeal(float f0, float f1, float span) {
    // Captures by copy because the curve is called after squeal has returned. Halfway through the
    // span the pitch is the geometric mean: 1350 to 1050 Hz passes about 1191 Hz, before the
    // flutter. f0 and span must not be zero, as both are divisors.
    return [=](float t) {
        return f0 * engine::maths::pow(f1 / f0, std::fmin(t / span, 1.0f)) * (1.0f + 0.04f * engine::maths::sin(194.77875f * t));
    };
}

}  // namespace

// Adds count clicks about 9 ms apart, each a short falling tone with a noise tick. Seeds depend
// only on the click's index, so every call repeats the same pattern from its own start. As long as
// hash_unit stays within 0 to 1, the 6 ms shift cannot reorder the clicks.
void rattle(Mix& mix, float start, std::uint32_t count, float gain) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const float t = 0.009f * static_cast<float>(i) + start + 0.006f * hash_unit(2000 + i);
        const float f = 900.0f + 600.0f * hash_unit(2010 + i);
        mix.tone(t, 0.0f, f, 0.7f * f, tri, {0.001f, 0.01f, 0.0f, 0.01f}, 0.5f * gain);
        mix.noise(t, 0.0f, 7000.0f + 6000.0f * hash_unit(2020 + i), 1.0f, {0.001f, 0.006f, 0.0f, 0.005f}, 0.45f * gain,
                  kShort);
    }
}

Pcm quillhog_fling() {
    Mix m(0.55f);
    // The fourteenth click is due at 13 × 0.009 = 0.117 s, so the rattle runs right up to the
    // launch layers at 0.12 s.
    rattle(m, 0.0f, 14, 0.4f);
    m.note(0.0f, 0.0f, 81, pulse(0.25f), {0.002f, 0.05f, 0.0f, 0.02f}, 0.22f);
    m.note(0.055f, 0.0f, 86, pulse(0.25f), {0.002f, 0.05f, 0.0f, 0.02f}, 0.24f);
    m.tone(0.12f, 0.0f, 650.0f, 220.0f, tri, {0.001f, 0.03f, 0.0f, 0.01f}, 0.45f);
    // From note 84 the pitch leaps to 2.4 times in 0.06 s while sinking by 60 % over 0.3 s.
    m.bend(0.12f, 0.18f, [](float t) {
        // Both factors act at once: at 0.06 s the pitch is 1046.5 × 2.4 × 0.88, about 2210 Hz, and
        // at 0.3 s, as the release ends, it is down to about 1005 Hz.
        return 1046.5022f * (1.0f + 1.4f * std::min(t / 0.06f, 1.0f)) * (1.0f - 0.6f * std::min(t / 0.3f, 1.0f));
    }, pulse(0.125f), {0.004f, 0.08f, 0.6f, 0.12f}, 0.2f);
    m.noise(0.12f, 0.04f, 8000.0f, 0.35f, {0.01f, 0.14f, 0.0f, 0.03f}, 0.45f, kLong);
    Mix::echo(m.samples, 0.1f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm quillhog_strike() {
    Mix m(0.45f);
    m.tone(0.0f, 0.0f, 270.0f, 110.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.7f);
    m.tone(0.0f, 0.0f, 540.0f, 300.0f, pulse(0.5f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.25f);
    m.noise(0.0f, 0.0f, 9000.0f, 0.7f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.35f, kLong);
    // Wobbles 7 % around 640 Hz at 34 Hz, between about 595 and 685 Hz.
    m.bend(0.01f, 0.0f, [](float t) { return 640.0f * (1.0f + 0.07f * engine::maths::sin(213.62831f * t)); }, tri,
           {0.003f, 0.3f, 0.0f, 0.02f}, 0.32f);
    Mix::echo(m.samples, 0.08f, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm quillhog_damage() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 12000.0f, 0.8f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 220.0f, 100.0f, tri, {0.001f, 0.07f, 0.0f, 0.01f}, 0.4f);
    // Length plus release, 0.132 + 0.088, equals the 0.22 s glide, so the pitch reaches 1050 Hz
    // just as the squeal falls silent. Change these values together.
    m.bend(0.0f, 0.132f, squeal(1350.0f, 1050.0f, 0.22f), pulse(0.25f), {0.006f, 0.066f, 0.6f, 0.088f}, 0.3f);
    rattle(m, 0.12f, 10, 0.35f);
    return std::move(m).render(0.8f);
}

Pcm quillhog_destroyed() {
    Mix m(1.35f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.4f, {0.001f, 0.15f, 0.0f, 0.01f}, 0.4f, kLong);
    rattle(m, 0.0f, 12, 0.45f);
    // Sixteen flying quills.
    for (int i = 0; i < 16; ++i) {
        // Fades the quills without reaching zero: the last has weight 1 - 15/18, about 0.17.
        const float w = 1.0f - at(i) / 18.0f;
        const float t = 0.035f * at(i) + 0.08f + 0.02f * jitter(2030, i);
        const float f = 1600.0f + 1400.0f * jitter(2050, i);
        m.noise(t, 0.0f, 8000.0f + 6000.0f * jitter(2040, i), 1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, 0.25f * w, kShort);
        m.tone(t, 0.0f, f, 0.6f * f, pulse(0.125f), {0.001f, 0.04f, 0.0f, 0.01f}, 0.08f * w);
    }
    // Timed like the squeal in quillhog_damage: 0.252 + 0.168 gives the 0.42 s span.
    m.bend(0.1f, 0.252f, squeal(1450.0f, 620.0f, 0.42f), pulse(0.25f), {0.006f, 0.126f, 0.6f, 0.168f}, 0.3f);
    m.tone(0.52f, 0.0f, 140.0f, 50.0f, tri, {0.001f, 0.2f, 0.0f, 0.01f}, 0.5f);
    m.note(0.62f, 0.0f, 81, pulse(0.25f), {0.002f, 0.08f, 0.0f, 0.02f}, 0.2f);
    // Note 86 sagging, then note 84 falling to note 81.
    m.tone(0.76f, 0.06f, 1174.6591f, 1104.1796f, pulse(0.25f), {0.003f, 0.1f, 0.3f, 0.05f}, 0.18f);
    // Ends at 0.98 + 0.2 + 0.15 = 1.33 s, just inside the 1.35 s mix; a longer note needs a longer
    // Mix.
    m.tone(0.98f, 0.2f, 1046.5022f, 880.0f, pulse(0.25f), {0.005f, 0.15f, 0.5f, 0.15f}, 0.15f, kVibrato);
    Mix::echo(m.samples, 0.12f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm puffcap_puff() {
    Mix m(0.65f);
    m.noise(0.0f, 0.02f, 1800.0f, 0.1f, {0.006f, 0.18f, 0.0f, 0.03f}, 0.7f, kLong);
    m.tone(0.0f, 0.0f, 110.0f, 55.0f, tri, {0.001f, 0.15f, 0.0f, 0.01f}, 0.45f);
    // A falling triad on notes 53, 50 and 45, each scooping up from 0.7 of its pitch.
    constexpr std::array<float, 3> kTriad = {174.61412f, 146.83238f, 110.0f};
    for (int k = 0; k < 3; ++k) {
        const float s = 0.07f * at(k);
        const float f = kTriad[k];
        m.tone(s, 0.0f, 0.7f * f, f, tri, {0.005f, 0.1f, 0.0f, 0.03f}, 0.45f);
        // Doubles each note an octave up at 0.3 of its gain, with the same scoop so the two stay
        // in tune.
        m.tone(s, 0.0f, 0.7f * 2.0f * f, 2.0f * f, pulse(0.25f), {0.005f, 0.1f, 0.0f, 0.03f}, 0.135f);
    }
    m.noise(0.02f, 0.18f, 12000.0f, 0.6f, {0.03f, 0.12f, 0.55f, 0.2f}, 0.42f, kLong);
    for (int i = 0; i < 12; ++i) {
        // (i + jitter)·0.4/12 + 0.05, in that order.
        const float s = (at(i) + 0.8f * jitter(2060, i)) * 0.4f / 12.0f + 0.05f;
        // The gain falls from 0.16 to about 0.034 on the twelfth grain.
        m.noise(s, 0.0f, 16000.0f + 8000.0f * jitter(2070, i), 1.0f, {0.001f, 0.01f, 0.0f, 0.005f},
                0.16f * (1.0f - at(i) / 14.0f), kShort);
    }
    Mix::echo(m.samples, 0.1f, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm puffcap_damage() {
    Mix m(0.4f);
    m.tone(0.0f, 0.0f, 180.0f, 80.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.55f);
    m.noise(0.0f, 0.0f, 2000.0f, 0.15f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.03f, 0.0f, 11000.0f, 0.5f, {0.01f, 0.25f, 0.0f, 0.03f}, 0.22f, kLong);
    // Note 62 sagging to 0.8 of its pitch.
    m.tone(0.05f, 0.1f, 293.66476f, 234.93181f, pulse(0.25f), {0.01f, 0.08f, 0.5f, 0.06f}, 0.22f);
    return std::move(m).render(0.75f);
}

// (i + jitter)·0.9·0.0625 + 0.1, in that order.
float puffcap_spore(int i) { return (at(i) + 0.8f * jitter(2060, i)) * 0.9f * 0.0625f + 0.1f; }

Pcm puffcap_destroyed() {
    Mix m(1.35f);
    m.tone(0.0f, 0.0f, 300.0f, 70.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.7f);
    m.noise(0.0f, 0.0f, 3000.0f, 0.25f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.6f, kLong);
    m.noise(0.0f, 0.0f, 1200.0f, 0.1f, {0.001f, 0.25f, 0.0f, 0.01f}, 0.5f, kLong);
    m.noise(0.02f, 0.1f, 10000.0f, 0.5f, {0.05f, 0.8f, 0.0f, 0.1f}, 0.22f, kLong);
    // Spores are 0.9 × 0.0625 = 0.05625 s apart, so the last is due at about 0.94 s plus its
    // jitter. They use the same jitter seeds as the grains in puffcap_puff.
    for (int i = 0; i < 16; ++i) {
        m.noise(puffcap_spore(i), 0.0f, 16000.0f + 8000.0f * jitter(2070, i), 1.0f, {0.001f, 0.01f, 0.0f, 0.005f},
                0.12f * (1.0f - at(i) / 18.0f), kShort);
    }
    // Note 53 and its octave scooping up, note 50 falling, then a low sigh.
    m.tone(0.25f, 0.0f, 122.22988f, 174.61412f, tri, {0.005f, 0.14f, 0.0f, 0.03f}, 0.45f);
    // Start and end are both twice those of the tone above, at 0.3 of its gain, as in the triad of
    // puffcap_puff.
    m.tone(0.25f, 0.0f, 244.45976f, 349.22824f, pulse(0.25f), {0.005f, 0.14f, 0.0f, 0.03f}, 0.135f);
    m.tone(0.45f, 0.05f, 146.83238f, 135.0858f, tri, {0.01f, 0.15f, 0.2f, 0.05f}, 0.4f);
    m.tone(0.7f, 0.35f, 110.0f, 82.5f, tri, {0.02f, 0.2f, 0.6f, 0.25f}, 0.45f, kVibrato);
    // Falls by the same ratio as the lower tone, to 0.75, which keeps the octave; both end at 1.3
    // s, inside the mix.
    m.tone(0.7f, 0.35f, 220.0f, 165.0f, pulse(0.25f), {0.02f, 0.2f, 0.4f, 0.25f}, 0.1f);
    m.noise(0.5f, 0.2f, 2400.0f, 0.08f, {0.15f, 0.4f, 0.4f, 0.3f}, 0.35f, kLong);
    Mix::echo(m.samples, 0.13f, 0.25f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::forest
