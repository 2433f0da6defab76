/*
 * Builds the yo-yo and chain lightning sounds from tones, noise and separately shaped layers. The
 * curves in the pitch namespace give a frequency in Hz for a time in seconds, and bend follows
 * them. Parts are placed by start time in one Mix, and render consumes it at the end.
 */
#include "zorv_sound/bolt.hpp"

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

// The spin climbs for a quarter second, falls back by half a second, then rests.
float yoyo_spin(float t) {
    // The clamp at 2 pins r to 0 from half a second on. Without it r would turn negative during
    // the note's release and pull the pitch under its resting 140 Hz, to about 111 Hz at t = 0.56
    // s.
    const float x = std::min(4.0f * t, 2.0f);
    // A triangle: 0 at the start, 1 at 0.25 s, 0 again at 0.5 s, so the centre runs 140, 260, 140
    // Hz.
    const float r = x < 1.0f ? x : 2.0f - x;
    return (140.0f + 120.0f * r) * (1.0f + 0.06f * engine::maths::sin(kTurn * 28.0f * t));
}

// The centre falls from 900 Hz to 480 Hz at 0.14 s, where the leap's note ends. The lower branch
// would reach zero at 0.26 s, so a longer note needs a gentler slope.
float leap_buzz(float t) { return 900.0f - 3000.0f * t + 120.0f * recipe::sgn(engine::maths::sin(kTurn * 70.0f * t)); }

float lightning_charge(float t) {
    // The wobble scales only the squared rise, not the base of 180 Hz, so the charge starts steady
    // and shakes more as it climbs, by up to 36 Hz around 1080 Hz at 0.2 s.
    return 180.0f + 22500.0f * (t * t) * (1.0f + 0.04f * engine::maths::sin(kTurn * 60.0f * t));
}

}  // namespace pitch

namespace bolt {

using namespace recipe;

Pcm yoyo_attack() {
    Mix m(0.85f);
    m.noise(0.0f, 0.05f, 6000.0f, 0.5f, {0.01f, 0.03f, 0.4f, 0.03f}, 0.22f, kLong);
    m.bend(0.02f, 0.5f, pitch::yoyo_spin, tri, {0.03f, 0.1f, 0.8f, 0.06f}, 0.22f);
    Mix whir(0.6f);
    whir.noise(0.0f, 0.52f, 3200.0f, 0.35f, {0.04f, 0.1f, 0.7f, 0.06f}, 1.0f, kLong);
    // The whir beats at the same 28 a second as the wobble in yoyo_spin, and the layer is added at
    // 0.02 s, where the spin starts. Keep the two rates equal.
    tremolo(whir, 0.7f, 28.0f);
    add_layer(m, std::move(whir), 0.02f, 0.16f);
    // The catch.
    m.tone(0.72f, 0.0f, 240.0f, 160.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.2f);
    m.noise(0.72f, 0.0f, 3000.0f, 0.4f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.16f, kLong);
    return std::move(m).render(0.75f);
}

Pcm yoyo_strike() {
    Mix m(0.3f);
    m.noise(0.0f, 0.0f, 9000.0f, 0.8f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.0f, 0.0f, 720.0f, 520.0f, tri, {0.001f, 0.07f, 0.0f, 0.01f}, 0.36f);
    m.tone(0.0f, 0.0f, 300.0f, 180.0f, pulse(0.5f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.2f);
    chime(m, 0.01f, 2200.0f, 0.12f, 0.06f);
    return std::move(m).render(0.75f);
}

Pcm chain_lightning_leap() {
    Mix m(0.22f);
    m.noise(0.0f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.01f}, 0.45f, kLong);
    // A falling buzz that flips by ±120 Hz 140 times a second.
    m.bend(0.0f, 0.1f, pitch::leap_buzz, pulse(0.125f), {0.002f, 0.04f, 0.5f, 0.04f}, 0.2f);
    constexpr std::array<Burst, 5> kSparks = {
        {{0.014866f, 19180.4f}, {0.043307f, 18990.2f}, {0.06384f, 16933.4f}, {0.091533f, 15775.4f}, {0.11312f, 17417.0f}}};
    // Sparks fade by k from 0.2 to about 0.067 at the fifth; the divisor 6 keeps the last one
    // above zero.
    bursts(m, kSparks, 1.0f, kShort, {0.001f, 0.008f, 0.0f, 0.005f}, [](int k) { return 0.2f * (1.0f - at(k) / 6.0f); });
    return std::move(m).render(0.7f);
}

Pcm chain_lightning_attack() {
    Mix m(0.55f);
    // The charge, rising from 180 to about 1080 Hz.
    m.bend(0.0f, 0.2f, pitch::lightning_charge, pulse(0.25f), {0.03f, 0.1f, 0.7f, 0.02f}, 0.16f);
    Mix hum(0.22f);
    hum.noise(0.0f, 0.2f, 9000.0f, 0.7f, {0.06f, 0.1f, 0.8f, 0.02f}, 1.0f, kShort);
    tremolo(hum, 0.6f, 47.0f);
    add_layer(m, std::move(hum), 0.0f, 0.14f);
    // The discharge.
    m.noise(0.22f, 0.0f, 26000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.22f, 0.0f, 1600.0f, 300.0f, pulse(0.5f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.22f);
    Mix crackle(0.32f);
    crackle.noise(0.0f, 0.26f, 15000.0f, 1.0f, {0.002f, 0.1f, 0.5f, 0.1f}, 1.0f, kLong);
    tremolo(crackle, 0.8f, 83.0f);
    // The crackle is built from its own time 0 and shifted to 0.22 s, the moment of the discharge.
    // Its 0.32 s then end at 0.54 s, inside the 0.55 s mix.
    add_layer(m, std::move(crackle), 0.22f, 0.26f);
    return std::move(m).render(0.8f);
}

}  // namespace bolt
}  // namespace zorv_sound
