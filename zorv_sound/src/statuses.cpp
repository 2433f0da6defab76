/*
 * Synthesises effects for changes of state, such as freezing, shattering and paralysis, by
 * layering tones, bends and noise bursts at fixed times. Most follow one plan: a build-up, a hit
 * where several voices start together, and a tail of small ticks or notes. Layers that need a
 * swell or cuts are shaped in their own Mix before joining the main one, and an echo comes after
 * the last voice so that it covers them all. The jitter depends only on its key and counter, so a
 * sound is the same each time it is rendered.
 */
#include "zorv_sound/statuses.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <engine/saturate.hpp>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::statuses {

using namespace recipe;

namespace {

// Start is in seconds and clock in Hz. frozen uses clock as a noise clock, while frozen_cleared
// uses the same field as the pitch of a tone.
struct Tick {
    float start, clock, gain;
};

}  // namespace

// The bubbles of lava_form, by the sample each starts on and its base pitch.
constexpr std::array<std::pair<std::uint32_t, float>, 6> kLavaBubbles = {{{10445, 137.27701f}, {12883, 88.137001f},
                                                                          {16111, 139.53799f}, {18953, 110.831f},
                                                                          {21930, 125.034f}, {24240, 100.968f}}};
// Converts the stored sample number to seconds: 10445 / 32000 is about 0.326 s. k must be from 0
// to 5, since the index is not checked.
float lava_bubble_start(int k) { return static_cast<float>(kLavaBubbles[static_cast<std::size_t>(k)].first) / 32000.0f; }

Pcm lava_form() {
    Mix m(1.0f);
    // A growl sinking to 45 Hz with a 13 Hz wobble, a thud, a rumble, bubbles and a hiss.
    m.bend(0.0f, 0.2f, [](float t) {
        return std::max(110.0f - 200.0f * t, 45.0f) * (1.0f + 0.15f * engine::maths::sin(81.68141f * t));
    }, pulse(0.25f), {0.02f, 0.15f, 0.6f, 0.05f}, 0.3f);
    m.noise(0.18f, 0.0f, 3000.0f, 0.3f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.4f, kLong);
    // Starts with the noise burst at 0.18 s, just before the growl's 0.2 s is up, so the two
    // voices hit as one under its end.
    m.tone(0.18f, 0.0f, 130.0f, 40.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f);
    Mix rumble(1.0f);
    rumble.noise(0.2f, 0.45f, 650.0f, 0.1f, {0.2f, 0.1f, 0.8f, 0.2f}, 1.0f, kLong);
    // A 7 Hz sine taken as an absolute value, which holds the factor between 0.6 and 1, so the
    // rumble pulses without dropping out.
    swell(rumble, 0.6f, 0.4f, 43.9823f);
    add_layer(m, std::move(rumble), 0.0f, 0.5f);
    for (int k = 0; k < 6; ++k) {
        const float f0 = kLavaBubbles[static_cast<std::size_t>(k)].second;
        // The pitch climbs by ten times its base per second, so a bubble that starts at 137 Hz is
        // near 199 Hz after 0.045 s.
        m.bend(lava_bubble_start(k), 0.0f, [f0](float t) { return f0 * (1.0f + 10.0f * t); }, tri,
               {0.005f, 0.04f, 0.3f, 0.02f}, 0.25f);
    }
    Mix hiss(1.0f);
    hiss.noise(0.3f, 0.4f, 17000.0f, 1.0f, {0.1f, 0.1f, 0.6f, 0.2f}, 1.0f, kShort);
    // Swings deeper than the rumble, between 0.5 and 1, and much faster, at 33 Hz; the hiss has a
    // buffer of its own so that the bubbles are not shaken too.
    swell(hiss, 0.5f, 0.5f, 207.34512f);
    add_layer(m, std::move(hiss), 0.0f, 0.07f);
    return std::move(m).render(0.75f);
}

