/*
 * Builds the attack and impact sounds of freeze, storm, fireball, berserker, taser, care package
 * and bomb actions by adding short tones and noise bursts into a Mix at set start times. A part
 * that needs its own tremolo or fade is made in a second Mix, shaped there and then added, so the
 * treatment does not touch the rest. Where a sound has an echo, it runs after the last part is in,
 * and render comes last because it consumes the mix. Scatter comes from jitter under fixed keys,
 * and the functions share no mutable state.
 */
#include "zorv_sound/arsenal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <engine/saturate.hpp>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound {

namespace pitch {

using recipe::kTurn;

// 180 Hz while the sine is not negative, 120 Hz while it is.
float taser_attack(float t) {
    // The max drops the negative half of the sign, so the factor is 1.5 or 1 and the pitch never
    // goes below 120 Hz. At 37 cycles a second the pitch flips 74 times a second.
    return 120.0f * (1.0f + 0.5f * std::max(recipe::sgn(engine::maths::sin(kTurn * 37.0f * t)), 0.0f));
}
float taser_strike(float t) { return 180.0f + 60.0f * recipe::sgn(engine::maths::sin(kTurn * 50.0f * t)); }

}  // namespace pitch

namespace arsenal {

using namespace recipe;

// Start time in seconds of pop k: a grid of 0.07, 0.15, 0.23 and 0.31 s plus a small keyed offset.
// The key 3130 is used for the starts alone; lava_bomb_attack draws the pitches under 3140, so
// timing and pitch do not move together.
float lava_pop_start(int k) { return 0.07f + 0.08f * at(k) + 0.02f * jitter(3130, k); }

Pcm freeze_attack() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 18000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f, kShort);
    m.tone(0.0f, 0.0f, 190.0f, 90.0f, pulse(0.5f), {0.001f, 0.07f, 0.0f, 0.01f}, 0.35f);
    Mix frost(0.6f);
    // The frost hiss sits in its own buffer so that the tremolo on the next line ripples the hiss
    // alone and leaves the opening click and thump steady.
    frost.noise(0.03f, 0.22f, 16000.0f, 0.8f, {0.01f, 0.1f, 0.6f, 0.12f}, 1.0f, kLong);
    tremolo(frost, 0.3f, 23.0f);
    add_layer(m, std::move(frost), 0.0f, 0.32f);
    m.tone(0.05f, 0.25f, 1900.0f, 2700.0f, tri, {0.04f, 0.1f, 0.5f, 0.1f}, 0.12f);
    // Seven ice chimes.
    for (int k = 0; k < 7; ++k) {
        // Start and pitch use separate keys, 3000 and 3010. The divisor 9 is larger than the last
        // k, so the fade never reaches zero: the gain runs from 0.1 at k = 0 to about 0.033 at k =
        // 6.
        chime(m, 0.08f + 0.045f * at(k) + 0.02f * jitter(3000, k), 2600.0f + 2400.0f * jitter(3010, k), 0.08f,
              0.1f * (1.0f - at(k) / 9.0f));
    }
    // The echo works on the samples already in the mix, so a part added below this line would stay
    // dry. Its step of 0.06 s is 1920 samples at 32000 a second.
    Mix::echo(m.samples, 0.06f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm freeze_strike() {
    Mix m(0.5f);
    m.noise(0.0f, 0.0f, 2500.0f, 0.3f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 260.0f, 120.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f);
    m.noise(0.0f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f, kLong);
    // A growl around 85 Hz that swings by a quarter either way, from 63.75 to 106.25 Hz, 19 times
    // a second.
    m.bend(0.05f, 0.18f, [](float t) { return 85.0f * (1.0f + 0.25f * engine::maths::sin(kTurn * 19.0f * t)); }, pulse(0.25f),
           {0.02f, 0.1f, 0.5f, 0.08f}, 0.14f);
    // Nine ice ticks.
    for (int k = 0; k < 9; ++k) {
        // The grid runs from 0.04 to 0.28 s before jitter, and the gain falls from 0.2 to about
        // 0.055 at k = 8.
        m.noise(0.04f + 0.03f * at(k) + 0.012f * jitter(3020, k), 0.0f, 14000.0f + 8000.0f * jitter(3030, k), 1.0f,
                {0.001f, 0.008f, 0.0f, 0.005f}, 0.2f * (1.0f - at(k) / 11.0f), kShort);
    }
    return std::move(m).render(0.8f);
}

Pcm storm_attack() {
    Mix m(0.75f);
    // A rumble that swells 11 times a second.
    Mix rumble(0.75f);
    rumble.noise(0.0f, 0.5f, 420.0f, 0.1f, {0.25f, 0.2f, 0.8f, 0.15f}, 1.0f, kLong);
    tremolo(rumble, 0.5f, 5.5f);
    add_layer(m, std::move(rumble), 0.0f, 0.6f);
    m.noise(0.05f, 0.45f, 4500.0f, 0.2f, {0.3f, 0.1f, 0.6f, 0.15f}, 0.22f, kLong);
    m.tone(0.0f, 0.5f, 55.0f, 82.0f, tri, {0.2f, 0.2f, 0.7f, 0.15f}, 0.3f);
    // Crackles that crowd together and grow louder.
    for (int k = 0; k < 9; ++k) {
        const float u = at(k) / 9.0f;
        // The square root bunches the later crackles. Before jitter, k = 0, 1 and 2 fall at 0.12,
        // 0.287 and 0.356 s, while the last two are only about 0.03 s apart. The gain climbs with
        // u from 0.08 to about 0.204.
        m.noise(0.12f + 0.5f * std::sqrt(u) + 0.015f * jitter(3040, k), 0.0f, 10000.0f + 8000.0f * jitter(3050, k), 1.0f,
                {0.001f, 0.01f, 0.0f, 0.005f}, 0.08f + 0.14f * u, kShort);
    }
    return std::move(m).render(0.7f);
}

Pcm storm_strike() {
    Mix m(0.95f);
    m.noise(0.0f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.65f, kLong);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.35f, kShort);
    // A new random pitch every 200 samples, scaled down as the bolt fades.
    m.bend(0.0f, 0.07f, [](float t) {
        // Truncating 160·t to an integer holds one hash number for 1/160 s, which is 200 samples
        // at 32000 a second. The pitch is thus a function of t alone and comes out the same on
        // every render.
        const std::uint32_t step = 3060u + engine::saturating_cast<std::uint32_t>(160.0f * t);
        // The fade factor falls by 4 a second and is floored at 0.3, which it would reach at 0.175
        // s. The floor keeps the factor from going to zero and then negative if the note is made
        // longer than a quarter second.
        return (900.0f + 2600.0f * hash_unit(step)) * std::max(1.0f - 4.0f * t, 0.3f);
    }, pulse(0.5f), {0.001f, 0.07f, 0.3f, 0.03f}, 0.3f);
    // The boom starts 0.02 s and the thunder 0.03 s after the crack, so the two bright noise
    // bursts at time 0 are heard first.
    m.tone(0.02f, 0.0f, 85.0f, 28.0f, tri, {0.001f, 0.4f, 0.0f, 0.01f}, 0.6f);
    Mix thunder(0.95f);
    thunder.noise(0.03f, 0.3f, 650.0f, 0.12f, {0.02f, 0.2f, 0.6f, 0.35f}, 1.0f, kLong);
    tremolo(thunder, 0.55f, 8.5f);
    add_layer(m, std::move(thunder), 0.0f, 0.55f);
    Mix::echo(m.samples, 0.12f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm fireball_attack() {
    Mix m(0.65f);
    m.tone(0.0f, 0.0f, 120.0f, 38.0f, pulse(0.5f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.55f);
    m.noise(0.0f, 0.0f, 1400.0f, 0.15f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.45f, kLong);
    // The flame's roar fades as the fireball flies off.
    Mix roar(0.65f);
    roar.noise(0.02f, 0.25f, 4000.0f, 0.25f, {0.02f, 0.1f, 0.8f, 0.2f}, 1.0f, kLong);
    tremolo(roar, 0.4f, 13.0f);
    for (std::size_t i = 0; i < roar.samples.size(); ++i) {
        // Gain 1/(1 + 3t) with t = i/32000 counted from the start of the buffer, not from the
        // noise's start at 0.02 s. It is 1 at first, about 0.57 at 0.25 s and 0.4 at 0.5 s. The
        // loop has to run before add_layer takes the buffer, as it fades the roar alone.
        roar.samples[i] *= 1.0f / (1.0f + 3.0f * static_cast<float>(i) / 32000.0f);
    }
    add_layer(m, std::move(roar), 0.0f, 0.6f);
    m.tone(0.03f, 0.3f, 95.0f, 50.0f, tri, {0.02f, 0.1f, 0.6f, 0.15f}, 0.25f);
    for (int k = 0; k < 6; ++k) {
        // Sparks on a 0.07 s grid from 0.08 to 0.43 s before jitter, fading from 0.22 to about
        // 0.083 at k = 5.
        m.noise(0.08f + 0.07f * at(k) + 0.03f * jitter(3070, k), 0.0f, 10000.0f + 8000.0f * jitter(3080, k), 0.8f,
                {0.001f, 0.012f, 0.0f, 0.01f}, 0.22f * (1.0f - at(k) / 8.0f), kLong);
    }
    return std::move(m).render(0.8f);
}

Pcm fireball_strike() {
    Mix m(0.6f);
    m.tone(0.0f, 0.0f, 160.0f, 38.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 7000.0f, 0.5f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.45f, kLong);
    Mix burst(0.6f);
    burst.noise(0.01f, 0.12f, 5000.0f, 0.35f, {0.04f, 0.1f, 0.5f, 0.15f}, 1.0f, kLong);
    tremolo(burst, 0.35f, 11.0f);
    add_layer(m, std::move(burst), 0.0f, 0.45f);
    for (int k = 0; k < 7; ++k) {
        m.noise(0.05f + 0.05f * at(k) + 0.02f * jitter(3090, k), 0.0f, 12000.0f + 8000.0f * jitter(3100, k), 0.85f,
                {0.001f, 0.01f, 0.0f, 0.01f}, 0.25f * (1.0f - at(k) / 9.0f), kLong);
    }
    Mix::echo(m.samples, 0.07f, 0.15f);
    return std::move(m).render(0.85f);
}

Pcm berserker_attack() {
    Mix m(0.55f);
    m.noise(0.0f, 0.08f, 11000.0f, 0.6f, {0.01f, 0.06f, 0.4f, 0.03f}, 0.18f, kShort);
    // The centre sinks by 60 Hz a second, from 120 to about 107 Hz after 0.22 s, while the sine
    // shakes it by 12 % at 31 cycles a second.
    m.bend(0.02f, 0.22f, [](float t) { return (120.0f - 60.0f * t) * (1.0f + 0.12f * engine::maths::sin(kTurn * 31.0f * t)); },
           pulse(0.25f), {0.03f, 0.12f, 0.6f, 0.06f}, 0.32f);
    // The swing's noise and the falling tone below share the start 0.16 s and the length 0.12 s,
    // so they are heard as one movement. Move them together.
    m.noise(0.16f, 0.12f, 3200.0f, 0.25f, {0.1f, 0.03f, 0.0f, 0.03f}, 0.5f, kLong);
    m.tone(0.16f, 0.12f, 260.0f, 110.0f, tri, {0.08f, 0.05f, 0.0f, 0.03f}, 0.3f);
    return std::move(m).render(0.8f);
}

Pcm berserker_strike() {
    Mix m(0.55f);
    m.tone(0.0f, 0.0f, 140.0f, 35.0f, tri, {0.001f, 0.2f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 4000.0f, 0.5f, {0.001f, 0.07f, 0.0f, 0.01f}, 0.5f, kLong);
    constexpr std::array<std::pair<float, float>, 3> kClangs = {{{910.0f, 0.18f}, {1270.0f, 0.12f}, {1990.0f, 0.07f}}};
    // The three partials lie at about 1 : 1.40 : 2.19, not at whole multiples, which gives a clang
    // instead of a musical note. Each sags by 3 %, the lowest from 910 to 882.7 Hz.
    for (const auto& [f, g] : kClangs) m.tone(0.005f, 0.0f, f, 0.97f * f, pulse(0.25f), {0.001f, 0.22f, 0.0f, 0.01f}, g);
    for (int k = 0; k < 5; ++k) {
        m.noise(0.04f + 0.035f * at(k) + 0.015f * jitter(3110, k), 0.0f, 7000.0f + 7000.0f * jitter(3120, k), 1.0f,
                {0.001f, 0.01f, 0.0f, 0.005f}, 0.16f * (1.0f - at(k) / 6.0f), kShort);
    }
    Mix::echo(m.samples, 0.06f, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm taser_attack() {
    Mix m(0.4f);
    // Two zaps.
    for (const float s : {0.0f, 0.035f}) {
        m.noise(s, 0.0f, 16000.0f, 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.3f, kShort);
        m.tone(s, 0.0f, 700.0f, 420.0f, pulse(0.5f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.18f);
    }
    // Starts at 0.07 s, one more step of 0.035 s after the second zap, so the buzz enters on the
    // beat the zaps set.
    m.bend(0.07f, 0.2f, pitch::taser_attack, pulse(0.5f), {0.005f, 0.1f, 0.6f, 0.05f}, 0.22f);
    Mix buzz(0.4f);
    // Start, length and envelope repeat those of the bend above, which makes the noise rise and
    // fall with the tone. A change to one belongs in the other too.
    buzz.noise(0.07f, 0.2f, 13000.0f, 1.0f, {0.005f, 0.1f, 0.6f, 0.05f}, 1.0f, kShort);
    tremolo(buzz, 0.7f, 71.0f);
    add_layer(m, std::move(buzz), 0.0f, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm taser_strike() {
    Mix m(0.4f);
    m.noise(0.0f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.5f, kLong);
    // Jumping between 240 and 120 Hz a hundred times a second.
    m.bend(0.0f, 0.2f, pitch::taser_strike, pulse(0.25f),
           {0.002f, 0.05f, 0.7f, 0.02f}, 0.32f);
    // The overtone centres on 1440 Hz, 6 times 240 and 12 times 120, so it fits both pitches of
    // the buzz. Its 5 % wobble runs at the same 50 cycles a second as the pitch jumps and the
    // tremolo below.
    m.bend(0.0f, 0.2f, [](float t) { return 1440.0f * (1.0f + 0.05f * engine::maths::sin(kTurn * 50.0f * t)); }, pulse(0.5f),
           {0.002f, 0.05f, 0.4f, 0.02f}, 0.08f);
    Mix buzz(0.4f);
    buzz.noise(0.0f, 0.2f, 18000.0f, 1.0f, {0.002f, 0.05f, 0.7f, 0.02f}, 1.0f, kShort);
    tremolo(buzz, 0.8f, 50.0f);
    add_layer(m, std::move(buzz), 0.0f, 0.25f);
    // A last snap just as the buzz ends: 0.2 s of note plus 0.02 s of release.
    m.noise(0.22f, 0.0f, 6000.0f, 0.5f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f, kLong);
    return std::move(m).render(0.8f);
}

Pcm care_package_call() {
    Mix m(0.75f);
    // Three beeps of the radio call, static, then the plane's drone.
    constexpr Envelope beep = {0.003f, 0.03f, 0.7f, 0.02f};
    m.note(0.0f, 0.05f, 88, pulse(0.5f), beep, 0.22f);
    m.note(0.09f, 0.05f, 88, pulse(0.5f), beep, 0.22f);
    m.note(0.18f, 0.05f, 93, pulse(0.5f), beep, 0.22f);
    Mix hiss(0.75f);
    hiss.noise(0.0f, 0.28f, 9000.0f, 0.7f, {0.01f, 0.05f, 0.6f, 0.06f}, 1.0f, kShort);
    tremolo(hiss, 0.6f, 29.0f);
    add_layer(m, std::move(hiss), 0.0f, 0.06f);
    Mix drone(0.75f);
    // The drone fades in from 0.25 s, under the tail of the static, and barely climbs: 98 Hz grows
    // by 4 % a second, to about 99.2 Hz after 0.3 s.
    drone.bend(0.25f, 0.3f, [](float t) { return 98.0f * (1.0f + 0.04f * t); }, pulse(0.25f), {0.2f, 0.1f, 0.8f, 0.15f},
               1.0f);
    tremolo(drone, 0.6f, 17.0f);
    add_layer(m, std::move(drone), 0.0f, 0.22f);
    Mix::echo(m.samples, 0.08f, 0.2f);
    return std::move(m).render(0.65f);
}

Pcm care_package_land() {
    Mix m(1.0f);
    // The falling crate's rush and whistle, then the landing.
    Mix rush(1.0f);
    rush.noise(0.0f, 0.4f, 5500.0f, 0.3f, {0.15f, 0.1f, 0.7f, 0.1f}, 1.0f, kLong);
    tremolo(rush, 0.6f, 14.0f);
    add_layer(m, std::move(rush), 0.0f, 0.3f);
    m.tone(0.0f, 0.45f, 1200.0f, 800.0f, tri, {0.15f, 0.1f, 0.5f, 0.1f}, 0.06f, kVibrato);
    // The landing is four parts that all start at 0.52 s, a boom, a dull noise, a wooden knock and
    // a click. They must keep one common start to be heard as one impact. The rush has died away
    // by 0.5 s.
    m.tone(0.52f, 0.0f, 110.0f, 38.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.52f, 0.0f, 1300.0f, 0.2f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.52f, 0.0f, 440.0f, 320.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.52f, 0.0f, 9000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.2f, kShort);
    // The crate's second knock, 0.1 s after the landing, lower and at half the gain of the first.
    m.tone(0.62f, 0.0f, 380.0f, 300.0f, tri, {0.001f, 0.04f, 0.0f, 0.01f}, 0.15f);
    m.noise(0.58f, 0.15f, 4000.0f, 0.25f, {0.03f, 0.1f, 0.4f, 0.2f}, 0.14f, kLong);
    return std::move(m).render(0.8f);
}

namespace {

// The lob of both bombs: a thump, a knock and a puff; the ice bomb pitches the thump up.
void lob(Mix& m, float thump, float gain) {
    // Only the thump takes the caller's start pitch and gain; it ends at 42 Hz for both bombs. The
    // knock and the puff are fixed, so a change to them is heard in both attacks.
    m.tone(0.0f, 0.0f, thump, 42.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, gain);
    m.tone(0.0f, 0.0f, 360.0f, 240.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.0f, 0.0f, 5500.0f, 0.35f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.3f, kLong);
}

}  // namespace

Pcm lava_bomb_attack() {
    Mix m(0.65f);
    lob(m, 100.0f, 0.55f);
    // Four pops of the molten shell.
    for (int k = 0; k < 4; ++k) {
        const float base = 90.0f + 60.0f * jitter(3140, k);
        // The pitch climbs as the bubble bursts, to 1.6 times base at t = 0.05 s. The gains of the
        // four pops are 0.3, 0.25, 0.2 and 0.15; a seventh pop would get none.
        m.bend(lava_pop_start(k), 0.0f, [base](float t) { return base * (1.0f + 12.0f * t); },
               tri, {0.005f, 0.04f, 0.3f, 0.02f}, 0.3f - 0.05f * at(k));
    }
    Mix sizzle(0.65f);
    sizzle.noise(0.05f, 0.35f, 8000.0f, 0.5f, {0.05f, 0.1f, 0.6f, 0.15f}, 1.0f, kLong);
    tremolo(sizzle, 0.45f, 9.0f);
    add_layer(m, std::move(sizzle), 0.0f, 0.18f);
    return std::move(m).render(0.8f);
}

Pcm lava_bomb_blast() {
    Mix m(0.75f);
    m.tone(0.0f, 0.0f, 120.0f, 30.0f, tri, {0.001f, 0.25f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.5f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f, kLong);
    // Eight spatters of lava.
    for (int k = 0; k < 8; ++k) {
        // Spatters on a 0.04 s grid from 0.02 to 0.30 s before jitter, with the gain falling from
        // 0.3 to 0.09.
        m.noise(0.02f + 0.04f * at(k) + 0.02f * jitter(3150, k), 0.0f, 2000.0f + 3000.0f * jitter(3160, k), 0.3f,
                {0.001f, 0.03f, 0.0f, 0.01f}, 0.3f * (1.0f - at(k) / 10.0f), kLong);
    }
    Mix hiss(0.75f);
    hiss.noise(0.12f, 0.25f, 18000.0f, 1.0f, {0.03f, 0.15f, 0.5f, 0.2f}, 1.0f, kShort);
    tremolo(hiss, 0.5f, 41.0f);
    add_layer(m, std::move(hiss), 0.0f, 0.12f);
    return std::move(m).render(0.85f);
}

Pcm ice_bomb_attack() {
    Mix m(0.6f);
    // The shared lob with the thump starting at 120 Hz and its gain cut to 0.44, lighter than the
    // lava bomb's 100 Hz at 0.55.
    lob(m, 100.0f * 1.2f, 0.55f * 0.8f);
    m.tone(0.05f, 0.35f, 1150.0f, 1750.0f, tri, {0.05f, 0.1f, 0.6f, 0.12f}, 0.2f, kVibrato);
    m.noise(0.05f, 0.35f, 17000.0f, 0.9f, {0.08f, 0.1f, 0.5f, 0.12f}, 0.1f, kShort);
    // Four chimes rising in whole tones from note 95, at the pitches the note voice plays.
    for (int k = 0; k < 4; ++k) {
        // Equal temperament with note 69 at 440 Hz. The note sum is done in integers and cast
        // before the division, so the exponent keeps its fraction: note 95 gives 2^(26/12), about
        // 1975.5 Hz, and note 101 about 2793.8 Hz.
        const float f = 440.0f * engine::maths::pow(2.0f, static_cast<float>(95 + 2 * k - 69) / 12.0f);
        chime(m, 0.12f + 0.08f * at(k), f, 0.06f, 0.07f);
    }
    return std::move(m).render(0.8f);
}

Pcm ice_bomb_blast() {
    Mix m(0.7f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.5f, kLong);
    m.tone(0.0f, 0.0f, 180.0f, 60.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.5f);
    m.noise(0.01f, 0.15f, 7000.0f, 0.35f, {0.03f, 0.15f, 0.4f, 0.15f}, 0.3f, kLong);
    constexpr std::array<float, 4> kChimes = {2350.0f, 2790.0f, 3520.0f, 4190.0f};
    // Starts only 0.005 s apart, so the four chimes blend into one shattering chord. The loop
    // bound has to match the size of kChimes.
    for (int k = 0; k < 4; ++k) chime(m, 0.005f * at(k), kChimes[k], 0.25f, 0.1f);
    // Eight bits of ice.
    for (int k = 0; k < 8; ++k) {
        m.noise(0.06f + 0.04f * at(k) + 0.02f * jitter(3170, k), 0.0f, 16000.0f + 7000.0f * jitter(3180, k), 1.0f,
                {0.001f, 0.008f, 0.0f, 0.005f}, 0.15f * (1.0f - at(k) / 10.0f), kShort);
    }
    Mix::echo(m.samples, 0.07f, 0.2f);
    return std::move(m).render(0.85f);
}

}  // namespace arsenal
}  // namespace zorv_sound
