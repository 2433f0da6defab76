/*
 * Builds short combat and capture-area sounds as Pcm from layered tones, pitch bends and noise
 * bursts. Each effect fills a local Mix, in some cases adds an echo, and ends by moving the Mix
 * into render. Where a single layer should pulse on its own, it is made in a second Mix, put
 * through tremolo and merged with add_layer, in that order, because the merge moves the second Mix
 * away. Repeated ticks and crackles take their scatter from jitter with fixed seeds, and
 * area_dings gives the two capture sounds the same opening.
 */
#include "zorv_sound/tactics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::tactics {

using namespace recipe;

// Spaces the sparkles of area_point_win evenly: k = 0 gives 0.56 s and k = 3 gives 0.71 s, all
// after the chord has begun at 0.42 s.
float sparkle_start(int k) { return 0.56f + 0.05f * at(k); }

Pcm nail_attack() {
    // Three groups follow one another: the blow at 0 s, the metallic ring at 0.015 s and the
    // flight at 0.05 s. Moving one start time means moving its whole group.
    Mix m(0.5f);
    m.noise(0.0f, 0.02f, 12000.0f, 0.6f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.25f, kLong);
    m.tone(0.0f, 0.0f, 160.0f, 60.0f, pulse(0.5f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f);
    m.tone(0.0f, 0.0f, 420.0f, 260.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.35f);
    // The nail rings at 2:3, then flies off.
    m.tone(0.015f, 0.0f, 2960.0f, 2900.0f, pulse(0.25f), {0.001f, 0.12f, 0.0f, 0.01f}, 0.16f);
    m.tone(0.015f, 0.0f, 4440.0f, 4400.0f, pulse(0.125f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.08f);
    m.tone(0.05f, 0.22f, 3400.0f, 1500.0f, pulse(0.125f), {0.02f, 0.2f, 0.3f, 0.06f}, 0.2f);
    m.noise(0.05f, 0.18f, 16000.0f, 0.8f, {0.03f, 0.2f, 0.2f, 0.06f}, 0.3f, kLong);
    return std::move(m).render(0.8f);
}

Pcm nail_strike() {
    Mix m(0.45f);
    m.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.35f, kLong);
    m.tone(0.0f, 0.0f, 900.0f, 300.0f, pulse(0.5f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.25f);
    m.tone(0.0f, 0.0f, 210.0f, 90.0f, tri, {0.001f, 0.1f, 0.0f, 0.01f}, 0.45f);
    // A ring of 0.302 s with a 24 Hz wobble.
    m.bend(0.01f, 0.0f, [](float t) { return 640.0f * (1.0f + 0.03f * engine::maths::sin(kTurn * 24.0f * t)); }, pulse(0.25f),
           {0.002f, 0.3f, 0.0f, 0.02f}, 0.16f);
    for (int k = 0; k < 5; ++k) {
        // Ticks are 0.025 s apart with up to 0.012 s of scatter for a jitter of 0 to 1, so they
        // stay in order. The gain drops in equal steps from 0.28 to 0.112 and would go below zero
        // at k = 7.
        m.noise(0.01f + 0.025f * at(k) + 0.012f * jitter(1000, k), 0.0f, 16000.0f + 7000.0f * jitter(1010, k), 1.0f,
                {0.001f, 0.01f, 0.0f, 0.005f}, 0.28f - 0.042f * at(k), kShort);
    }
    m.noise(0.02f, 0.0f, 3000.0f, 0.25f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.3f, kLong);
    return std::move(m).render(0.8f);
}

Pcm smoke_attack() {
    Mix m(0.75f);
    m.tone(0.0f, 0.0f, 95.0f, 45.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.01f}, 0.6f);
    m.tone(0.0f, 0.0f, 380.0f, 260.0f, tri, {0.001f, 0.07f, 0.0f, 0.01f}, 0.35f);
    m.noise(0.01f, 0.0f, 5000.0f, 0.3f, {0.001f, 0.2f, 0.0f, 0.01f}, 0.35f, kLong);
    // The hiss needs a buffer of its own, because tremolo works on a whole Mix and would otherwise
    // pulse the thump and the tones as well.
    Mix hiss(0.75f);
    hiss.noise(0.06f, 0.5f, 18000.0f, 0.9f, {0.03f, 0.1f, 0.7f, 0.1f}, 1.0f, kShort);
    tremolo(hiss, 0.5f, 37.0f);
    // The noise was already placed at 0.06 s inside its buffer, so the layer goes in at offset 0.
    // It was made at gain 1, which leaves 0.16 here as the one place that sets its level.
    add_layer(m, std::move(hiss), 0.0f, 0.16f);
    m.tone(0.08f, 0.35f, 650.0f, 1250.0f, pulse(0.125f), {0.08f, 0.3f, 0.2f, 0.08f}, 0.06f);
    return std::move(m).render(0.8f);
}

Pcm smoke_burst() {
    Mix m(0.85f);
    m.noise(0.0f, 0.0f, 14000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    m.noise(0.0f, 0.05f, 1600.0f, 0.1f, {0.015f, 0.35f, 0.0f, 0.05f}, 0.8f, kLong);
    m.tone(0.0f, 0.0f, 130.0f, 45.0f, tri, {0.001f, 0.25f, 0.0f, 0.01f}, 0.55f);
    // This lighter noise starts 0.03 s late and with a slow attack of 0.08 s, so it drifts in
    // behind the burst instead of adding to its front edge.
    m.noise(0.03f, 0.2f, 9000.0f, 0.45f, {0.08f, 0.5f, 0.0f, 0.05f}, 0.3f, kLong);
    Mix::echo(m.samples, 0.1f, 0.18f);
    return std::move(m).render(0.75f);
}

Pcm smoke_settle() {
    Mix m(1.2f);
    m.noise(0.0f, 0.4f, 7500.0f, 0.3f, {0.2f, 0.3f, 0.6f, 0.6f}, 0.7f, kLong);
    m.noise(0.0f, 0.4f, 2400.0f, 0.08f, {0.25f, 0.3f, 0.6f, 0.6f}, 0.8f, kLong);
    // A slow swell of the plain sine, between 0.6 and 1: not a tremolo.
    for (std::size_t i = 0; i < m.samples.size(); ++i) {
        m.samples[i] *= 0.8f + 0.2f * engine::maths::sin(kTurn * 3.0f * static_cast<float>(i) / 32000.0f);
    }
    return std::move(m).render(0.45f);
}

Pcm torch_attack() {
    Mix m(0.8f);
    // Two igniter clicks.
    for (const float s : {0.0f, 0.05f}) {
        m.noise(s, 0.0f, 20000.0f, 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.4f, kShort);
        m.tone(s, 0.0f, 2400.0f, 1800.0f, pulse(0.5f), {0.001f, 0.01f, 0.0f, 0.01f}, 0.15f);
    }
    m.noise(0.09f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.3f, kLong);
    // Both flame noises share one buffer so that they flicker in step. The final gain of 0.8
    // applies to both, which brings the brighter one from 0.35 down to 0.28.
    Mix flame(0.8f);
    flame.noise(0.1f, 0.35f, 3200.0f, 0.22f, {0.05f, 0.1f, 0.8f, 0.25f}, 1.0f, kLong);
    flame.noise(0.1f, 0.35f, 11000.0f, 0.5f, {0.03f, 0.1f, 0.5f, 0.2f}, 0.35f, kLong);
    tremolo(flame, 0.35f, 10.5f);
    add_layer(m, std::move(flame), 0.0f, 0.8f);
    m.tone(0.1f, 0.35f, 70.0f, 55.0f, pulse(0.5f), {0.05f, 0.1f, 0.6f, 0.2f}, 0.14f);
    for (int k = 0; k < 10; ++k) {
        // Ten crackles start from 0.15 s to 0.645 s, plus scatter, inside the 0.8 s mix. Dividing
        // by 12 keeps the last one audible at a quarter of the first gain.
        m.noise(0.15f + 0.055f * at(k) + 0.03f * jitter(1020, k), 0.0f, 8000.0f + 8000.0f * jitter(1030, k), 0.7f,
                {0.001f, 0.015f, 0.0f, 0.01f}, 0.25f * (1.0f - at(k) / 12.0f), kLong);
    }
    return std::move(m).render(0.8f);
}

Pcm fire_catch() {
    Mix m(0.8f);
    m.noise(0.0f, 0.04f, 1300.0f, 0.12f, {0.02f, 0.3f, 0.0f, 0.05f}, 0.75f, kLong);
    m.tone(0.0f, 0.0f, 150.0f, 42.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.02f, 0.2f, 6000.0f, 0.35f, {0.06f, 0.3f, 0.0f, 0.05f}, 0.35f, kLong);
    // Twelve crackles; every fourth one pops with a low tone.
    for (int i = 0; i < 12; ++i) {
        // The start is worked out once and shared by the crackle and its low pop, so the two stay
        // together whatever the scatter.
        const float s = 0.06f + 0.055f * at(i) + 0.03f * jitter(1040, i);
        const float w = 1.0f - at(i) / 13.0f;
        m.noise(s, 0.0f, 9000.0f + 9000.0f * jitter(1050, i), 0.8f, {0.001f, 0.012f, 0.0f, 0.01f}, 0.3f * w, kLong);
        // Crackles 0, 4 and 8 get the pop, with gains of 0.12, about 0.083 and about 0.046.
        if (i % 4 == 0) m.tone(s, 0.0f, 260.0f, 110.0f, pulse(0.25f), {0.001f, 0.04f, 0.0f, 0.01f}, 0.12f * w);
    }
    Mix::echo(m.samples, 0.09f, 0.18f);
    return std::move(m).render(0.8f);
}

Pcm burn_tick() {
    Mix m(0.35f);
    // A separate buffer keeps the fast tremolo on the sizzle, so the noise and the tone added
    // below stay steady.
    Mix sizzle(0.35f);
    sizzle.noise(0.0f, 0.05f, 20000.0f, 1.0f, {0.003f, 0.22f, 0.0f, 0.03f}, 1.0f, kShort);
    tremolo(sizzle, 0.4f, 45.0f);
    add_layer(m, std::move(sizzle), 0.0f, 0.5f);
    m.noise(0.0f, 0.0f, 7000.0f, 0.5f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.3f, kLong);
    m.tone(0.0f, 0.0f, 900.0f, 500.0f, pulse(0.25f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.15f);
    return std::move(m).render(0.75f);
}

Pcm burn_cleared() {
    Mix m(0.8f);
    m.noise(0.0f, 0.0f, 1500.0f, 0.15f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.4f, kLong);
    // Four hisses, each duller than the last.
    constexpr std::array<float, 4> kClocks = {20000.0f, 15000.0f, 11000.0f, 8000.0f};
    for (int k = 0; k < 4; ++k) {
        // The hisses overlap: they start 0.06 s apart, yet each is held for 0.06 s and then needs
        // a release of 0.15 s. Gains run 0.3, 0.26, 0.22 and 0.18, so they get quieter as well as
        // duller.
        m.noise(0.06f * at(k), 0.06f, kClocks[k], 0.9f, {0.01f, 0.15f, 0.4f, 0.15f}, 0.3f - 0.04f * at(k), kLong);
    }
    return std::move(m).render(0.55f);
}

Pcm smack_attack() {
    Mix m(0.55f);
    // A rise from 180 Hz to 330 Hz, held from 1/6 s, with a dying 16 Hz wobble.
    m.bend(0.0f, 0.16f, [](float t) {
        // The min stops the climb at 330 Hz. The wobble begins at 18 % and decays with time; at
        // 0.16 s it is down to about 4 %.
        return std::min(180.0f + 900.0f * t, 330.0f) *
               (1.0f + 0.18f * engine::maths::exp(-9.0f * t) * engine::maths::sin(kTurn * 16.0f * t));
    }, pulse(0.25f), {0.003f, 0.15f, 0.5f, 0.05f}, 0.35f);
    m.noise(0.1f, 0.05f, 9000.0f, 0.4f, {0.07f, 0.05f, 0.0f, 0.02f}, 0.35f, kLong);
    // The layers at 0.2 s form one smack and must share that start. The noise 5 ms later roughens
    // its tail.
    m.noise(0.2f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.6f, kLong);
    m.tone(0.2f, 0.0f, 4000.0f, 1200.0f, pulse(0.5f), {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.205f, 0.0f, 16000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f, kShort);
    Mix::echo(m.samples, 0.07f, 0.18f);
    return std::move(m).render(0.8f);
}

Pcm smack_strike() {
    Mix m(0.6f);
    m.noise(0.0f, 0.0f, 10000.0f, 0.75f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.0f, 0.0f, 3500.0f, 0.35f, {0.001f, 0.09f, 0.0f, 0.01f}, 0.4f, kLong);
    m.tone(0.0f, 0.0f, 280.0f, 120.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.4f);
    // The centre falls by 300 Hz per second and would reach zero after 1.4 s, far beyond the 0.6 s
    // mix. A longer mix or hold needs this slope checked first.
    m.bend(0.05f, 0.38f, [](float t) { return (420.0f - 300.0f * t) * (1.0f + 0.09f * engine::maths::sin(kTurn * 9.0f * t)); },
           pulse(0.5f), {0.01f, 0.1f, 0.6f, 0.12f}, 0.28f);
    return std::move(m).render(0.8f);
}

Pcm smack_flip() {
    Mix m(0.8f);
    m.bend(0.0f, 0.35f, [](float t) {
        // The wobble spans 35 % either way while the centre climbs, from 900 Hz to 1089 Hz at 0.35
        // s.
        return 900.0f * (1.0f + 0.35f * engine::maths::sin(kTurn * 7.0f * t)) * (1.0f + 0.6f * t);
    }, tri, {0.02f, 0.1f, 0.6f, 0.1f}, 0.18f);
    Mix whoosh(0.8f);
    whoosh.noise(0.0f, 0.35f, 6000.0f, 0.3f, {0.05f, 0.1f, 0.5f, 0.1f}, 1.0f, kLong);
    // The rate of 7 matches the pitch wobble above, so the whoosh and the tone turn at the same
    // speed.
    tremolo(whoosh, 0.8f, 7.0f);
    add_layer(m, std::move(whoosh), 0.0f, 0.2f);
    // One envelope serves the three closing notes, which go down five semitones and back: 88, 83,
    // 88.
    constexpr Envelope blip = {0.002f, 0.05f, 0.4f, 0.04f};
    m.note(0.4f, 0.0f, 88, pulse(0.5f), blip, 0.2f);
    m.note(0.46f, 0.0f, 83, pulse(0.5f), blip, 0.2f);
    m.note(0.52f, 0.0f, 88, pulse(0.5f), blip, 0.2f);
    Mix::echo(m.samples, 0.07f, 0.2f);
    return std::move(m).render(0.65f);
}

Pcm smack_disarm() {
    Mix m(0.7f);
    // Five hits, each a click and a falling ping.
    for (int i = 0; i < 5; ++i) {
        // The fifth hit starts from 0.12 s, the same moment as note 76 below, so the clatter runs
        // straight into the melody.
        const float s = 0.03f * at(i) + 0.01f * jitter(1060, i);
        const float w = 1.0f - at(i) / 6.0f;
        const float f = 1400.0f + 1200.0f * jitter(1080, i);
        m.noise(s, 0.0f, 10000.0f + 8000.0f * jitter(1070, i), 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f * w, kShort);
        m.tone(s, 0.0f, f, 0.7f * f, pulse(0.25f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.1f * w);
    }
    m.note(0.12f, 0.0f, 76, pulse(0.5f), {0.003f, 0.06f, 0.5f, 0.06f}, 0.24f);
    // Note 70 sagging, over note 52 gliding down to note 46.
    m.tone(0.24f, 0.18f, 466.16379f, 0.94f * 466.16379f, pulse(0.5f), {0.003f, 0.1f, 0.5f, 0.12f}, 0.24f);
    m.tone(0.12f, 0.3f, 164.81378f, 116.54095f, tri, {0.005f, 0.1f, 0.6f, 0.12f}, 0.3f);
    Mix::echo(m.samples, 0.08f, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm boulder_throw() {
    Mix m(0.7f);
    // The strain climbs from 70 Hz to about 106 Hz at 0.26 s. The hold of 0.26 s and the release
    // of 0.04 s add up to 0.3 s, where the throw itself begins; change them together.
    m.bend(0.0f, 0.26f, [](float t) { return (70.0f + 140.0f * t) * (1.0f + 0.05f * engine::maths::sin(kTurn * 23.0f * t)); },
           pulse(0.25f), {0.02f, 0.2f, 0.7f, 0.04f}, 0.3f);
    // The heave noise has the same hold and release as the bend, so the two stop as one, but it is
    // pulsed apart from it.
    Mix heave(0.7f);
    heave.noise(0.0f, 0.26f, 2400.0f, 0.35f, {0.05f, 0.2f, 0.6f, 0.04f}, 1.0f, kLong);
    tremolo(heave, 0.7f, 31.0f);
    add_layer(m, std::move(heave), 0.0f, 0.22f);
    for (int k = 0; k < 4; ++k) {
        m.noise(0.05f + 0.05f * at(k) + 0.02f * jitter(1200, k), 0.0f, 7000.0f + 5000.0f * jitter(1210, k), 1.0f,
                {0.001f, 0.01f, 0.0f, 0.005f}, 0.12f, kShort);
    }
    // The release.
    m.tone(0.3f, 0.0f, 150.0f, 45.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.55f);
    m.noise(0.3f, 0.0f, 8000.0f, 0.6f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f, kLong);
    m.noise(0.3f, 0.22f, 3000.0f, 0.2f, {0.04f, 0.2f, 0.3f, 0.12f}, 0.32f, kLong);
    Mix::echo(m.samples, 0.09f, 0.15f);
    return std::move(m).render(0.8f);
}

Pcm boulder_strike() {
    Mix m(0.6f);
    m.tone(0.0f, 0.0f, 110.0f, 32.0f, tri, {0.001f, 0.22f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 5000.0f, 0.55f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.55f, kLong);
    m.noise(0.0f, 0.0f, 1800.0f, 0.3f, {0.001f, 0.18f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.0f, 0.0f, 600.0f, 240.0f, pulse(0.25f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.25f);
    // Six chips of stone.
    for (int k = 0; k < 6; ++k) {
        // Chips follow the impact from 0.06 s on and fade from 0.2 to about 0.057. With a divisor
        // of 7, a seventh chip would still be audible and an eighth silent.
        m.noise(0.06f + 0.04f * at(k) + 0.02f * jitter(1220, k), 0.0f, 6000.0f + 6000.0f * jitter(1230, k), 1.0f,
                {0.001f, 0.012f, 0.0f, 0.005f}, 0.2f * (1.0f - at(k) / 7.0f), kShort);
    }
    Mix::echo(m.samples, 0.06f, 0.2f);
    return std::move(m).render(0.85f);
}

Pcm boulder_land() {
    Mix m(0.75f);
    m.tone(0.0f, 0.0f, 90.0f, 28.0f, tri, {0.001f, 0.3f, 0.0f, 0.01f}, 0.7f);
    m.noise(0.0f, 0.0f, 900.0f, 0.18f, {0.001f, 0.24f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.0f, 0.0f, 6000.0f, 0.5f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.25f, kLong);
    // The rumble is pulsed in its own buffer, because the main thud must keep a smooth decay.
    Mix rumble(0.75f);
    rumble.noise(0.04f, 0.3f, 500.0f, 0.12f, {0.02f, 0.2f, 0.5f, 0.2f}, 1.0f, kLong);
    tremolo(rumble, 0.6f, 13.0f);
    add_layer(m, std::move(rumble), 0.0f, 0.3f);
    // The bounce.
    m.tone(0.3f, 0.0f, 130.0f, 70.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.25f);
    m.noise(0.3f, 0.0f, 3000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.1f, kShort);
    return std::move(m).render(0.85f);
}

Pcm laser_attack() {
    Mix m(0.85f);
    // The charge: two bends rising with the square of time, ending together at 0.36 s.
    m.bend(0.0f, 0.36f, [](float t) {
        // u runs from 0 to 1 over the charge and is not clamped, so the pitch still creeps up
        // during the 0.01 s release.
        const float u = t / 0.36f;
        // The centre goes from 300 Hz to 2400 Hz, with 825 Hz halfway. Because the wobble rate
        // itself grows with u and is multiplied by t, the wobble speeds up faster than the formula
        // suggests: from 18 Hz to about 98 Hz at the end.
        return (300.0f + 2100.0f * (u * u)) * (1.0f + 0.04f * engine::maths::sin(kTurn * (18.0f + 40.0f * u) * t));
    }, tri, {0.03f, 0.3f, 0.8f, 0.01f}, 0.28f);
    m.bend(0.0f, 0.36f, [](float t) {
        const float u = t / 0.36f;
        // Half of the centre pitch above at every moment, so this voice stays an octave below
        // without the wobble.
        return 150.0f + 1050.0f * (u * u);
    }, pulse(0.125f), {0.05f, 0.3f, 0.6f, 0.01f}, 0.14f);
    // The shot.
    m.tone(0.36f, 0.0f, 3600.0f, 700.0f, pulse(0.5f), {0.001f, 0.07f, 0.0f, 0.01f}, 0.4f);
    m.noise(0.36f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.bend(0.36f, 0.3f, [](float t) { return 110.0f * (1.0f + 0.03f * engine::maths::sin(kTurn * 30.0f * t)); }, pulse(0.25f),
           {0.005f, 0.2f, 0.7f, 0.12f}, 0.3f);
    // Starts three octaves above the 110 Hz bend and sinks slowly, to about 840 Hz after 0.3 s.
    m.bend(0.36f, 0.3f, [](float t) { return 880.0f * (1.0f - 0.15f * t); }, pulse(0.5f), {0.005f, 0.15f, 0.4f, 0.12f},
           0.12f);
    Mix beam(0.85f);
    beam.noise(0.36f, 0.3f, 14000.0f, 0.7f, {0.005f, 0.2f, 0.5f, 0.12f}, 1.0f, kLong);
    tremolo(beam, 0.5f, 45.0f);
    add_layer(m, std::move(beam), 0.0f, 0.16f);
    Mix::echo(m.samples, 0.05f, 0.15f);
    return std::move(m).render(0.8f);
}

Pcm laser_strike() {
    Mix m(0.5f);
    Mix sear(0.5f);
    // Generated at full gain because add_layer sets the final level of 0.4.
    sear.noise(0.0f, 0.2f, 11000.0f, 0.6f, {0.002f, 0.12f, 0.5f, 0.15f}, 1.0f, kLong);
    tremolo(sear, 0.6f, 60.0f);
    add_layer(m, std::move(sear), 0.0f, 0.4f);
    for (int k = 0; k < 5; ++k) {
        // These sparks keep one gain instead of fading; only their timing and clock vary.
        m.noise(0.02f + 0.035f * at(k) + 0.015f * jitter(1240, k), 0.0f, 12000.0f + 6000.0f * jitter(1250, k), 1.0f,
                {0.001f, 0.008f, 0.0f, 0.005f}, 0.22f, kShort);
    }
    m.tone(0.0f, 0.0f, 2200.0f, 1800.0f, pulse(0.25f), {0.001f, 0.12f, 0.0f, 0.01f}, 0.2f);
    m.tone(0.0f, 0.0f, 240.0f, 120.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f);
    return std::move(m).render(0.75f);
}

namespace {

// The two dings of a capture-area point, each an octave pair.
void area_dings(Mix& m) {
    constexpr std::array<std::pair<float, int>, 2> kDings = {{{0.0f, 86}, {0.09f, 93}}};
    for (const auto& [s, n] : kDings) {
        m.note(s, 0.0f, n, pulse(0.25f), {0.002f, 0.25f, 0.2f, 0.18f}, 0.26f);
        // Twelve semitones up is the octave; both notes use the same envelope, so they fade as one
        // sound.
        m.note(s, 0.0f, n + 12, tri, {0.002f, 0.25f, 0.2f, 0.18f}, 0.18f);
    }
}

}  // namespace

Pcm area_point() {
    Mix m(0.65f);
    area_dings(m);
    Mix::echo(m.samples, 0.08f, 0.28f);
    return std::move(m).render(0.75f);
}

Pcm area_point_win() {
    Mix m(1.7f);
    area_dings(m);
    // A rising snare roll, two notes up, then a strummed chord and a sparkle.
    for (int k = 0; k < 6; ++k) snare(m, 0.04f * at(k), 0.1f + 0.03f * at(k));
    m.note(0.26f, 0.0f, 81, pulse(0.5f), {0.003f, 0.05f, 0.6f, 0.05f}, 0.26f);
    m.note(0.34f, 0.0f, 86, pulse(0.5f), {0.003f, 0.05f, 0.6f, 0.05f}, 0.26f);
    kick(m, 0.42f, 0.3f);
    m.noise(0.42f, 0.05f, 11000.0f, 0.9f, {0.001f, 0.45f, 0.0f, 0.1f}, 0.12f, kLong);
    constexpr Envelope strum = {0.004f, 0.12f, 0.6f, 0.35f};
    // Four chord tones, each 12 ms after the one before, give the strum. Start and end frequencies
    // are equal, so the pitches do not glide; the top voice alone has vibrato.
    m.tone(0.42f, 0.6f, 739.98883f, 739.98883f, pulse(0.25f), strum, 0.32f, kVibrato);
    m.tone(0.42f + 0.012f, 0.6f, 587.3295f, 587.3295f, pulse(0.5f), strum, 0.18f);
    m.tone(0.42f + 2.0f * 0.012f, 0.6f, 440.0f, 440.0f, pulse(0.5f), strum, 0.16f);
    m.tone(0.42f + 3.0f * 0.012f, 0.6f, 146.83238f, 146.83238f, tri, {0.004f, 0.15f, 0.7f, 0.3f}, 0.35f);
    // The sparkle repeats pitches of the chord in higher octaves: 93 and 105 match the 440 Hz
    // tone, 98 the 587 Hz one and 102 the 740 Hz one.
    constexpr std::array<int, 4> kSparkle = {93, 98, 102, 105};
    for (int k = 0; k < 4; ++k) {
        m.note(sparkle_start(k), 0.0f, kSparkle[k], pulse(0.125f), {0.002f, 0.08f, 0.1f, 0.06f}, 0.09f);
    }
    Mix::echo(m.samples, 0.09f, 0.3f);
    return std::move(m).render(0.8f);
}

}  // namespace zorv_sound::tactics