Pcm ice_form() {
    Mix m(0.9f);
    m.noise(0.0f, 0.4f, 15000.0f, 0.7f, {0.15f, 0.1f, 0.5f, 0.15f}, 0.12f, kLong);
    // Ice ticks that crowd together and grow louder and higher.
    for (int i = 0; i < 16; ++i) {
        const float x = at(i) * 0.0625f;
        // The square root draws the starts together: the first gap is about 0.11 s and the last
        // about 0.015 s, before up to 0.01 s of jitter. Over the run the gain rises from 0.12 to
        // 0.2325.
        m.noise(0.45f * std::sqrt(x) + 0.01f * jitter(3340, i), 0.0f, 12000.0f * x + 11000.0f + 2000.0f * jitter(3350, i),
                1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, 0.12f * x + 0.12f, kShort);
    }
    m.bend(0.0f, 0.4f, [](float t) { return 60.0f * (1.0f + 0.3f * engine::maths::sin(69.11504f * t)); }, pulse(0.25f),
           {0.1f, 0.2f, 0.4f, 0.1f}, 0.1f);
    m.tone(0.48f, 0.05f, 4200.0f, 2100.0f, tri, {0.002f, 0.18f, 0.2f, 0.08f}, 0.22f);
    // Note 103 and its octave.
    m.tone(0.52f, 0.0f, 3135.9631f, 3135.9631f, pulse(0.125f), {0.001f, 0.2f, 0.0f, 0.01f}, 0.14f);
    // Decay and gain are 0.6 of those of the note below it, the same proportions chime uses for
    // its octave.
    m.tone(0.52f, 0.0f, 6271.9263f, 6271.9263f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.084f);
    m.noise(0.52f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.25f, kShort);
    // Added after the last voice, so the ticks, the shudder and the closing ring all repeat.
    Mix::echo(m.samples, 0.08f, 0.22f);
    return std::move(m).render(0.75f);
}

