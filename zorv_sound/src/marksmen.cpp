/*
 * Synthesises two shots and two impacts from layered tones and filtered noise. Each function fills
 * one buffer with voices at fixed times and hands it to render, which scales the result to its
 * peak.
 */
#include "zorv_sound/marksmen.hpp"

#include <utility>

#include "recipe.hpp"

namespace zorv_sound::marksmen {

using namespace recipe;

Pcm crossbow_attack() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 9000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    // The string twang and its octave, then the bolt's flight.
    m.tone(0.01f, 0.0f, 330.0f, 196.0f, pulse(0.25f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.45f);
    // Both voices fall by the same ratio, but each glides over its own attack plus decay: 0.121 s
    // here against 0.181 s, so the octave drops ahead of the lower voice.
    m.tone(0.01f, 0.0f, 660.0f, 392.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.25f);
    m.tone(0.0f, 0.0f, 180.0f, 120.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.35f);
    m.noise(0.02f, 0.1f, 11000.0f, 0.5f, {0.01f, 0.06f, 0.4f, 0.08f}, 0.18f, kLong);
    return std::move(m).render(0.8f);
}

Pcm crossbow_strike() {
    Mix m(0.35f);
    m.tone(0.0f, 0.0f, 240.0f, 110.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 3000.0f, 0.5f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.35f, kLong);
    // The quiver of the stuck bolt.
    m.tone(0.03f, 0.12f, 150.0f, 140.0f, pulse(0.125f), {0.005f, 0.1f, 0.3f, 0.08f}, 0.14f, kVibrato);
    return std::move(m).render(0.8f);
}

Pcm sniper_attack() {
    Mix m(1.0f);
    // The shot, two fading reports and a glint.
    m.noise(0.0f, 0.0f, 16000.0f, 1.0f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.0f, 0.0f, 110.0f, 36.0f, pulse(0.5f), {0.001f, 0.3f, 0.0f, 0.01f}, 0.7f);
    m.noise(0.01f, 0.0f, 2400.0f, 0.3f, {0.001f, 0.2f, 0.0f, 0.01f}, 0.35f, kLong);
    // The repeats use a lower clock and a smaller filter step than the blast above, so they sound
    // duller.
    m.noise(0.18f, 0.0f, 1600.0f, 0.25f, {0.001f, 0.16f, 0.0f, 0.01f}, 0.18f, kLong);
    m.noise(0.36f, 0.0f, 1600.0f, 0.25f, {0.001f, 0.16f, 0.0f, 0.01f}, 0.08f, kLong);
    chime(m, 0.3f, 2093.0f, 0.14f, 0.08f);
    return std::move(m).render(0.9f);
}

Pcm sniper_strike() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 12000.0f, 0.9f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.5f, kLong);
    // The longest voice here, 0.171 s; the other two are gone after about 0.06 s.
    m.tone(0.0f, 0.0f, 160.0f, 50.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, 0.6f);
    m.tone(0.0f, 0.0f, 1200.0f, 600.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.2f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::marksmen
