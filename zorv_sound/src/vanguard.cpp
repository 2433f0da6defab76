/*
 * Synthesizes eight short attack sounds from tones, filtered noise and pitch bends. Each function
 * opens a Mix of fixed length in seconds, places its layers at offsets from the start and gives
 * the mix up to render, which produces the Pcm. A layer that needs a tremolo is built in a Mix of
 * its own and then folded in with add_layer, so the wobble leaves the other layers alone. The
 * curves in the pitch namespace are handed to bend as functions from time to frequency.
 */
#include "zorv_sound/vanguard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound {

namespace pitch {

using recipe::kTurn;

float siphon_draw(float t) { return 90.0f + 160.0f * t + 30.0f * engine::maths::sin(kTurn * 11.0f * t); }
// Falls by 3000 Hz each second and would reach zero at 0.6 s, so a bend using it has to end
// sooner. At 0.32 s it is at 840 Hz.
float shockwave_sweep(float t) { return 1800.0f - 3000.0f * t; }
// Climbs from 520 Hz to 634 Hz in 0.3 s and then stays there, with a vibrato of 18 Hz either way.
float mortar_whistle(float t) { return 520.0f + 380.0f * std::min(t, 0.3f) + 18.0f * engine::maths::sin(kTurn * 9.0f * t); }
// Twice the whistle's climb without its vibrato, so the two voices waver slightly against each
// other. A change to the climb must be made in both functions.
float mortar_octave(float t) { return 2.0f * (520.0f + 380.0f * std::min(t, 0.3f)); }

}  // namespace pitch

