/*
 * Synthesises short wind and blast effects from tones, pitch bends and filtered noise. Voices add
 * up in one float buffer, while layers that need a swell of their own are built and shaped in a
 * separate Mix and then added. The closing render scales the loudest sample to the given peak, so
 * the gains only set the balance between voices.
 */
#include "zorv_sound/gales.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"

namespace zorv_sound::gales {

using namespace recipe;

Pcm dual_cannon_attack() {
    Mix m(0.6f);
    // Each row holds start, first pitch, last pitch and gain: the second shot comes 35 ms later,
    // lower and a little softer.
    constexpr std::array<std::array<float, 4>, 2> kShots = {{{0.0f, 150.0f, 46.0f, 0.55f}, {0.035f, 120.0f, 38.0f, 0.5f}}};
    for (const auto& [s, f0, f1, g] : kShots) {
        m.tone(s, 0.0f, f0, f1, pulse(0.5f), {0.001f, 0.18f, 0.0f, 0.01f}, g);
        m.noise(s, 0.0f, 5500.0f, 0.45f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.4f, kLong);
    }
    m.tone(0.12f, 0.0f, 720.0f, 600.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.14f);
    m.tone(0.15f, 0.0f, 960.0f, 820.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.1f);
    m.noise(0.12f, 0.0f, 14000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.15f, kShort);
    Mix::echo(m.samples, 0.05f, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm wind_tunnel_attack() {
    Mix m(0.7f);
    // The whistle rises from 180 Hz to 351 Hz over its note-on, fluttering at 34 Hz.
    Mix whistle(0.5f);
    whistle.bend(0.0f, 0.3f, [](float t) { return 180.0f + 1900.0f * (t * t); }, pulse(0.25f),
                 {0.06f, 0.1f, 0.8f, 0.06f}, 1.0f);
    // Shaped before it joins m, so the thud at 0.3 s keeps its level; the factor runs between 0.45
    // and 1.
    swell(whistle, 0.45f, 0.55f, 213.62831f);
    add_layer(m, std::move(whistle), 0.0f, 0.16f);
    Mix rush(0.5f);
    rush.noise(0.0f, 0.3f, 2000.0f, 0.12f, {0.2f, 0.05f, 1.0f, 0.08f}, 1.0f, kLong);
    swell(rush, 0.6f, 0.4f, 138.23009f);
    add_layer(m, std::move(rush), 0.0f, 0.4f);
    m.tone(0.3f, 0.0f, 90.0f, 40.0f, tri, {0.001f, 0.2f, 0.0f, 0.01f}, 0.5f);
    m.noise(0.3f, 0.0f, 3000.0f, 0.2f, {0.001f, 0.16f, 0.0f, 0.01f}, 0.35f, kLong);
    return std::move(m).render(0.8f);
}

Pcm wind_gust() {
    Mix m(0.85f);
    // Overlapping puffs that brighten toward the middle one and darken again.
    constexpr std::array<float, 7> kFilters = {0.08f, 0.16f, 0.3f, 0.42f, 0.3f, 0.16f, 0.08f};
    for (int j = 0; j < 7; ++j) {
        // A puff lasts 0.1 s plus 0.12 s of release against a spacing of 0.09 s, so neighbours
        // overlap; the last ends at 0.76 s.
        m.noise(0.09f * at(j), 0.06f, 9000.0f, kFilters[j], {0.05f, 0.05f, 0.8f, 0.12f}, 0.35f, kLong);
    }
    m.bend(0.05f, 0.55f, [](float t) {
        // Sines at 1.4 Hz and 7 Hz, which together keep the pitch between 90 and 430 Hz.
        return 260.0f + 140.0f * engine::maths::sin(8.796459f * t) + 30.0f * engine::maths::sin(43.9823f * t);
    }, tri, {0.12f, 0.1f, 0.7f, 0.18f}, 0.14f);
    constexpr std::array<Burst, 7> kDebris = {
        {{0.127404f, 12548.4f}, {0.197275f, 13590.0f}, {0.279401f, 13748.4f}, {0.337617f, 15210.0f},
         {0.429973f, 12940.2f}, {0.480716f, 17277.0f}, {0.56451f, 14847.6f}}};
    bursts(m, kDebris, 1.0f, kShort, {0.001f, 0.008f, 0.0f, 0.005f}, [](int) { return 0.1f; });
    return std::move(m).render(0.75f);
}

}  // namespace zorv_sound::gales
