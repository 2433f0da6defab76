// The wild tundra themes: the slow title theme in F# minor over two wind beds and a fixed
// drone, and the battle theme in B minor at 144 beats per minute.

#include <algorithm>

#include "engine/maths.hpp"
#include "zorv_sound/music_stems.hpp"
#include "zorv_sound/tundra.hpp"

namespace zorv_sound {

namespace {

// Attack, decay, sustain level, release. With a sustain of zero, a note has faded out 0.182 s
// after it starts however long it is held, which makes the bass and arpeggios sound plucked.
constexpr Envelope kShort = {0.002f, 0.18f, 0.0f, 0.02f};

// Root and fifth folded into E2 … D#3.
std::int32_t low_root(std::int32_t r) { return 40 + (((r - 40) % 12) + 12) % 12; }
// A fifth is seven semitones, so r + 7 - 40 becomes r - 33. The added 12 and second remainder are
// needed because % keeps the sign of a negative left side. For B, 47 - 33 = 14 leaves 2, giving
// 42, the F# below the root.
std::int32_t low_fifth(std::int32_t r) { return 40 + (((r - 33) % 12) + 12) % 12; }

// The pitch starts 20 percent above f and settles on it, while a 40 ms burst of noise marks the
// strike. Both gains scale with g, so soft and loud toms keep the same balance.
void tom(Mix& mix, float t, float f, float g) {
    mix.tone(t, 0.0f, 1.2f * f, f, Wave::triangle(), {0.001f, 0.5f, 0.0f, 0.01f}, g);
    mix.noise(t, 0.0f, 1800.0f, 0.2f, {0.001f, 0.04f, 0.0f, 0.01f}, 0.3f * g, false);
}
void tom_on(Mix& mix, float t, std::int32_t midi, float g) { tom(mix, t, midi_hz(midi), g); }

void tundra_kick(Mix& mix, float t, float g) {
    mix.tone(t, 0.0f, 140.0f, 42.0f, Wave::triangle(), {0.001f, 0.16f, 0.0f, 0.01f}, g);
    mix.noise(t, 0.0f, 5000.0f, 0.5f, {0.001f, 0.012f, 0.0f, 0.01f}, 0.2f * g, false);
}

void tundra_snare(Mix& mix, float t, float g) {
    mix.noise(t, 0.0f, 10000.0f, 0.85f, {0.001f, 0.11f, 0.0f, 0.01f}, g, false);
    mix.tone(t, 0.0f, 230.0f, 175.0f, Wave::pulse(0.5f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.35f * g);
}

// Three bright noise bursts 11 ms apart, each quieter than the one before, smear the attack. The
// two pings under them sit a factor of about 1.414 apart, half an octave, so they do not suggest a
// key.
void tundra_hat(Mix& mix, float t, float g) {
    constexpr Envelope hiss = {0.001f, 0.03f, 0.0f, 0.005f};
    constexpr Envelope ping = {0.001f, 0.05f, 0.0f, 0.01f};
    mix.noise(t, 0.0f, 21000.0f, 1.0f, hiss, g, true);
    mix.noise(t + 0.011f, 0.0f, 24500.0f, 1.0f, hiss, 0.75f * g, true);
    mix.noise(t + 0.022f, 0.0f, 28000.0f, 1.0f, hiss, 0.5f * g, true);
    mix.tone(t, 0.0f, 3520.0f, 3520.0f, Wave::pulse(0.125f), ping, 0.18f * g);
    mix.tone(t, 0.0f, 4978.0f, 4978.0f, Wave::pulse(0.125f), ping, 0.12f * g);
}

void tundra_crash(Mix& mix, float t) {
    mix.noise(t, 0.0f, 20000.0f, 0.7f, {0.001f, 1.4f, 0.0f, 0.01f}, 0.16f, false);
}

// Multiplies a wind bed by ((sin(k1 turns per loop) + a sin(k2 turns)) × b + c) × level.
void swell(Mix& bed, float loop, float k1, float k2, float level) {
    // k1 and k2 must be whole numbers: both sines are then back at their starting phase when t
    // reaches loop, and the swell joins up with itself there.
    const float w1 = 6.2831855f * k1;
    const float w2 = 6.2831855f * k2;
    for (std::size_t i = 0; i < bed.samples.size(); ++i) {
        // The bed may be a window that starts partway through the theme, so its offset is added to
        // get theme time at 32000 samples per second. Using i alone would restart the swell in
        // each window.
        const float t = static_cast<float>(bed.from + i) / 32000.0f;
        // The sines together stay within ±1.6, so the factor runs from 0.62 - 0.384 = 0.236 to
        // 1.004. The wind thins out but does not reach silence or flip sign.
        const float s = (engine::maths::sin(t * w1 / loop) + 0.6f * engine::maths::sin(t * w2 / loop)) * 0.24f + 0.62f;
        bed.samples[i] *= s * level;
    }
}

// ---- title ----

constexpr float kTitleChord = 3.3333333f;
// One sixteenth of a chord. Melody lengths and arpeggio positions count these steps, so this and
// kTitleChord have to change together.
constexpr float kTitleStep = 0.20833333f;

// The MIDI root, then 1 for a minor chord or 0 for a major one. The second number is used in
// arithmetic: 4 - minor gives the third, 3 or 4 semitones above the root.
constexpr Chord kFsm{54, 1}, kE{52, 0}, kB{47, 0}, kA{57, 0}, kCsm{49, 1};

// The section number given to in() selects the bass, drums, arpeggio speed and drone for that
// chord. Keep each section in one unbroken block, because tundra_title finds section edges by
// comparing neighbours and counts a section's chords over the whole table.
constexpr Chord kTitleChords[36] = {
    kFsm.in(0), kFsm.in(0), kE.in(0),   kE.in(0),                                                    //
    kFsm.in(1), kFsm.in(1), kB.in(1),   kB.in(1),   kFsm.in(1), kFsm.in(1), kE.in(1),   kE.in(1),    //
    kA.in(2),   kA.in(2),   kE.in(2),   kE.in(2),   kB.in(2),   kB.in(2),   kCsm.in(2), kCsm.in(2),  //
    kA.in(3),   kB.in(3),   kCsm.in(3), kCsm.in(3), kA.in(3),   kB.in(3),   kE.in(3),   kE.in(3),    //
    kFsm.in(4), kFsm.in(4), kB.in(4),   kB.in(4),   kFsm.in(4), kFsm.in(4), kE.in(4),   kE.in(4),
};

// The first number is a length in title steps and the last a MIDI note. Each of the three title
// phrases adds up to 128 steps, or eight chords, which is the length of every section after the
// four-chord opening.
constexpr Note kTA1[] = {
    {12, 1, 73}, {4, 1, 71}, {8, 1, 69}, {8, 1, 66}, {16, 1, 75}, {8, 1, 78}, {8, 1, 75},
    {8, 1, 73},  {8, 1, 76}, {8, 1, 78}, {8, 1, 73}, {16, 1, 71}, {8, 1, 68}, {8, 1, 71},
};
constexpr Note kTA2[] = {
    {16, 1, 73}, {8, 1, 76}, {8, 1, 81}, {24, 1, 80}, {8, 1, 76}, {8, 1, 78},
    {8, 1, 75},  {8, 1, 78}, {8, 1, 83}, {24, 1, 80}, {8, 1, 76},
};
constexpr Note kTA3[] = {
    {8, 1, 81}, {8, 1, 85}, {8, 1, 83}, {8, 1, 87}, {24, 1, 88}, {8, 1, 85},
    {8, 1, 85}, {8, 1, 88}, {8, 1, 87}, {8, 1, 83}, {24, 1, 83}, {8, 1, 80},
};

// ---- battle ----

constexpr float kBattleBar = 1.6666666f;
// A sixteenth of kBattleBar. Drum patterns, arpeggios and phrase lengths all count in this unit.
constexpr float kBattleStep = 0.104166664f;

constexpr Chord kBm{47, 1}, kFs{54, 0}, kD{50, 0};

// One entry per bar, in sections of 4, 16, 8, 16, 8 and 20 bars. Each section starts at a multiple
// of four, which battle_drums relies on when it places fills by i % 4. The melody is timed
// separately, so moving a section here also means changing the phrase order in tundra_battle.
constexpr Chord kBattleChords[72] = {
    kBm.in(0),  kBm.in(0),  kA.in(0),  kFs.in(0),                                              //
    kBm.in(1),  kE.in(1),   kBm.in(1), kA.in(1),  kD.in(1),  kA.in(1),  kE.in(1),  kFs.in(1),  //
    kBm.in(1),  kE.in(1),   kBm.in(1), kA.in(1),  kD.in(1),  kA.in(1),  kE.in(1),  kFs.in(1),  //
    kCsm.in(2), kCsm.in(2), kBm.in(2), kBm.in(2), kD.in(2),  kD.in(2),  kFs.in(2), kFs.in(2),  //
    kD.in(3),   kA.in(3),   kE.in(3),  kE.in(3),  kD.in(3),  kA.in(3),  kFs.in(3), kFs.in(3),  //
    kD.in(3),   kA.in(3),   kE.in(3),  kE.in(3),  kD.in(3),  kA.in(3),  kFs.in(3), kFs.in(3),  //
    kBm.in(4),  kBm.in(4),  kD.in(4),  kD.in(4),  kBm.in(4), kBm.in(4), kA.in(4),  kFs.in(4),  //
    kBm.in(5),  kE.in(5),   kBm.in(5), kA.in(5),  kD.in(5),  kA.in(5),  kE.in(5),  kFs.in(5),  //
    kBm.in(5),  kE.in(5),   kBm.in(5), kA.in(5),  kD.in(5),  kA.in(5),  kE.in(5),  kFs.in(5),  //
    kBm.in(5),  kA.in(5),   kFs.in(5), kFs.in(5),
};

// 64 steps, or four bars, like kTB2 and kBreakdown. kTB3, kTB4 and kTB5 fill eight bars each.
constexpr Note kTB1[] = {
    {4, 1, 71}, {4, 1, 78}, {2, 1, 76}, {2, 1, 74}, {4, 1, 78}, {6, 1, 80}, {2, 1, 81}, {4, 1, 83},
    {4, 1, 80}, {4, 1, 78}, {4, 1, 74}, {4, 1, 71}, {4, 1, 74}, {8, 1, 76}, {4, 1, 73}, {4, 1, 76},
};
constexpr Note kTB2[] = {
    {4, 1, 78}, {4, 1, 81}, {4, 1, 86}, {4, 1, 81}, {6, 1, 85}, {2, 1, 83}, {4, 1, 81}, {4, 1, 76},
    {4, 1, 80}, {4, 1, 83}, {4, 1, 88}, {4, 1, 86}, {8, 1, 85}, {4, 1, 82}, {4, 1, 78},
};
// The closing {4, 0, 0} is a rest that brings the phrase to 128 steps. Without it the next phrase
// would start 0.42 s early and stay ahead of the chords.
constexpr Note kTB3[] = {
    {8, 1, 76}, {8, 1, 80}, {12, 1, 85}, {4, 1, 83}, {16, 1, 86}, {8, 1, 85},  {8, 1, 83},
    {8, 1, 81}, {8, 1, 78}, {8, 1, 81},  {8, 1, 86}, {16, 1, 85}, {12, 1, 82}, {4, 0, 0},
};
constexpr Note kTB4[] = {
    {4, 1, 78}, {4, 1, 81},  {8, 1, 86}, {4, 1, 88}, {4, 1, 85}, {4, 1, 81},
    {4, 1, 85}, {16, 1, 83}, {8, 1, 80}, {8, 1, 88}, {8, 1, 90}, {4, 1, 88},
    {4, 1, 86}, {8, 1, 88},  {8, 1, 85}, {8, 1, 82}, {8, 1, 85}, {16, 1, 90},
};
// The same as kTB4 up to the last three notes, which fall to 78 here where kTB4 climbs to 90. Both
// endings cover the two closing F# bars.
constexpr Note kTB5[] = {
    {4, 1, 78}, {4, 1, 81},  {8, 1, 86}, {4, 1, 88}, {4, 1, 85}, {4, 1, 81},
    {4, 1, 85}, {16, 1, 83}, {8, 1, 80}, {8, 1, 88}, {8, 1, 90}, {4, 1, 88},
    {4, 1, 86}, {8, 1, 88},  {8, 1, 85}, {8, 1, 85}, {8, 1, 82}, {16, 1, 78},
};
// Only 60 steps long. It is the last phrase played, so the missing beat needs no rest and leaves a
// gap in the melody before the loop point.
constexpr Note kTB6[] = {{8, 1, 86}, {8, 1, 83}, {8, 1, 85}, {8, 1, 81}, {16, 1, 85}, {12, 1, 82}};
constexpr Note kBreakdown[] = {{16, 1, 71}, {8, 1, 74}, {8, 1, 78}, {8, 1, 81},
                               {8, 1, 76},  {8, 1, 78}, {8, 1, 82}};

void battle_bass(Mix& main, float t, const Chord& c) {
    const std::int32_t r = c.root;
    if (c.section == 2) {
        for (int k = 0; k < 16; ++k) {
            // Dropping the second step of each beat leaves a galloping long-short-short rhythm.
            // Steps 6 and 14 jump up to the root's own octave.
            if (k % 4 == 1) continue;
            main.note(t + static_cast<float>(k) * kBattleStep, 0.0729166642f, k % 8 == 6 ? r : r - 12,
                      Wave::triangle(), kShort, 0.5f);
        }
    } else if (c.section == 4) {
        constexpr Envelope held = {0.01f, 0.1f, 0.8f, 0.05f};
        main.note(t, 0.74999994f, r - 12, Wave::triangle(), held, 0.5f);
        main.note(t + 0.8333333f, 0.74999994f, r - 5, Wave::triangle(), held, 0.5f);
    } else {
        // Eight notes, each two steps long. r - 5 is the fifth above the low root r - 12, and the
        // final r + 7 is that fifth an octave higher, leading into the next bar.
        const std::int32_t line[8] = {r - 12, r, r - 5, r, r - 12, r, r - 5, r + 7};
        for (int k = 0; k < 8; ++k) {
            main.note(t + static_cast<float>(k) * 0.20833333f, 0.15625f, line[k], Wave::triangle(), kShort,
                      0.55f);
        }
    }
}

void battle_harmony(Mix& main, std::size_t i, float t, const Chord& c) {
    const std::int32_t r = c.root;
    // Semitones from the root to the third: 3 for minor, 4 for major.
    const std::int32_t q = 4 - c.minor;
    const auto at = [t](int k) { return t + static_cast<float>(k) * kBattleStep; };
    switch (c.section) {
        case 0:
        case 1:
        case 5:
            // The first two bars of the intro have no arpeggio; it enters on the third.
            if (c.section == 0 && i < 2) break;
            for (int k = 0; k < 16; ++k) {
                const std::int32_t pattern[8] = {0, 7, 12, 7, q + 12, 7, 12, 7};
                main.note(at(k), 0.0f, r + 12 + pattern[k % 8], Wave::pulse(0.125f), kShort, 0.07f);
            }
            break;
        case 2:
            // Off-beat stabs of the whole triad. battle_drums accents the snare on these same
            // steps in section 2, so change both lists together.
            for (int s : {0, 3, 6, 8, 11, 14}) {
                for (std::int32_t m : {r + 12, r + 12 + q, r + 19}) {
                    main.note(at(s), 0.125f, m, Wave::pulse(0.5f), {0.002f, 0.1f, 0.2f, 0.03f}, 0.045f);
                }
            }
            break;
        case 3:
            for (int k = 0; k < 16; ++k) {
                const std::int32_t pattern[8] = {0, q, 7, 12, q + 12, 12, 7, q};
                const float f = midi_hz(r + 24 + pattern[k % 8]);
                main.tone(at(k), 0.0f, f, f, Wave::pulse(0.125f), {0.001f, 0.25f, 0.0f, 0.01f}, 0.06f);
                // A softer triangle an octave up, with 0.6 of the decay and 0.7 of the gain, gives
                // each note a bell-like edge. The title arpeggio uses the same ratios.
                const float octave = 2.0f * f;
                main.tone(at(k), 0.0f, octave, octave, Wave::triangle(), {0.001f, 0.15f, 0.0f, 0.01f},
                          0.042f);
            }
            break;
        default:
            for (std::int32_t m : {r + 12, r + 12 + q, r + 19}) {
                // The 0.2 s release completes the bar: 1.4667 + 0.2 = 1.6667, so one chord has
                // faded as the next begins.
                main.note(t, 1.46666658f, m, Wave::triangle(), {0.3f, 0.4f, 0.6f, 0.2f}, 0.06f);
            }
            break;
    }
}

// i is the bar's index in the whole table, not within its section. first and last mark the
// section's edges and trigger the crash and the build-ups.
void battle_drums(Mix& main, std::size_t i, float t, const Chord& c, bool first, bool last) {
    const std::int32_t r = c.root;
    const auto at = [t](int k) { return t + static_cast<float>(k) * kBattleStep; };
    const std::int32_t root = low_root(r);
    switch (c.section) {
        case 0:
            tom_on(main, t, root, 0.7f);
            tom_on(main, t + 0.8333333f, root, 0.45f);
            if (i >= 1) {
                for (int k = 0; k < 16; k += 2) tundra_hat(main, at(k), 0.12f);
            }
            if (last) {
                // A snare roll over the second half of the bar, growing from 0.12 to 0.33 to lead
                // into the next section.
                for (int j = 0; j < 8; ++j)
                    tundra_snare(main, at(8 + j), 0.12f + 0.03f * static_cast<float>(j));
            }
            break;
        case 1:
        case 3:
        case 5: {
            const bool busy = c.section == 3;
            // Sections 1, 3 and 5 share one beat. In section 3 the second kick moves ahead of the
            // half bar, the hats double to every step and the low tom returns every second bar
            // instead of every fourth.
            for (int k : {0, busy ? 6 : 8, busy ? 8 : 10}) tundra_kick(main, at(k), 0.85f);
            for (int k : {4, 12}) tundra_snare(main, at(k), 0.4f);
            for (int k : {2, 7, 14, 15}) tundra_snare(main, at(k), 0.1f);
            for (int k = 0; k < 16; k += busy ? 1 : 2) tundra_hat(main, at(k), k % 4 == 0 ? 0.11f : 0.07f);
            if (busy ? i % 2 == 0 : i % 4 == 0) tom_on(main, t, root, 0.6f);
            if (first) tundra_crash(main, t);
            // A fill on the last beat of each group of four bars, four toms rising in gain.
            if (i % 4 == 3) {
                constexpr float gains[4] = {0.3f, 0.38f, 0.46f, 0.54f};
                for (int k = 12; k < 16; ++k) tom_on(main, at(k), root, gains[k - 12]);
            }
            break;
        }
        case 2:
            for (int k : {0, 4, 8, 12}) tundra_kick(main, at(k), 0.85f);
            for (int k = 0; k < 16; ++k) {
                // The stab steps from battle_harmony plus 4 and 12; the remaining steps are quiet
                // ghost notes that keep the roll going.
                const bool accent =
                    k == 0 || k == 3 || k == 4 || k == 6 || k == 8 || k == 11 || k == 12 || k == 14;
                tundra_snare(main, at(k), accent ? 0.38f : 0.12f);
            }
            tom_on(main, t, root, 0.55f);
            if (last) {
                constexpr float gains[4] = {0.35f, 0.43f, 0.51f, 0.59f};
                for (int k = 12; k < 16; ++k) tom_on(main, at(k), root, gains[k - 12]);
            }
            break;
        default:
            tundra_kick(main, t, 0.8f);
            tom_on(main, t, root, 0.75f);
            tom_on(main, t + 0.625f, low_fifth(r), 0.5f);
            tom_on(main, t + 1.0416666f, root, 0.45f);
            tundra_snare(main, t + 0.8333333f, 0.45f);
            for (int k : {0, 4, 8, 12}) tundra_hat(main, at(k), 0.09f);
            if (last) {
                for (int j = 0; j < 8; ++j)
                    tundra_snare(main, at(8 + j), 0.14f + 0.04f * static_cast<float>(j));
            }
            break;
    }
}

}  // namespace

namespace stems {

// Gives the pad's hold time when chord i begins a run of equal chords. Otherwise, or when i is
// past the table, it returns nothing, so a repeated chord is held and not struck again.
std::optional<float> tundra_title_pad(std::size_t i) {
    if (i >= std::size(kTitleChords)) return std::nullopt;
    if (i > 0 && kTitleChords[i].sounds_like(kTitleChords[i - 1])) return std::nullopt;
    std::size_t run = 1;
    while (i + run < std::size(kTitleChords) && kTitleChords[i + run].sounds_like(kTitleChords[i])) ++run;
    // The second taken off leaves room for the pad's 1 s release. The opening F# minor pair gives
    // 2 × 3.333 - 1 = 5.667, and the single A that opens section 3 gives 2.333.
    return static_cast<float>(run) * kTitleChord - 1.0f;
}

Stems tundra_title(const Asked& asked) {
    const float loop = static_cast<float>(std::size(kTitleChords)) * kTitleChord;
    // Four seconds beyond the loop leave room for notes that are still ringing when it ends, such
    // as the last drone and bell.
    Stems out = sized(asked, 4.0f + loop);

    constexpr Envelope gust = {3.0f, 0.0f, 1.0f, 3.0f};
    in_windows(out.main, [&](Mix& wind) {
        // Times are measured from the start of the theme, whichever window is being filled. The
        // swell has to follow the noise and precede add_stem, since it scales whatever the bed
        // holds at that moment.
        wind.noise(0.0f, loop, 5000.0f, 0.035f, gust, 1.0f, false);
        swell(wind, loop, 3.0f, 7.0f, 0.2f);
        add_stem(out.main, wind);
        std::fill(wind.samples.begin(), wind.samples.end(), 0.0f);  // a fresh bed in the same memory
        wind.noise(0.0f, loop, 11000.0f, 0.12f, gust, 1.0f, false);
        swell(wind, loop, 5.0f, 11.0f, 0.06f);
        add_stem(out.main, wind);
    });

    // Steps between arpeggio notes, indexed by section: sparse at both ends, densest in section 3.
    // A new section number needs an entry here.
    constexpr std::uint32_t kRates[5] = {4, 2, 2, 1, 4};
    constexpr Envelope drone = {1.5f, 0.5f, 0.8f, 1.2f};
    for (std::size_t i = 0; i < std::size(kTitleChords); ++i) {
        const Chord& c = kTitleChords[i];
        const std::int32_t r = c.root;
        const std::int32_t q = 4 - c.minor;
        const std::uint8_t s = c.section;
        const float t = static_cast<float>(i) * kTitleChord;

        if (const auto pad = tundra_title_pad(i)) {
            for (std::int32_t m : {r + 12, r + 12 + q, r + 19}) {
                out.main.note(t, *pad, m, Wave::triangle(), {1.0f, 0.6f, 0.7f, 1.0f}, 0.06f);
            }
        }
        // One drone per section, on F# and C# whatever the chord. It is held 0.8 s short of the
        // section but takes 1.2 s to release, so it overlaps the next drone's slow attack.
        if (i == 0 || kTitleChords[i - 1].section != s) {
            std::size_t count = 0;
            for (const Chord& other : kTitleChords) count += other.section == s ? 1 : 0;
            const float d = static_cast<float>(count) * kTitleChord - 0.8f;
            out.main.note(t, d, 42, Wave::triangle(), drone, 0.22f);
            out.main.note(t, d, 49, Wave::pulse(0.5f), drone, 0.018f);
        }
        if (s >= 1 && s <= 3) {
            out.main.note(t, 3.0333333f, r - 12, Wave::triangle(), {0.1f, 0.5f, 0.7f, 0.3f}, 0.22f);
        }
        {
            // k / rate walks the pattern by note, not by step. A rate of 4 plays only its first
            // four entries, 2 plays it once, and 1 plays it twice per chord.
            const std::int32_t pattern[8] = {0, 7, 12, q + 12, 7, 12, q, 7};
            const std::uint32_t rate = kRates[s];
            for (std::uint32_t k = 0; k < 16; k += rate) {
                const float time = t + static_cast<float>(k) * kTitleStep;
                const float f = midi_hz(r + 24 + pattern[(k / rate) % 8]);
                out.melody.tone(time, 0.0f, f, f, Wave::pulse(0.125f), {0.001f, 0.45f, 0.0f, 0.01f}, 0.05f);
                const float octave = 2.0f * f;
                out.melody.tone(time, 0.0f, octave, octave, Wave::triangle(), {0.001f, 0.27f, 0.0f, 0.01f},
                                0.035f);
            }
        }
        const std::int32_t root = low_root(r);
        if (s == 0 || s == 4) {
            if (i % 2 == 0) tom_on(out.main, t, root, 0.4f);
        } else if (s == 1) {
            tom_on(out.main, t, root, 0.5f);
        } else {
            tom_on(out.main, t, root, 0.6f);
            tom_on(out.main, t + 1.6666666f, low_fifth(r), 0.4f);
            if (s == 3) {
                tundra_kick(out.main, t, 0.4f);
                tundra_kick(out.main, t + 1.6666666f, 0.3f);
            }
        }
        const bool last = i + 1 == std::size(kTitleChords) || kTitleChords[i + 1].section != s;
        // Four toms growing from 0.25 to 0.55 over the second half of the chord announce the next
        // section. The opening and closing sections go without.
        if (last && s >= 1 && s <= 3) {
            tom_on(out.main, t + 1.6666666f, root, 0.25f);
            tom_on(out.main, t + 2.0833333f, root, 0.35f);
            tom_on(out.main, t + 2.5f, root, 0.45f);
            tom_on(out.main, t + 2.9166665f, root, 0.55f);
        }
        // A bell on every third chord, three octaves and a fifth above the root. Three does not
        // divide the section lengths, so it lands in different places from section to section.
        if (i % 3 == 2) {
            const float f = midi_hz(r + 43);
            out.main.tone(t + 2.5f, 0.0f, f, f, Wave::pulse(0.125f), {0.001f, 1.2f, 0.0f, 0.01f}, 0.035f);
            const float octave = 2.0f * f;
            out.main.tone(t + 2.5f, 0.0f, octave, octave, Wave::triangle(), {0.001f, 0.72f, 0.0f, 0.01f},
                          0.0245f);
        }
    }

    constexpr Envelope lead = {0.04f, 0.25f, 0.7f, 0.25f};
    // Four chords in, where section 1 starts. Each play_phrase returns its end time, so the four
    // phrases cover sections 1 to 4 and end at 120 s with the loop.
    float t = 13.333333f;
    t = play_phrase(out.melody, t, kTitleStep, kTA1, Wave::pulse(0.25f), lead, 0.22f);
    t = play_phrase(out.melody, t, kTitleStep, kTA2, Wave::pulse(0.25f), lead, 0.22f);
    // Kept so that the lower octave on kTA3 starts with the lead and not after it.
    const float ta3 = t;
    t = play_phrase(out.melody, ta3, kTitleStep, kTA3, Wave::pulse(0.25f), lead, 0.24f);
    play_phrase(out.melody, ta3, kTitleStep, transposed(kTA3, -12), Wave::pulse(0.5f), lead, 0.09f);
    play_phrase(out.melody, t, kTitleStep, kTA1, Wave::pulse(0.25f), lead, 0.15f);
    play_phrase(out.melody, t, kTitleStep, transposed(kTA1, 12), Wave::pulse(0.125f),
                {0.002f, 0.5f, 0.2f, 0.4f}, 0.08f);
    return out;
}

Stems tundra_battle(const Asked& asked) {
    const float loop = static_cast<float>(std::size(kBattleChords)) * kBattleBar;
    Stems out = sized(asked, 2.0f + loop);
    constexpr std::size_t n = std::size(kBattleChords);
    const auto start = [](std::size_t i) { return static_cast<float>(i) * kBattleBar; };

    for (std::size_t i = 0; i < n; ++i) battle_bass(out.main, start(i), kBattleChords[i]);
    for (std::size_t i = 0; i < n; ++i) battle_harmony(out.main, i, start(i), kBattleChords[i]);
    // Wind under the intro only: 5 s held plus a 1.667 s release ends exactly with the fourth bar.
    out.main.noise(0.0f, 5.0f, 5000.0f, 0.04f, {0.8f, 0.5f, 0.7f, 1.6666666f}, 0.35f, false);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t s = kBattleChords[i].section;
        const bool first = i == 0 || kBattleChords[i - 1].section != s;
        const bool last = i + 1 == n || kBattleChords[i + 1].section != s;
        battle_drums(out.main, i, start(i), kBattleChords[i], first, last);
    }

