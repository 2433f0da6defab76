/*
 * Synthesises five short effects, along with the timing and pitch helpers that two of them use.
 * grapple_fire places its clicks with grapple_click, while grapple_reel takes its clicks from
 * ratchet_clicks and its opening pitch from reel_start, so changing a helper changes the sound.
 * Voices add up in one buffer, an echo is applied only after the last voice, and render then
 * consumes the buffer.
 */
#include "zorv_sound/hooks.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound {

namespace pitch {

// A linear climb with a 5 percent wobble at 30 Hz: at t = 0.08 the climb alone has reached 110 *
// 1.32 = 145.2 Hz.
float reel_start(float t) { return 110.0f * (1.0f + 4.0f * t) * (1.0f + 0.05f * engine::maths::sin(recipe::kTurn * 30.0f * t)); }

}  // namespace pitch

namespace hooks {

using namespace recipe;

float grapple_click(int k) { return 0.05f + 0.024f * at(k); }

std::vector<float> ratchet_clicks() {
    std::vector<float> starts;
    float s = 0.05f;
    float gap = 0.035f;
    // The bound is the moment grapple_reel's pull tone ends, so the last click, near 0.293 s,
    // falls before the closing thud at 0.3 s.
    while (s < 0.04f + 0.26f) {
        starts.push_back(s);
        s = s + gap;
        // The gaps run 0.035, 0.0308, 0.0271 and so on. The floor of 14 ms is longer than the 12
        // ms noise click, so those clicks do not run into each other.
        gap = std::max(0.88f * gap, 0.014f);
    }
    return starts;
}

Pcm dagger_attack() {
    Mix m(0.45f);
    m.noise(0.0f, 0.05f, 14000.0f, 0.7f, {0.002f, 0.05f, 0.3f, 0.02f}, 0.2f, kShort);
    // Attack plus decay is 0.122 s, more than the 0.06 s asked for, so it sets both the note-on
    // and the glide time. The next voice sits a fifth higher.
    m.tone(0.02f, 0.06f, 2640.0f, 2700.0f, pulse(0.125f), {0.002f, 0.12f, 0.2f, 0.12f}, 0.16f);
    m.tone(0.06f, 0.06f, 3960.0f, 4050.0f, pulse(0.125f), {0.002f, 0.12f, 0.2f, 0.12f}, 0.12f);
    m.noise(0.1f, 0.08f, 6000.0f, 0.35f, {0.05f, 0.04f, 0.0f, 0.02f}, 0.35f, kLong);
    Mix::echo(m.samples, 0.05f, 0.15f);
    return std::move(m).render(0.75f);
}

Pcm dagger_strike() {
    Mix m(0.35f);
    m.noise(0.0f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.01f}, 0.3f, kLong);
    m.noise(0.0f, 0.0f, 18000.0f, 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.25f, kShort);
    m.tone(0.0f, 0.0f, 1200.0f, 500.0f, pulse(0.25f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.25f);
    m.tone(0.0f, 0.0f, 260.0f, 120.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.4f);
    m.tone(0.07f, 0.0f, 3520.0f, 3400.0f, pulse(0.125f), {0.001f, 0.12f, 0.0f, 0.01f}, 0.1f);
    return std::move(m).render(0.6f);
}

Pcm grapple_fire() {
    Mix m(0.5f);
    m.noise(0.0f, 0.03f, 9000.0f, 0.5f, {0.001f, 0.06f, 0.0f, 0.02f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 140.0f, 55.0f, pulse(0.5f), {0.001f, 0.09f, 0.0f, 0.01f}, 0.45f);
    m.tone(0.005f, 0.0f, 520.0f, 300.0f, tri, {0.001f, 0.04f, 0.0f, 0.01f}, 0.3f);
    m.tone(0.04f, 0.24f, 2200.0f, 900.0f, pulse(0.25f), {0.02f, 0.2f, 0.25f, 0.06f}, 0.12f);
    // The line pays out in steady clicks.
    for (int k = 0; k < 9; ++k) {
        // The gain falls from 0.18 to 0.036; dividing by 10 rather than 8 keeps the ninth click
        // audible.
        m.noise(grapple_click(k), 0.0f, 12000.0f + 3000.0f * jitter(1400, k), 1.0f, {0.001f, 0.008f, 0.0f, 0.005f},
                0.18f * (1.0f - at(k) / 10.0f), kShort);
    }
    return std::move(m).render(0.8f);
}

Pcm grapple_bite() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 1800.0f, 900.0f, pulse(0.25f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.28f);
    m.tone(0.0f, 0.0f, 330.0f, 140.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.45f);
    // Two high partials gliding together, so they beat.
    m.tone(0.01f, 0.05f, 2490.0f, 2470.0f, pulse(0.125f), {0.002f, 0.2f, 0.15f, 0.1f}, 0.08f);
    // The pair is 40 Hz apart at first and 30 Hz at the end, so the beating slows down.
    m.tone(0.01f, 0.05f, 2530.0f, 2500.0f, pulse(0.125f), {0.002f, 0.2f, 0.15f, 0.1f}, 0.08f);
    for (int k = 0; k < 4; ++k) {
        // The random shift stays below 0.01 s against a spacing of 0.03 s, so the clicks keep
        // their order.
        m.noise(0.03f + 0.03f * at(k) + 0.01f * jitter(1410, k), 0.0f, 8000.0f + 6000.0f * jitter(1420, k), 1.0f,
                {0.001f, 0.01f, 0.0f, 0.005f}, 0.12f, kShort);
    }
    return std::move(m).render(0.6f);
}

Pcm grapple_reel() {
    Mix m(0.55f);
    m.bend(0.0f, 0.08f, pitch::reel_start, tri, {0.002f, 0.08f, 0.4f, 0.04f}, 0.4f);
    m.tone(0.04f, 0.26f, 180.0f, 420.0f, pulse(0.25f), {0.03f, 0.1f, 0.6f, 0.05f}, 0.14f);
    // The ratchet speeds up until its gap reaches the floor.
    for (const float s : ratchet_clicks()) {
        m.noise(s, 0.0f, 15000.0f, 1.0f, {0.001f, 0.006f, 0.0f, 0.005f}, 0.22f, kShort);
        m.tone(s, 0.0f, 1500.0f, 1100.0f, pulse(0.5f), {0.001f, 0.012f, 0.0f, 0.01f}, 0.05f);
    }
    m.tone(0.04f + 0.26f, 0.0f, 180.0f, 70.0f, pulse(0.5f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.4f);
    m.noise(0.04f + 0.26f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.2f, kLong);
    // The line's rush swings between 0.2 and 1 with the plain sine: not a tremolo.
    Mix rush(0.55f);
    rush.noise(0.04f, 0.26f, 5000.0f, 0.3f, {0.03f, 0.1f, 0.5f, 0.05f}, 1.0f, kLong);
    for (std::size_t i = 0; i < rush.samples.size(); ++i) {
        // The signed sine gives 40 swings a second; the absolute value used in tremolo would give
        // 80.
        rush.samples[i] *= 0.6f + 0.4f * engine::maths::sin(kTurn * 40.0f * static_cast<float>(i) / 32000.0f);
    }
    add_layer(m, std::move(rush), 0.0f, 0.15f);
    return std::move(m).render(0.75f);
}

}  // namespace hooks
}  // namespace zorv_sound
