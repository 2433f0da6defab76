/*
 * Builds sounds for basic attacks, robots, boulders, slimes, shields, flags and pickups, each from
 * parts added to a single Mix. Loops over small tables or the index k lay out runs of clicks,
 * notes and debris, with start and gain worked out from k. Pitches are given as note numbers to
 * the note voice or in Hz to the tone voice, which can also glide. Where there is an echo it
 * follows the last part, and render ends the function by consuming the mix.
 */
#include "catalogue.hpp"

#include "recipe.hpp"

#include <array>
#include <utility>

namespace zorv_sound::catalogue {

using namespace recipe;

Pcm punch_attack() {
    Mix m(0.4f);
    m.noise(0.0f, 0.03f, 12000.0f, 0.5f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f, kLong);
    // The thud waits 0.03 s so that the swish of the swing is heard first; the short ring follows
    // at 0.05 s.
    m.tone(0.03f, 0.02f, 120.0f, 50.0f, pulse(0.5f), {0.001f, 0.12f, 0.0f, 0.02f}, 0.6f);
    m.tone(0.05f, 0.0f, 1320.0f, 1320.0f, pulse(0.25f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm cannon_attack() {
    Mix m(1.0f);
    m.tone(0.0f, 0.05f, 200.0f, 38.0f, pulse(0.5f), {0.001f, 0.3f, 0.0f, 0.02f}, 0.6f);
    m.noise(0.0f, 0.05f, 4000.0f, 0.3f, {0.001f, 0.45f, 0.0f, 0.02f}, 0.7f, kLong);
    m.noise(0.0f, 0.0f, 16000.0f, 0.9f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.4f, kLong);
    // Three parts start together at time 0, and the echo, 0.13 s apart with feedback 0.3, gives
    // the shot its sense of space.
    Mix::echo(m.samples, 0.13f, 0.3f);
    return std::move(m).render(0.85f);
}

Pcm air_attack() {
    Mix m(0.65f);
    m.noise(0.0f, 0.1f, 9000.0f, 0.35f, {0.12f, 0.35f, 0.0f, 0.05f}, 0.8f, kLong);
    m.tone(0.02f, 0.18f, 260.0f, 780.0f, pulse(0.125f), {0.03f, 0.2f, 0.0f, 0.03f}, 0.12f);
    return std::move(m).render(0.75f);
}

Pcm sword_attack() {
    Mix m(0.6f);
    m.noise(0.0f, 0.04f, 14000.0f, 0.6f, {0.03f, 0.05f, 0.0f, 0.02f}, 0.35f, kLong);
    m.noise(0.06f, 0.0f, 11000.0f, 1.0f, {0.001f, 0.12f, 0.0f, 0.02f}, 0.2f, kShort);
    // Each glide starts at 0.97 of its end pitch.
    m.tone(0.06f, 0.02f, 2557.8901f, 2637.0f, pulse(0.125f), {0.001f, 0.3f, 0.0f, 0.08f}, 0.16f, kVibrato);
    // The second ring is about 1.5 times the first, a fifth above it. Both start at 0.06 s with
    // the same envelope, so they fuse into one blade tone.
    m.tone(0.06f, 0.02f, 3832.4702f, 3951.0f, pulse(0.125f), {0.001f, 0.3f, 0.0f, 0.08f}, 0.1f, kVibrato);
    Mix::echo(m.samples, 0.07f, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm push_burst() {
    Mix m(0.7f);
    m.noise(0.0f, 0.04f, 7000.0f, 0.4f, {0.02f, 0.06f, 0.0f, 0.01f}, 0.25f, kLong);
    m.tone(0.05f, 0.03f, 110.0f, 42.0f, pulse(0.5f), {0.001f, 0.22f, 0.0f, 0.03f}, 0.6f);
    constexpr std::array<float, 4> kPitches = {740.0f, 830.0f, 660.0f, 988.0f};
    for (int k = 0; k < 4; ++k) {
        // Four clinks at 0.05, 0.068, 0.086 and 0.104 s, the first landing with the thump. The
        // pitches in the table are out of order, which keeps the run from sounding like a scale.
        const float s = 0.05f + 0.018f * at(k);
        const float f = kPitches[k];
        m.tone(s, 0.0f, f, 0.94f * f, pulse(0.25f), {0.001f, 0.07f, 0.0f, 0.01f}, 0.14f);
        m.noise(s, 0.0f, 10000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.12f, kShort);
    }
    Mix::echo(m.samples, 0.11f, 0.25f);
    return std::move(m).render(0.8f);
}

Pcm robot_damage() {
    Mix m(0.35f);
    m.tone(0.0f, 0.0f, 880.0f, 880.0f, pulse(0.5f), {0.001f, 0.09f, 0.0f, 0.01f}, 0.3f);
    // About 1.417 times the 880 Hz above, close to a tritone, so the pair sounds harsh and not
    // like a chord.
    m.tone(0.0f, 0.0f, 1247.0f, 1247.0f, pulse(0.25f), {0.001f, 0.07f, 0.0f, 0.01f}, 0.22f);
    m.tone(0.03f, 0.09f, 620.0f, 260.0f, pulse(0.25f), {0.001f, 0.12f, 0.3f, 0.03f}, 0.3f);
    m.noise(0.0f, 0.0f, 14000.0f, 0.7f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f, kLong);
    return std::move(m).render(0.8f);
}

Pcm robot_destroyed() {
    Mix m(1.4f);
    m.noise(0.0f, 0.1f, 3500.0f, 0.25f, {0.001f, 0.9f, 0.0f, 0.05f}, 0.75f, kLong);
    m.tone(0.0f, 0.1f, 90.0f, 35.0f, tri, {0.001f, 0.8f, 0.0f, 0.05f}, 0.6f);
    // A falling arpeggio.
    constexpr std::array<int, 7> kNotes = {81, 77, 74, 69, 65, 62, 57};
    for (int k = 0; k < 7; ++k) {
        // Notes 0.07 s apart from 0.08 to 0.5 s, over the long boom and noise that start at time
        // 0.
        m.note(0.08f + 0.07f * at(k), 0.0f, kNotes[k], pulse(0.25f), {0.002f, 0.18f, 0.0f, 0.02f}, 0.2f);
    }
    return std::move(m).render(0.85f);
}

Pcm boulder_damage() {
    Mix m(0.4f);
    m.tone(0.0f, 0.02f, 95.0f, 70.0f, tri, {0.001f, 0.15f, 0.0f, 0.02f}, 0.6f);
    m.noise(0.0f, 0.0f, 2500.0f, 0.35f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.5f, kLong);
    // Falling grit ticks.
    constexpr std::array<float, 5> kStarts = {0.02f, 0.05f, 0.07f, 0.11f, 0.16f};
    for (int k = 0; k < 5; ++k) {
        // Irregular start times with a gain that drops by 0.05 a tick, from 0.35 to 0.15.
        m.noise(kStarts[k], 0.0f, 20000.0f, 0.9f, {0.001f, 0.012f, 0.0f, 0.002f}, 0.35f - 0.05f * at(k),
                kLong);
    }
    return std::move(m).render(0.75f);
}

Pcm boulder_destroyed() {
    Mix m(1.0f);
    m.tone(0.0f, 0.05f, 80.0f, 40.0f, tri, {0.001f, 0.6f, 0.0f, 0.05f}, 0.6f);
    m.noise(0.0f, 0.2f, 1800.0f, 0.2f, {0.01f, 0.6f, 0.0f, 0.05f}, 0.7f, kLong);
    // Rubble ticks with a fixed jitter.
    for (int k = 0; k < 14; ++k) {
        // The remainder cycles through 0, 2, 4, 1, 3 and stands in for random jitter. Ticks can
        // swap order: k = 2 falls at 0.23 s but k = 3 at 0.22 s. The gain still goes by k, down to
        // about 0.056 at k = 13.
        const float s = 0.05f + 0.05f * at(k) + 0.02f * at((7 * k) % 5);
        m.noise(s, 0.0f, 18000.0f, 0.9f, {0.001f, 0.015f, 0.0f, 0.003f}, 0.3f * (1.0f - at(k) / 16.0f),
                kLong);
    }
    return std::move(m).render(0.8f);
}

Pcm repair() {
    Mix m(0.75f);
    // Three ratchet clicks, then a rising triad and a held top note.
    constexpr std::array<float, 3> kClocks = {9000.0f, 10500.0f, 12000.0f};
    for (int k = 0; k < 3; ++k) {
        const float s = 0.07f * at(k);
        m.noise(s, 0.0f, kClocks[k], 0.4f, {0.001f, 0.025f, 0.0f, 0.005f}, 0.3f, kShort);
        m.tone(s, 0.0f, 1900.0f, 1700.0f, pulse(0.125f), {0.001f, 0.02f, 0.0f, 0.005f}, 0.12f);
    }
    constexpr std::array<float, 3> kTriad = {1047.0f, 1319.0f, 1568.0f};
    for (int k = 0; k < 3; ++k) {
        // The triad enters at 0.22, 0.28 and 0.34 s.
        m.tone(0.22f + 0.06f * at(k), 0.03f, kTriad[k], kTriad[k], tri, {0.003f, 0.08f, 0.2f, 0.12f}, 0.45f);
    }
    // The start is written as three more steps of 0.06 s, so this note takes the fourth place of
    // the triad's run, at 0.40 s. Its 2093 Hz is an octave above the first note. If the triad's
    // start or spacing changes, this line has to follow.
    m.tone(0.22f + 3.0f * 0.06f, 0.12f, 2093.0f, 2093.0f, tri, {0.003f, 0.08f, 0.5f, 0.12f}, 0.45f, kVibrato);
    return std::move(m).render(0.8f);
}

Pcm unlock() {
    Mix m(1.9f);
    constexpr std::array<int, 5> kFall = {88, 86, 84, 83, 81};
    for (int k = 0; k < 5; ++k) {
        // Counting from k + 1 leaves the first tenth of a second empty and puts the notes at 0.1
        // to 0.5 s; the latch click then lands on the next beat, at 0.6 s.
        const float s = 0.1f * at(k + 1);
        m.note(s, 0.0f, kFall[k], pulse(0.25f), {0.001f, 0.05f, 0.2f, 0.03f}, 0.22f);
        // A quieter answer seven semitones, a fifth, above each falling note and 0.025 s behind
        // it.
        m.note(s + 0.025f, 0.0f, kFall[k] + 7, pulse(0.125f), {0.001f, 0.04f, 0.0f, 0.02f}, 0.12f);
    }
    m.noise(0.6f, 0.0f, 15000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.45f, kShort);
    m.tone(0.6f, 0.01f, 300.0f, 140.0f, pulse(0.5f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f);
    // The fanfare climbs notes 74, 78 and 81 to a held 86.
    constexpr Envelope brass = {0.003f, 0.1f, 0.55f, 0.25f};
    constexpr std::array<std::pair<float, float>, 3> kFanfare = {
        {{0.65f, 587.3295f}, {0.73f, 739.98883f}, {0.81f, 880.0f}}};
    // Frequencies stand for the notes named above, with note 69 at 440 Hz. The steps are 0.08 s
    // apart, and the held top note comes one more step on, at 0.89 s.
    for (const auto& [s, f] : kFanfare) m.tone(s, 0.06f, f, f, pulse(0.5f), brass, 0.3f);
    m.tone(0.89f, 0.55f, 1174.659f, 1174.659f, pulse(0.25f), brass, 0.3f, kVibrato);
    m.note(0.65f, 0.2f, 45, tri, {0.002f, 0.1f, 0.7f, 0.05f}, 0.5f);
    // The bass changes from note 45 to 50 exactly when the top note enters, so the harmony
    // resolves on the held chord. Keep both starts at 0.89 s.
    m.note(0.89f, 0.6f, 50, tri, {0.002f, 0.2f, 0.6f, 0.3f}, 0.55f);
    constexpr std::array<int, 6> kSparkle = {98, 102, 105, 100, 110, 103};
    for (int k = 0; k < 6; ++k) {
        m.note(0.95f + 0.07f * at(k), 0.0f, kSparkle[k], pulse(0.125f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.08f);
    }
    Mix::echo(m.samples, 0.12f, 0.25f);
    return std::move(m).render(0.8f);
}

Pcm slime_move() {
    Mix m(0.45f);
    m.noise(0.0f, 0.04f, 3000.0f, 0.15f, {0.01f, 0.07f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.04f, 0.07f, 170.0f, 430.0f, pulse(0.25f), {0.005f, 0.08f, 0.2f, 0.03f}, 0.35f);
    // The landing: the leap's tone rises from 170 to 430 Hz at 0.04 s, and this one falls from 320
    // to 130 Hz together with a dull splat at 0.2 s.
    m.tone(0.2f, 0.03f, 320.0f, 130.0f, tri, {0.002f, 0.1f, 0.0f, 0.02f}, 0.5f);
    m.noise(0.2f, 0.0f, 2200.0f, 0.12f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.35f, kLong);
    return std::move(m).render(0.7f);
}

Pcm slime_strike() {
    Mix m(0.45f);
    m.tone(0.0f, 0.02f, 150.0f, 55.0f, pulse(0.5f), {0.001f, 0.14f, 0.0f, 0.02f}, 0.55f);
    m.noise(0.0f, 0.0f, 6500.0f, 0.45f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.45f, kLong);
    m.noise(0.02f, 0.04f, 2400.0f, 0.18f, {0.002f, 0.16f, 0.0f, 0.02f}, 0.5f, kLong);
    return std::move(m).render(0.8f);
}

Pcm slime_damage() {
    Mix m(0.4f);
    m.tone(0.0f, 0.0f, 380.0f, 240.0f, pulse(0.25f), {0.003f, 0.06f, 0.2f, 0.03f}, 0.35f);
    // The second squeal repeats the first 0.09 s later and lower, 330 to 200 Hz after 380 to 240
    // Hz.
    m.tone(0.09f, 0.0f, 330.0f, 200.0f, pulse(0.25f), {0.003f, 0.06f, 0.2f, 0.03f}, 0.35f);
    m.noise(0.0f, 0.0f, 2800.0f, 0.2f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.35f, kLong);
    return std::move(m).render(0.75f);
}

Pcm slime_destroyed() {
    Mix m(1.0f);
    m.noise(0.0f, 0.08f, 2600.0f, 0.18f, {0.001f, 0.4f, 0.0f, 0.04f}, 0.7f, kLong);
    m.tone(0.02f, 0.45f, 620.0f, 70.0f, tri, {0.005f, 0.5f, 0.3f, 0.05f}, 0.5f, kVibrato);
    // Droplets at 0.18, 0.33, 0.40, 0.47 and 0.54 s.
    constexpr std::array<float, 5> kDrops = {1250.0f, 980.0f, 1420.0f, 1100.0f, 880.0f};
    for (int k = 0; k < 5; ++k) {
        // The inner term gives 4, 3, 2, 1, 4 for k = 0 to 4, and the outer remainder turns each 4
        // into 0. Drop k = 1 is thus 0.18 + 0.09 + 0.06 = 0.33 s. Without the outer remainder the
        // first and last drops would come 0.08 s late.
        const float s = 0.18f + 0.09f * at(k) + 0.02f * at((4 - k % 4) % 4);
        m.tone(s, 0.0f, kDrops[k], 0.8f * kDrops[k], pulse(0.125f), {0.001f, 0.04f, 0.0f, 0.005f}, 0.16f);
    }
    return std::move(m).render(0.85f);
}

Pcm upgrade() {
    Mix m(0.9f);
    m.noise(0.0f, 0.0f, 12000.0f, 0.8f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.25f, kShort);
    constexpr std::array<int, 5> kRise = {74, 78, 81, 86, 90};
    for (int k = 0; k < 5; ++k) {
        // Five notes 0.045 s apart, the last at 0.21 s, so the chord at 0.26 s falls almost on the
        // next step.
        m.note(0.03f + 0.045f * at(k), 0.0f, kRise[k], pulse(0.25f), {0.002f, 0.05f, 0.3f, 0.03f}, 0.3f);
    }
    constexpr Envelope held = {0.003f, 0.12f, 0.45f, 0.2f};
    // The chord is 587, 1175 and 1760 Hz: a root, its octave and the fifth above that. All three
    // share one start, length and envelope so that they swell and fade as one.
    m.tone(0.26f, 0.18f, 1175.0f, 1175.0f, pulse(0.125f), held, 0.22f, kVibrato);
    m.tone(0.26f, 0.18f, 1760.0f, 1760.0f, pulse(0.125f), held, 0.14f, kVibrato);
    m.tone(0.26f, 0.18f, 587.0f, 587.0f, tri, held, 0.4f, kVibrato);
    m.noise(0.26f, 0.2f, 16000.0f, 1.0f, {0.02f, 0.2f, 0.0f, 0.1f}, 0.12f, kShort);
    Mix::echo(m.samples, 0.09f, 0.25f);
    return std::move(m).render(0.8f);
}

Pcm artillery_attack() {
    Mix m(0.6f);
    m.tone(0.0f, 0.03f, 95.0f, 45.0f, pulse(0.5f), {0.001f, 0.16f, 0.0f, 0.02f}, 0.65f);
    m.tone(0.0f, 0.0f, 420.0f, 300.0f, tri, {0.001f, 0.07f, 0.0f, 0.01f}, 0.35f);
    m.noise(0.01f, 0.04f, 5000.0f, 0.3f, {0.002f, 0.2f, 0.0f, 0.02f}, 0.4f, kLong);
    // The rising whistle of the shell.
    m.tone(0.08f, 0.3f, 900.0f, 1900.0f, pulse(0.125f), {0.05f, 0.3f, 0.0f, 0.06f}, 0.1f);
    return std::move(m).render(0.8f);
}

Pcm shell_blast() {
    Mix m(0.8f);
    m.tone(0.0f, 0.06f, 170.0f, 34.0f, pulse(0.5f), {0.001f, 0.3f, 0.0f, 0.03f}, 0.6f);
    m.noise(0.0f, 0.08f, 3000.0f, 0.25f, {0.001f, 0.4f, 0.0f, 0.03f}, 0.75f, kLong);
    constexpr std::array<std::pair<float, float>, 3> kDebris = {
        {{0.18f, 9000.0f}, {0.24f, 7500.0f}, {0.31f, 6000.0f}}};
    // The debris ticks are spread after the blast, and their noise clocks step down from 9000 to
    // 6000, so the later pieces sound duller.
    for (const auto& [s, c] : kDebris)
        m.noise(s, 0.0f, c, 0.8f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.15f, kShort);
    Mix::echo(m.samples, 0.12f, 0.25f);
    return std::move(m).render(0.85f);
}

Pcm shield_up() {
    Mix m(0.8f);
    m.tone(0.0f, 0.25f, 220.0f, 440.0f, tri, {0.04f, 0.2f, 0.4f, 0.1f}, 0.45f, kVibrato);
    constexpr std::array<float, 4> kBells = {1760.0f, 2217.0f, 2637.0f, 3520.0f};
    for (int k = 0; k < 4; ++k) {
        // Bells at 0.12, 0.17, 0.22 and 0.27 s, climbing to an octave above the first while the
        // tone below rises by an octave as well.
        m.tone(0.12f + 0.05f * at(k), 0.0f, kBells[k], kBells[k], pulse(0.125f), {0.002f, 0.1f, 0.15f, 0.08f},
               0.12f);
    }
    Mix::echo(m.samples, 0.08f, 0.3f);
    return std::move(m).render(0.75f);
}

Pcm shield_block() {
    Mix m(0.6f);
    // The two bell tones sag to 0.98 of their pitch.
    m.tone(0.0f, 0.0f, 1568.0f, 1536.64f, pulse(0.25f), {0.001f, 0.18f, 0.0f, 0.05f}, 0.3f);
    m.tone(0.0f, 0.0f, 2349.0f, 2302.02f, pulse(0.25f), {0.001f, 0.18f, 0.0f, 0.05f}, 0.18f);
    m.noise(0.04f, 0.02f, 12000.0f, 1.0f, {0.001f, 0.16f, 0.0f, 0.03f}, 0.25f, kShort);
    m.tone(0.06f, 0.2f, 2800.0f, 900.0f, tri, {0.002f, 0.25f, 0.0f, 0.04f}, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm boots_pickup() {
    Mix m(0.7f);
    m.noise(0.0f, 0.01f, 9000.0f, 0.6f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    m.noise(0.06f, 0.01f, 9000.0f, 0.6f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.35f, kLong);
    constexpr std::array<int, 5> kRise = {72, 76, 79, 84, 88};
    for (int k = 0; k < 5; ++k) {
        // The run ends at 0.28 s on note 88, the note from which the glide at 0.33 s sets out, so
        // the two join up.
        m.note(0.1f + 0.045f * at(k), 0.0f, kRise[k], pulse(0.25f), {0.002f, 0.04f, 0.3f, 0.03f}, 0.3f);
    }
    // Note 88 gliding to note 96.
    m.tone(0.33f, 0.12f, 1318.5103f, 2093.0044f, pulse(0.125f), {0.005f, 0.1f, 0.5f, 0.1f}, 0.22f);
    Mix::echo(m.samples, 0.07f, 0.25f);
    return std::move(m).render(0.75f);
}

Pcm shield_pickup() {
    Mix m(0.75f);
    m.tone(0.0f, 0.18f, 330.0f, 660.0f, tri, {0.03f, 0.15f, 0.4f, 0.12f}, 0.35f);
    constexpr Envelope ring = {0.002f, 0.25f, 0.15f, 0.15f};
    constexpr std::array<std::pair<float, int>, 2> kRings = {{{0.08f, 88}, {0.18f, 95}}};
    for (const auto& [s, n] : kRings) {
        m.note(s, 0.0f, n, pulse(0.25f), ring, 0.28f);
        // The same note an octave higher, at 0.08 instead of 0.28, only brightens the ring. Both
        // use one envelope so that the octave does not stick out at the end.
        m.note(s, 0.0f, n + 12, pulse(0.125f), ring, 0.08f);
    }
    m.tone(0.28f, 0.0f, 2637.0f, 2637.0f, pulse(0.125f), {0.002f, 0.08f, 0.1f, 0.06f}, 0.1f);
    m.tone(0.32f, 0.0f, 3520.0f, 3520.0f, pulse(0.125f), {0.002f, 0.08f, 0.1f, 0.06f}, 0.1f);
    Mix::echo(m.samples, 0.09f, 0.3f);
    return std::move(m).render(0.75f);
}

Pcm flag_pickup() {
    Mix m(0.7f);
    m.noise(0.0f, 0.02f, 5000.0f, 0.35f, {0.004f, 0.05f, 0.0f, 0.02f}, 0.4f, kLong);
    m.noise(0.07f, 0.02f, 5000.0f, 0.35f, {0.004f, 0.05f, 0.0f, 0.02f}, 0.3f, kLong);
    // Note 69 leads to note 74 at 0.2 s, a rise of a fourth, while the low note enters here and
    // carries on under both.
    m.note(0.12f, 0.05f, 69, pulse(0.5f), {0.004f, 0.06f, 0.6f, 0.08f}, 0.26f);
    // Note 74 rising by 3 %, over a held note 50.
    m.tone(0.2f, 0.16f, 587.3295f, 604.9494f, pulse(0.5f), {0.004f, 0.06f, 0.6f, 0.08f}, 0.28f);
    m.tone(0.12f, 0.24f, 146.83238f, 146.83238f, tri, {0.004f, 0.1f, 0.5f, 0.1f}, 0.3f);
    Mix::echo(m.samples, 0.08f, 0.25f);
    return std::move(m).render(0.75f);
}

Pcm flag_capture() {
    Mix m(1.6f);
    // A rising drum roll.
    for (int k = 0; k < 6; ++k) snare(m, 0.04f * at(k), 0.12f + 0.03f * at(k));
    // Three short pickups on one note, 0.08 s apart, played over the drum roll and leading into
    // the chord.
    for (float s : {0.0f, 0.08f, 0.16f})
        m.note(s, 0.0f, 69, pulse(0.5f), {0.003f, 0.05f, 0.55f, 0.05f}, 0.26f);
    m.noise(0.26f, 0.05f, 11000.0f, 0.9f, {0.001f, 0.4f, 0.0f, 0.1f}, 0.12f, kLong);
    // A chord of notes 74, 69, 66 and 50 strummed 0.012 s apart.
    constexpr Envelope strum = {0.004f, 0.12f, 0.6f, 0.35f};
    // The top voice starts exactly with the cymbal-like noise at 0.26 s, and the lower voices
    // follow in descending order. This voice alone has vibrato and the highest gain of the upper
    // three, which makes it the melody.
    m.tone(0.26f, 0.6f, 587.3295f, 587.3295f, pulse(0.25f), strum, 0.34f, kVibrato);
    m.tone(0.272f, 0.6f, 440.0f, 440.0f, pulse(0.5f), strum, 0.2f);
    m.tone(0.284f, 0.6f, 369.99442f, 369.99442f, pulse(0.5f), strum, 0.18f);
    m.tone(0.296f, 0.6f, 146.83238f, 146.83238f, tri, {0.004f, 0.15f, 0.7f, 0.3f}, 0.35f);
    constexpr std::array<int, 4> kSparkle = {86, 90, 93, 98};
    for (int k = 0; k < 4; ++k) {
        m.note(0.38f + 0.05f * at(k), 0.0f, kSparkle[k], pulse(0.125f), {0.002f, 0.08f, 0.1f, 0.06f}, 0.1f);
    }
    Mix::echo(m.samples, 0.09f, 0.3f);
    return std::move(m).render(0.8f);
}

Pcm robot_respawn() {
    Mix m(0.9f);
    constexpr std::array<float, 4> kClocks = {2000.0f, 4000.0f, 8000.0f, 14000.0f};
    for (int k = 0; k < 4; ++k) {
        // Four noise steps 0.05 s apart whose clock and gain both grow, from 2000 at 0.12 to 14000
        // at 0.21, like a machine powering up.
        m.noise(0.05f * at(k), 0.03f, kClocks[k], 0.5f, {0.01f, 0.04f, 0.3f, 0.02f}, 0.12f + 0.03f * at(k),
                kShort);
    }
    m.tone(0.0f, 0.18f, 220.0f, 1760.0f, pulse(0.125f), {0.02f, 0.1f, 0.4f, 0.04f}, 0.12f);
    // The kick lands 0.02 s after the sweep from 220 to 1760 Hz has ended, which leaves a small
    // gap before the hit.
    kick(m, 0.24f, 0.4f);
    m.noise(0.24f, 0.0f, 7000.0f, 0.7f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f, kShort);
    constexpr Envelope call = {0.003f, 0.06f, 0.55f, 0.12f};
    m.note(0.32f, 0.04f, 67, pulse(0.25f), call, 0.28f);
    // The call is note 67 and then note 74, a fifth up, 0.08 s later; redeploy_call uses the same
    // figure, so the two sounds are heard as related.
    m.note(0.32f + 0.08f, 0.2f, 74, pulse(0.25f), call, 0.3f);
    m.tone(0.32f, 0.3f, 195.99773f, 195.99773f, tri, {0.004f, 0.1f, 0.5f, 0.15f}, 0.32f);  // note 55
    Mix::echo(m.samples, 0.08f, 0.25f);
    return std::move(m).render(0.75f);
}

Pcm redeploy_call() {
    Mix m(0.7f);
    m.noise(0.0f, 0.02f, 6000.0f, 0.5f, {0.002f, 0.03f, 0.0f, 0.01f}, 0.12f, kShort);
    constexpr Envelope call = {0.003f, 0.04f, 0.5f, 0.06f};
    m.note(0.05f, 0.0f, 67, pulse(0.25f), call, 0.24f);
    m.note(0.05f + 0.08f, 0.06f, 74, pulse(0.25f), call, 0.26f);
    // The call again 0.2 s later and 12 semitones higher, notes 79 and 86, with the same 0.08 s
    // between its two notes.
    m.note(0.25f, 0.0f, 79, pulse(0.25f), call, 0.24f);
    m.note(0.25f + 0.08f, 0.06f, 86, pulse(0.25f), call, 0.26f);
    m.tone(0.05f, 0.36f, 195.99773f, 195.99773f, tri, {0.004f, 0.1f, 0.4f, 0.12f}, 0.18f);  // note 55
    Mix::echo(m.samples, 0.08f, 0.22f);
    return std::move(m).render(0.75f);
}

}  // namespace zorv_sound::catalogue