namespace vanguard {

using namespace recipe;

Pcm ram_attack() {
    Mix m(0.6f);
    // 0.4 s is enough for the 0.26 s hold and 0.06 s release of the rumble.
    Mix rumble(0.4f);
    rumble.noise(0.0f, 0.26f, 1400.0f, 0.4f, {0.03f, 0.1f, 0.8f, 0.06f}, 1.0f, kLong);
    tremolo(rumble, 0.7f, 26.0f);
    add_layer(m, std::move(rumble), 0.0f, 0.4f);
    // The charge, then the impact.
    m.tone(0.0f, 0.26f, 70.0f, 140.0f, pulse(0.25f), {0.04f, 0.1f, 0.7f, 0.05f}, 0.28f);
    m.tone(0.3f, 0.0f, 150.0f, 48.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.3f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.07f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.31f, 0.0f, 880.0f, 660.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm frost_cannon_attack() {
    Mix m(0.65f);
    m.tone(0.0f, 0.0f, 130.0f, 44.0f, pulse(0.5f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.4f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.02f, 0.18f, 15000.0f, 0.8f, {0.01f, 0.08f, 0.5f, 0.12f}, 0.25f, kLong);
    // Start time and frequency of each chime. The spacing is uneven and the pitch drifts downward,
    // like falling splinters.
    constexpr std::array<std::pair<float, float>, 6> kChimes = {
        {{0.076216f, 3599.96f}, {0.1320045f, 3316.04f}, {0.1741505f, 2679.56f}, {0.2271205f, 2764.1f},
         {0.2835105f, 2021.3f}, {0.32173848f, 2161.4f}}};
    for (int k = 0; k < 6; ++k) {
        const auto [s, f] = kChimes[k];
        // Each chime is an eighth of the first one's gain quieter than the last, from 0.1 down to
        // 0.0375.
        chime(m, s, f, 0.08f, 0.1f * (1.0f - at(k) / 8.0f));
    }
    // The echo works on the samples mixed so far, so it must come after the last layer and before
    // render, which takes the mix.
    Mix::echo(m.samples, 0.07f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm shield_mortar_attack() {
    Mix m(0.7f);
    // The launch, then the rising whistle and its octave.
    m.tone(0.0f, 0.0f, 110.0f, 50.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, 0.5f);
    m.tone(0.0f, 0.0f, 380.0f, 250.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.0f, 0.0f, 5000.0f, 0.35f, {0.001f, 0.07f, 0.0f, 0.01f}, 0.3f, kLong);
    // Both bends share start, hold and attack so that they fuse into one whistle; the octave
    // sustains lower and is much quieter.
    m.bend(0.05f, 0.42f, pitch::mortar_whistle, tri, {0.04f, 0.1f, 0.7f, 0.12f}, 0.22f);
    m.bend(0.05f, 0.42f, pitch::mortar_octave, pulse(0.125f),
           {0.04f, 0.1f, 0.5f, 0.12f}, 0.06f);
    return std::move(m).render(0.8f);
}

Pcm siphon_attack() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 16000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    m.tone(0.0f, 0.0f, 300.0f, 160.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f);
    m.bend(0.04f, 0.38f, pitch::siphon_draw, pulse(0.25f), {0.03f, 0.1f, 0.7f, 0.1f}, 0.3f);
    Mix draw(0.5f);
    // The noise starts with the bend at 0.04 s inside its own mix, which is why add_layer places
    // it at 0.
    draw.noise(0.04f, 0.36f, 900.0f, 0.2f, {0.05f, 0.1f, 0.7f, 0.08f}, 1.0f, kLong);
    tremolo(draw, 0.8f, 14.0f);
    add_layer(m, std::move(draw), 0.0f, 0.3f);
    return std::move(m).render(0.8f);
}

Pcm flamethrower_attack() {
    Mix m(0.8f);
    // Two ignition clicks, then the roar.
    m.noise(0.0f, 0.0f, 18000.0f, 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.3f, kShort);
    m.noise(0.03f, 0.0f, 16000.0f, 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.25f, kShort);
    Mix roar(0.8f);
    roar.noise(0.04f, 0.42f, 2400.0f, 0.25f, {0.05f, 0.12f, 0.8f, 0.2f}, 1.0f, kLong);
    tremolo(roar, 0.35f, 17.0f);
    add_layer(m, std::move(roar), 0.0f, 0.55f);
    // A brighter hiss over the roar and a low tone under it. They go straight into m, so they hold
    // steady while the roar flutters.
    m.noise(0.04f, 0.4f, 9000.0f, 0.6f, {0.05f, 0.1f, 0.5f, 0.2f}, 0.18f, kLong);
    m.tone(0.04f, 0.4f, 62.0f, 52.0f, pulse(0.5f), {0.06f, 0.1f, 0.6f, 0.2f}, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm shockwave_attack() {
    Mix m(0.7f);
    m.tone(0.0f, 0.0f, 120.0f, 40.0f, pulse(0.5f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.55f);
    m.bend(0.02f, 0.32f, pitch::shockwave_sweep, tri, {0.01f, 0.12f, 0.5f, 0.1f}, 0.2f);
    Mix hum(0.5f);
    hum.tone(0.02f, 0.3f, 440.0f, 330.0f, pulse(0.25f), {0.01f, 0.1f, 0.6f, 0.1f}, 1.0f);
    tremolo(hum, 0.6f, 31.0f);
    add_layer(m, std::move(hum), 0.0f, 0.18f);
    constexpr std::array<Burst, 8> kCrackles = {
        {{0.104896f, 11504.0f}, {0.153946f, 12649.6f}, {0.185906f, 14116.8f}, {0.224912f, 14883.2f},
         {0.272208f, 13937.6f}, {0.312934f, 13992.0f}, {0.346038f, 13652.8f}, {0.387402f, 11590.4f}}};
    bursts(m, kCrackles, 1.0f, kShort, {0.001f, 0.01f, 0.0f, 0.005f},
           [](int k) { return 0.22f * (1.0f - 0.1f * at(k)); });
    return std::move(m).render(0.85f);
}

Pcm scythe_attack() {
    Mix m(0.5f);
    // The swing, then the blade ring.
    m.noise(0.0f, 0.2f, 4000.0f, 0.5f, {0.08f, 0.08f, 0.6f, 0.1f}, 0.45f, kLong);
    m.noise(0.02f, 0.18f, 12000.0f, 0.9f, {0.08f, 0.06f, 0.4f, 0.1f}, 0.2f, kLong);
    // The ring starts at 0.12 s, once the swing has passed its peak. Its octave decays faster, so
    // the tone mellows as it fades.
    m.tone(0.12f, 0.0f, 1240.0f, 1180.0f, tri, {0.001f, 0.24f, 0.0f, 0.01f}, 0.12f);
    m.tone(0.12f, 0.0f, 2480.0f, 2360.0f, pulse(0.125f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.05f);
    return std::move(m).render(0.75f);
}

Pcm barricade_attack() {
    Mix m(0.8f);
    Mix grind(0.4f);
    grind.noise(0.0f, 0.22f, 700.0f, 0.15f, {0.03f, 0.1f, 0.8f, 0.08f}, 1.0f, kLong);
    tremolo(grind, 0.6f, 21.0f);
    add_layer(m, std::move(grind), 0.0f, 0.4f);
    // Three slams.
    for (int k = 0; k < 3; ++k) {
        // Slams at 0.22, 0.33 and 0.44 s; the first lands just as the grind's hold ends.
        const float s = 0.22f + 0.11f * at(k);
        m.tone(s, 0.0f, 95.0f, 40.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, 0.55f);
        m.noise(s, 0.0f, 2200.0f, 0.3f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f, kLong);
    }
    return std::move(m).render(0.85f);
}

}  // namespace vanguard
}  // namespace zorv_sound