    constexpr Envelope lead = {0.005f, 0.08f, 0.75f, 0.05f};
    constexpr Envelope sparkle = {0.002f, 0.2f, 0.3f, 0.1f};
    const Wave pulse = Wave::pulse(0.25f);
    const auto solo = [&](float t, Phrase phrase, float gain) {
        return play_phrase(out.melody, t, kBattleStep, phrase, pulse, lead, gain);
    };
    // Doubles the lead an octave below. Only the lead's end time is passed on, since both voices
    // have the same length.
    const auto low = [&](float t, Phrase phrase) {
        const float end = solo(t, phrase, 0.27f);
        play_phrase(out.melody, t, kBattleStep, transposed(phrase, -12), Wave::pulse(0.5f), lead, 0.1f);
        return end;
    };
    const auto high = [&](float t, Phrase phrase) {
        const float end = solo(t, phrase, 0.26f);
        play_phrase(out.melody, t, kBattleStep, transposed(phrase, 12), Wave::pulse(0.125f), sparkle, 0.09f);
        return end;
    };
    // The melody waits out the four intro bars. From here t runs through the phrases, so a change
    // in one phrase's length shifts everything after it.
    float t = 6.6666665f;
    for (Phrase p : std::initializer_list<Phrase>{kTB1, kTB2, kTB1, kTB2}) t = solo(t, p, 0.26f);
    t = solo(t, kTB3, 0.27f);
    t = low(t, kTB4);
    t = low(t, kTB5);
    // Four bars of silence, the first half of section 4, before the breakdown melody fills the
    // other half.
    t = t + 6.6666665f;
    t = solo(t, kBreakdown, 0.24f);
    t = solo(t, kTB1, 0.26f);
    t = solo(t, kTB2, 0.26f);
    for (Phrase p : std::initializer_list<Phrase>{kTB1, kTB2, kTB6}) t = high(t, p);
    return out;
}

}  // namespace stems

namespace tundra {

// The 36 must equal the size of kTitleChords, from which tundra_title works out the same 120 s
// loop. finish is handed the builder itself, not a finished Stems.
Pcm tundra_title_theme() {
    return stems::finish(stems::tundra_title,
                         {kTitleStep, 0.38f, sample_index(36.0f * kTitleChord), 0.75f});
}

// As above, 72 must follow the size of kBattleChords.
Pcm tundra_battle_theme() {
    return stems::finish(stems::tundra_battle,
                         {kBattleStep, 0.28f, sample_index(72.0f * kBattleBar), 0.85f});
}

}  // namespace tundra

}  // namespace zorv_sound