Pcm frozen() {
    Mix m(0.8f);
    constexpr std::array<Tick, 10> kFrost = {{{0.010875f, 13730.0f, 0.12f}, {0.038894f, 12391.0f, 0.132f},
                                              {0.070448f, 13028.0f, 0.144f}, {0.096755f, 14485.0f, 0.156f},
                                              {0.13015f, 17879.0f, 0.168f}, {0.156803f, 19165.0f, 0.18f},
                                              {0.18772f, 21670.0f, 0.192f}, {0.211017f, 15517.0f, 0.204f},
                                              {0.240225f, 18595.0f, 0.216f}, {0.26317f, 14788.0f, 0.228f}}};
    // The gains climb by 0.012 a tick, from 0.12 to 0.228, so the frost builds towards the lock at
    // 0.32 s.
    for (const auto& t : kFrost) m.noise(t.start, 0.0f, t.clock, 1.0f, {0.001f, 0.008f, 0.0f, 0.005f}, t.gain, kShort);
    // A rising whole-tone run on notes 84 to 92, then the lock and a high ring on note 96.
    constexpr std::array<float, 5> kRun = {1046.5022f, 1174.6591f, 1318.5103f, 1479.9777f, 1661.2188f};
    for (int j = 0; j < 5; ++j) {
        // The run starts at 0.03 s and its fifth note at 0.25 s, which leaves 0.07 s before the
        // lock.
        const float s = 0.03f + 0.055f * at(j);
        const float f = kRun[j];
        m.tone(s, 0.0f, f, f, pulse(0.125f), {0.001f, 0.12f, 0.0f, 0.01f}, 0.13f);
        m.tone(s, 0.0f, 2.0f * f, 2.0f * f, tri, {0.001f, 0.072f, 0.0f, 0.01f}, 0.078f);
    }
    // Three voices start together here: a low thud, a short knock and a noise click. The ring
    // follows 20 ms later, so its onset is not buried under them.
    m.tone(0.32f, 0.0f, 170.0f, 70.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.55f);
    m.tone(0.32f, 0.0f, 520.0f, 380.0f, pulse(0.5f), {0.001f, 0.04f, 0.0f, 0.01f}, 0.22f);
    m.noise(0.32f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    m.tone(0.34f, 0.0f, 2093.0044f, 2093.0044f, pulse(0.125f), {0.001f, 0.35f, 0.0f, 0.01f}, 0.16f);
    m.tone(0.34f, 0.0f, 4186.0088f, 4186.0088f, tri, {0.001f, 0.21f, 0.0f, 0.01f}, 0.096f);
    Mix::echo(m.samples, 0.07f, 0.22f);
    return std::move(m).render(0.75f);
}

Pcm frozen_shatter() {
    Mix m(0.75f);
    // The break comes first and at full strength, with noise, a thud and a duller crunch all at
    // time 0; the shards and bits then fade away from it.
    m.noise(0.0f, 0.0f, 24000.0f, 1.0f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.0f, 0.0f, 300.0f, 110.0f, tri, {0.001f, 0.08f, 0.0f, 0.01f}, 0.5f);
    m.noise(0.0f, 0.0f, 6000.0f, 0.45f, {0.001f, 0.12f, 0.0f, 0.01f}, 0.3f, kLong);
    // Eight falling shards and twelve bits of ice.
    constexpr std::array<std::pair<float, float>, 8> kShards = {
        {{0.0263432f, 4604.0723f}, {0.0581872f, 4292.0986f}, {0.096066f, 3800.1196f}, {0.1300016f, 3734.3706f},
         {0.1610164f, 3280.0208f}, {0.2049084f, 2977.26f}, {0.2342696f, 2584.3594f}, {0.2762344f, 2250.0588f}}};
    for (int j = 0; j < 8; ++j) {
        const auto [s, f] = kShards[j];
        // Each shard is a tenth of the first one's gain softer than the last, from 0.13 down to
        // 0.039, while the pitches fall by about an octave.
        const float g = 0.13f * (1.0f - 0.1f * at(j));
        m.tone(s, 0.0f, f, f, pulse(0.125f), {0.001f, 0.1f, 0.0f, 0.01f}, g);
        m.tone(s, 0.0f, 2.0f * f, 2.0f * f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.6f * g);
    }
    for (int i = 0; i < 12; ++i) {
        // The jitter of up to 0.02 s is half the spacing, so the bits keep their order. Dividing
        // by 13 instead of 12 leaves the last bit a gain of about 0.025.
        m.noise(0.04f * at(i) + 0.1f + 0.02f * jitter(3240, i), 0.0f, 15000.0f + 9000.0f * jitter(3250, i), 1.0f,
                {0.001f, 0.006f, 0.0f, 0.005f}, 0.16f * (1.0f - at(i) / 13.0f), kShort);
    }
    Mix::echo(m.samples, 0.06f, 0.18f);
    return std::move(m).render(0.85f);
}

Pcm frozen_cleared() {
    Mix m(0.75f);
    // The ice strains with a 17 Hz shudder, cracks, and drips away.
    m.bend(0.0f, 0.22f, [](float t) { return (70.0f + 160.0f * t) * (1.0f + 0.2f * engine::maths::sin(106.81416f * t)); },
           pulse(0.25f), {0.04f, 0.15f, 0.6f, 0.03f}, 0.22f);
    // The crack starts as the strain dies out: 0.22 s of note-on and 0.03 s of release end at 0.25
    // s.
    m.noise(0.25f, 0.0f, 20000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.25f, 0.0f, 240.0f, 100.0f, tri, {0.001f, 0.06f, 0.0f, 0.01f}, 0.45f);
    m.tone(0.25f, 0.0f, 3100.0f, 3100.0f, pulse(0.125f), {0.001f, 0.15f, 0.0f, 0.01f}, 0.12f);
    m.tone(0.25f, 0.0f, 6200.0f, 6200.0f, tri, {0.001f, 0.09f, 0.0f, 0.01f}, 0.072f);
    constexpr std::array<Tick, 3> kDrips = {
        {{0.340054f, 410.62399f, 0.25f}, {0.408122f, 429.36801f, 0.1875f}, {0.481022f, 422.89999f, 0.125f}}};
    for (const auto& d : kDrips) {
        // A drip falls to 0.6 of its starting pitch, for example from about 411 to 246 Hz, and the
        // three drips step down in gain to half of the first.
        m.tone(d.start, 0.0f, d.clock, 0.6f * d.clock, tri, {0.001f, 0.05f, 0.0f, 0.01f}, d.gain);
        m.noise(d.start, 0.0f, 12000.0f, 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.1f, kShort);
    }
    m.noise(0.3f, 0.2f, 9000.0f, 0.5f, {0.06f, 0.1f, 0.4f, 0.15f}, 0.12f, kLong);
    return std::move(m).render(0.75f);
}

// The paralysis buzz is cut in 0.04 s pieces: a piece is silent when its key falls below 0.3.
bool chopped(std::size_t segment) {
    // The hash is uniform in design and fixed by the segment number, so roughly three pieces in
    // ten go silent, and the same ones in each render.
    return hash_unit(3280 + static_cast<std::uint32_t>(segment)) < 0.3f;
}

Pcm paralyzed() {
    Mix m(0.75f);
    Mix buzz(0.75f);
    buzz.bend(0.0f, 0.45f, [](float t) {
        // The fall from 900 Hz would reach 160 Hz after about 0.53 s; the lower limit keeps the
        // pitch from sinking further. The wobble of 8 percent runs at 43 Hz.
        return std::max(900.0f - 1400.0f * t, 160.0f) * (1.0f + 0.08f * engine::maths::sin(270.17697f * t));
    }, pulse(0.25f), {0.005f, 0.1f, 0.6f, 0.1f}, 1.0f);
    for (std::size_t i = 0; i < buzz.samples.size(); ++i) {
        // 1280 samples are 0.04 s at 32000 Hz. The cuts are made before the buzz joins m, so the
        // sparks sound through the gaps.
        if (chopped(i / 1280)) buzz.samples[i] = 0.0f;
    }
    add_layer(m, std::move(buzz), 0.0f, 0.2f);
    // Sparks, every third one with a falling zap.
    for (int i = 0; i < 14; ++i) {
        // Fades the sparks from full weight to 0.1875 at the fourteenth.
        const float w = 1.0f - at(i) / 16.0f;
        const float t = 0.04f * at(i) + 0.012f + 0.02f * jitter(3290, i);
        m.noise(t, 0.0f, 9000.0f + 12000.0f * jitter(3300, i), 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.28f * w, kShort);
        if (i % 3 == 0) {
            const float f = 1800.0f + 1600.0f * jitter(3310, i);
            // Shares the spark's start time and weight, so the two are heard as one event. It
            // starts between 1800 and 3400 Hz and falls by an octave.
            m.tone(t, 0.0f, f, 0.5f * f, pulse(0.5f), {0.001f, 0.02f, 0.0f, 0.01f}, 0.12f * w);
        }
    }
    return std::move(m).render(0.75f);
}

Pcm paralyzed_cleared() {
    Mix m(0.55f);
    m.noise(0.0f, 0.0f, 18000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f, kShort);
    m.tone(0.0f, 0.0f, 2400.0f, 1200.0f, pulse(0.5f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.12f);
    // The sweep's note-on ends at 0.23 s, so the first of the two closing notes at 0.26 s sounds
    // as it fades.
    m.tone(0.03f, 0.2f, 180.0f, 1100.0f, pulse(0.25f), {0.03f, 0.1f, 0.6f, 0.04f}, 0.22f);
    constexpr std::array<int, 2> kNotes = {76, 83};
    for (int k = 0; k < 2; ++k) {
        // The second note is seven semitones above the first, a rising fifth, and comes 0.07 s
        // later. The echo delay is also 0.07 s, so the first note's repeat lands with the second
        // note.
        m.note(0.26f + 0.07f * at(k), 0.0f, kNotes[k], pulse(0.5f), {0.002f, 0.05f, 0.4f, 0.06f}, 0.24f);
    }
    Mix::echo(m.samples, 0.07f, 0.2f);
    return std::move(m).render(0.75f);
}

Pcm angry_up() {
    Mix m(0.75f);
    // A throbbing bed under a rising growl, then a gliding power chord on notes 50, 57 and 62.
    Mix bed(0.75f);
    bed.noise(0.0f, 0.25f, 1800.0f, 0.22f, {0.15f, 0.08f, 0.7f, 0.08f}, 1.0f, kLong);
    // The bed throbs with the same 27 Hz rate and the same envelope as the growl, so a change to
    // one should be made to the other to keep them together.
    swell(bed, 0.3f, 0.7f, 169.64601f);
    add_layer(m, std::move(bed), 0.0f, 0.4f);
    m.bend(0.0f, 0.25f, [](float t) { return (85.0f + 120.0f * t) * (1.0f + 0.1f * engine::maths::sin(169.64601f * t)); },
           pulse(0.25f), {0.15f, 0.08f, 0.7f, 0.08f}, 0.3f);
    m.tone(0.27f, 0.02f, 150.0f, 45.0f, tri, {0.001f, 0.16f, 0.0f, 0.02f}, 0.45f);
    constexpr std::array<std::tuple<float, Wave, float>, 3> kChord = {
        {{146.83238f, Wave::pulse(0.5f), 0.2f}, {220.0f, Wave::pulse(0.25f), 0.16f}, {293.66476f, Wave::pulse(0.25f), 0.14f}}};
    // Each note slides up from 3 percent flat, about half a semitone, over the 0.18 s note-on: the
    // lowest goes from about 142.4 to 146.8 Hz.
    for (const auto& [f, wave, g] : kChord) m.tone(0.27f, 0.18f, 0.97f * f, f, wave, {0.004f, 0.1f, 0.6f, 0.2f}, g);
    m.noise(0.27f, 0.0f, 5000.0f, 0.45f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.2f, kLong);
    Mix::echo(m.samples, 0.08f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm care_package_pickup() {
    Mix m(0.8f);
    // The crate opens, then two rolled chords.
    m.noise(0.0f, 0.0f, 14000.0f, 1.0f, {0.001f, 0.015f, 0.0f, 0.005f}, 0.3f, kShort);
    m.tone(0.0f, 0.0f, 520.0f, 360.0f, tri, {0.001f, 0.04f, 0.0f, 0.01f}, 0.3f);
    m.tone(0.04f, 0.0f, 300.0f, 240.0f, tri, {0.001f, 0.05f, 0.0f, 0.01f}, 0.2f);
    constexpr std::array<std::array<int, 3>, 2> kChords = {{{79, 83, 86}, {79, 84, 88}}};
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 3; ++k) {
            // The notes of a chord are 8 ms apart, which makes the roll, and the chords 0.16 s
            // apart: the first starts at 0.1, 0.108 and 0.116 s, the second at 0.26 s.
            const float t = 0.16f * at(c) + 0.1f + 0.008f * at(k);
            const int n = kChords[c][k];
            m.note(t, 0.06f, n, tri, {0.003f, 0.2f, 0.25f, 0.2f}, 0.22f);
            // Doubles the note an octave higher at little more than a quarter of its gain, so it
            // adds brightness without standing out as a separate voice.
            m.note(t, 0.06f, n + 12, pulse(0.25f), {0.003f, 0.2f, 0.25f, 0.2f}, 0.06f);
        }
    }
    Mix::echo(m.samples, 0.09f, 0.25f);
    return std::move(m).render(0.75f);
}

}  // namespace zorv_sound::statuses
