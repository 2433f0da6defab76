// The volcanic edge themes: the slow title theme in A minor over a rumbling bed with scattered
// thumps and crackles, and the battle theme in E minor at 140 beats per minute.

#include "zorv_sound/music_stems.hpp"
#include "engine/maths.hpp"
#include "zorv_sound/volcanic.hpp"

namespace zorv_sound {

namespace volcanic {

// Builds both themes by adding synthesised voices at computed times into a main and a melody stem,
// through builder functions that are handed to stems::finish. Constant chord tables drive the
// loops: a chord's place or section number picks the bass, harmony and drum pattern for that
// stretch. The melodies are laid on afterwards by chaining note phrases, where the time returned
// for one phrase becomes the start of the next. Chord counts, phrase lengths and the loop lengths
// passed to finish must therefore agree, and no code here checks that they do.
void anvil(Mix& mix, float start, float decay, float gain) {
    struct Partial {
        float from, to;
        float duty;
        float gain;
    };
    // Each partial sinks by 0.5 percent as it rings, for example 987 to 982.065 Hz. The
    // frequencies are not whole multiples of the lowest one (1423 / 987 is about 1.44), which
    // makes the hit sound like struck metal and not like a pitched note.
    constexpr Partial kPartials[4] = {
        {987.0f, 982.065f, 0.5f, 0.5f},
        {1423.0f, 1415.885f, 0.25f, 0.35f},
        {2207.0f, 2195.965f, 0.25f, 0.22f},
        {3169.0f, 3153.155f, 0.125f, 0.14f},
    };
    const Envelope ring = {0.001f, decay, 0.0f, 0.01f};
    for (const Partial& p : kPartials)
        mix.tone(start, 0.0f, p.from, p.to, Wave::pulse(p.duty), ring, p.gain * gain);
    // The noise burst has its own 0.02 s decay, so it marks only the strike however long a ring
    // the caller asks for.
    mix.noise(start, 0.0f, 18000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.6f * gain, true);
}

}  // namespace volcanic

namespace {

using volcanic::anvil;

// The sustain level is zero, so a note using this dies away by itself even when it is given a
// length of 0.
constexpr Envelope kShort = {0.002f, 0.18f, 0.0f, 0.02f};

// A falling triangle tone carries the weight and a much shorter, quieter noise burst gives the
// attack. The kick below has the same build but falls further in less time, so the two stay
// distinct when they land together.
void boom(Mix& mix, float t, float g) {
    mix.tone(t, 0.0f, 115.0f, 52.0f, Wave::triangle(), {0.001f, 0.42f, 0.0f, 0.01f}, g);
    mix.noise(t, 0.0f, 2000.0f, 0.2f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.35f * g, false);
}

void volcanic_kick(Mix& mix, float t, float g) {
    mix.tone(t, 0.0f, 130.0f, 38.0f, Wave::triangle(), {0.001f, 0.16f, 0.0f, 0.01f}, g);
    mix.noise(t, 0.0f, 6000.0f, 0.5f, {0.001f, 0.012f, 0.0f, 0.01f}, 0.25f * g, false);
}

// Here the noise is the main voice and the tone, at 0.4 of its gain, only adds body.
void volcanic_snare(Mix& mix, float t, float g) {
    mix.noise(t, 0.0f, 9000.0f, 0.8f, {0.001f, 0.13f, 0.0f, 0.01f}, g, false);
    mix.tone(t, 0.0f, 210.0f, 150.0f, Wave::pulse(0.5f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f * g);
}

void volcanic_hat(Mix& mix, float t) {
    mix.noise(t, 0.0f, 28000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.07f, true);
}

void volcanic_crash(Mix& mix, float t) {
    mix.noise(t, 0.0f, 22000.0f, 0.8f, {0.001f, 1.2f, 0.0f, 0.01f}, 0.18f, false);
}

// ---- title ----

constexpr float kTitleChord = 3.0f;
// One sixteenth of a chord: 16 * 0.1875 = 3 s. Both values are exact in binary, so melody steps
// and chord starts meet without rounding drift.
constexpr float kTitleStep = 0.1875f;

// The first number is the root as a note number, the second is 1 for minor and 0 for major. The
// builders rely on this 0 or 1 when they compute the third as 4 - minor.
constexpr Chord kAm{57, 1}, kBb{58, 0}, kE{52, 0}, kDm{50, 1}, kF{53, 0}, kG{55, 0};

// Read as five blocks of eight chords; the builder takes the block as i / 8 and the place in it as
// i % 8, so rows must keep eight entries.
constexpr Chord kTitleChords[40] = {
    kAm, kAm, kBb, kBb, kAm, kAm, kE, kE,  //
    kAm, kAm, kBb, kBb, kAm, kAm, kE, kE,  //
    kDm, kDm, kAm, kAm, kBb, kBb, kE, kE,  //
    kF,  kG,  kAm, kAm, kF,  kG,  kE, kE,  //
    kAm, kAm, kBb, kBb, kAm, kAm, kE, kE,
};
// Bass gain for each block of kTitleChords. A sixth block would need a sixth level, or the lookup
// would run past the end.
constexpr float kBlockLevels[5] = {0.18f, 0.32f, 0.32f, 0.32f, 0.18f};

// The first numbers add up to 256 steps, which is 48 s or sixteen chords, so the phrase fills the
// second and third blocks exactly.
constexpr Note kVA1[] = {
    {16, 1, 69}, {8, 1, 72},  {8, 1, 71},  {24, 1, 70}, {8, 1, 69}, {16, 1, 76}, {8, 1, 77},
    {8, 1, 76},  {16, 1, 68}, {16, 1, 71}, {16, 1, 74}, {8, 1, 77}, {8, 1, 81},  {24, 1, 76},
    {8, 1, 72},  {16, 1, 74}, {16, 1, 77}, {16, 1, 76}, {8, 1, 80}, {8, 1, 83},
};
// This adds up to 128 steps, or 24 s, and so covers the fourth block.
constexpr Note kVA2[] = {
    {8, 1, 81}, {8, 1, 84}, {8, 1, 86}, {8, 1, 83}, {24, 1, 88}, {8, 1, 84},
    {8, 1, 84}, {8, 1, 81}, {8, 1, 83}, {8, 1, 86}, {24, 1, 88}, {8, 1, 80},
};
constexpr Note kVA3[] = {{32, 1, 81}};

// ---- battle ----

constexpr float kBattleBar = 1.71428573f;
// A sixteenth of a bar: 60 / 140 / 4 s. Sixteen of them make kBattleBar.
constexpr float kBattleStep = 0.107142858f;

constexpr Chord kEm{52, 1}, kB{59, 0}, kC{48, 0}, kD{50, 0};

// The number given to in() is the section that battle_bar switches on. The sections cover bars
// 0-3, 4-19, 20-27, 28-43, 44-51 and 52-67. Each starts on a multiple of four, which the i % 4
// tests in the drum patterns depend on.
constexpr Chord kBattleChords[68] = {
    kEm.in(0), kF.in(0),  kEm.in(0), kB.in(0),                                             //
    kEm.in(1), kF.in(1),  kEm.in(1), kDm.in(1), kEm.in(1), kF.in(1),  kG.in(1), kB.in(1),  //
    kEm.in(1), kF.in(1),  kEm.in(1), kDm.in(1), kEm.in(1), kF.in(1),  kG.in(1), kB.in(1),  //
    kAm.in(2), kAm.in(2), kF.in(2),  kF.in(2),  kAm.in(2), kAm.in(2), kB.in(2), kB.in(2),  //
    kC.in(3),  kD.in(3),  kEm.in(3), kEm.in(3), kC.in(3),  kD.in(3),  kB.in(3), kB.in(3),  //
    kC.in(3),  kD.in(3),  kEm.in(3), kEm.in(3), kC.in(3),  kD.in(3),  kB.in(3), kB.in(3),  //
    kEm.in(4), kEm.in(4), kF.in(4),  kF.in(4),  kEm.in(4), kEm.in(4), kF.in(4), kB.in(4),  //
    kEm.in(5), kF.in(5),  kEm.in(5), kDm.in(5), kEm.in(5), kF.in(5),  kG.in(5), kB.in(5),  //
    kEm.in(5), kF.in(5),  kEm.in(5), kDm.in(5), kEm.in(5), kF.in(5),  kB.in(5), kB.in(5),
};

// Adds up to 64 steps, or four bars, as does kVB2, so the two can be chained in any order without
// shifting against the chords.
constexpr Note kVB1[] = {
    {4, 1, 76}, {4, 1, 83}, {2, 1, 81}, {2, 1, 79}, {4, 1, 77}, {6, 1, 81}, {2, 1, 79}, {4, 1, 77},
    {4, 1, 84}, {8, 1, 83}, {4, 1, 79}, {4, 1, 76}, {4, 1, 81}, {4, 1, 77}, {4, 1, 74}, {4, 1, 77},
};
constexpr Note kVB2[] = {
    {4, 1, 76}, {4, 1, 83}, {2, 1, 84}, {2, 1, 83}, {4, 1, 81}, {8, 1, 84}, {4, 1, 81}, {4, 1, 77},
    {6, 1, 86}, {2, 1, 84}, {4, 1, 83}, {4, 1, 79}, {4, 1, 83}, {2, 1, 81}, {2, 1, 79}, {8, 1, 78},
};
// The closing {4, 0, 0} row brings the sum to 128 steps; without it the next phrase would start a
// beat before its section.
constexpr Note kVB3[] = {
    {8, 1, 81}, {8, 1, 84}, {12, 1, 83}, {4, 1, 81}, {12, 1, 77}, {4, 1, 79},  {16, 1, 81},
    {8, 1, 88}, {8, 1, 86}, {8, 1, 84},  {8, 1, 83}, {16, 1, 87}, {12, 1, 83}, {4, 0, 0},
};
constexpr Note kVB4[] = {
    {4, 1, 76},  {4, 1, 79}, {8, 1, 84}, {4, 1, 86}, {4, 1, 81}, {4, 1, 78},  {4, 1, 81},
    {16, 1, 83}, {4, 1, 79}, {4, 1, 81}, {4, 1, 83}, {4, 1, 88}, {8, 1, 88},  {4, 1, 86},
    {4, 1, 84},  {8, 1, 86}, {8, 1, 81}, {8, 1, 83}, {8, 1, 87}, {16, 1, 90},
};
constexpr Note kVB5[] = {
    {4, 1, 76},  {4, 1, 79}, {8, 1, 84}, {4, 1, 86}, {4, 1, 81}, {4, 1, 78},  {4, 1, 81},
    {16, 1, 83}, {4, 1, 79}, {4, 1, 81}, {4, 1, 83}, {4, 1, 88}, {8, 1, 88},  {4, 1, 86},
    {4, 1, 84},  {8, 1, 86}, {8, 1, 81}, {8, 1, 90}, {8, 1, 87}, {16, 1, 83},
};
constexpr Note kVB6[] = {{16, 1, 76}, {8, 1, 79}, {8, 1, 83}, {8, 1, 84}, {8, 1, 81}, {8, 1, 83}, {8, 1, 87}};
// Sums to 60 steps, so the lead stops one beat before the loop ends.
constexpr Note kVB7[] = {{8, 1, 88}, {8, 1, 83}, {8, 1, 84}, {8, 1, 81}, {16, 1, 83}, {12, 1, 87}};

// Root, fifth and octave without a third, so the same shape fits major and minor chords. The
// length is 0.9 of a step, which leaves a small gap before the next one.
void stab(Mix& main, float at, std::int32_t r) {
    for (std::int32_t m : {r, r + 7, r + 12}) {
        main.note(at, 0.0964285731f, m, Wave::pulse(0.5f), {0.002f, 0.09f, 0.15f, 0.02f}, 0.05f);
    }
}

// Adds one bar of bass, harmony and drums to the main stem. The bar number i is counted from the
// start of the theme, not of the section, and sets both the time and the alternation of hits. The
// flags first and last mark the edges of a section, for its crash and its closing fills.
void battle_bar(Mix& main, std::size_t i, const Chord& c, bool first, bool last) {
    const float t = static_cast<float>(i) * kBattleBar;
    const auto at = [t](int k) { return t + static_cast<float>(k) * kBattleStep; };
    const std::int32_t r = c.root;
    // Semitones from root to third: 3 for a minor chord, 4 for a major one.
    const std::int32_t q = 4 - c.minor;
    const std::uint8_t s = c.section;

    // Bass.
    if (s == 0 || s == 1 || s == 5) {
        std::int32_t line[16] = {0, 0, 12, 0, 0, 12, 0, 0, 0, 0, 12, 0, 0, 12, 7, 12};
        if (r == 52 && c.minor == 1) {  // Em ends on F2, E2
            line[14] = 1;
            line[15] = 0;
        }
        for (int k = 0; k < 16; ++k) main.note(at(k), 0.0f, r - 12 + line[k], Wave::triangle(), kShort, 0.5f);
    } else if (s == 2) {
        // Skipping the second step of each beat leaves a galloping long-short-short rhythm, which
        // the kick in this section repeats. Steps 4 and 12 jump up an octave.
        for (int k = 0; k < 16; ++k) {
            if (k % 4 == 1) continue;
            main.note(at(k), 0.075f, k % 8 == 4 ? r : r - 12, Wave::triangle(), kShort, 0.5f);
        }
    } else if (s == 3) {
        for (int k = 0; k < 8; ++k) {
            main.note(t + static_cast<float>(k) * 0.214285716f, 0.171428576f, k % 2 == 0 ? r - 12 : r,
                      Wave::triangle(), kShort, 0.55f);
        }
    } else {
        // Two held notes of half a bar each, the root and then the fifth above it (r - 5 is r - 12
        // + 7), over a drone one octave lower. Each length is 0.9 of its slot, so the release has
        // room.
        constexpr Envelope held = {0.01f, 0.1f, 0.8f, 0.05f};
        main.note(t, 0.771428585f, r - 12, Wave::triangle(), held, 0.5f);
        main.note(t + 0.857142866f, 0.771428585f, r - 5, Wave::triangle(), held, 0.5f);
        main.note(t, 1.54285717f, r - 24, Wave::triangle(), {0.02f, 0.3f, 0.6f, 0.1f}, 0.3f);
    }

    // Harmony.
    if (s == 1 || s == 5) {
        for (int k : {0, 3, 6, 10, 12}) stab(main, at(k), r);
    } else if (s == 2) {
        for (int k : {0, 4, 8, 12}) stab(main, at(k), r);
    } else if (s == 3) {
        // Rises and falls through the chord twice a bar. For Em, with root 52 and q of 3, the
        // notes are 76, 79, 83, 88, 95, 88, 83, 79.
        const std::int32_t pattern[8] = {0, q, 7, 12, 19, 12, 7, q};
        for (int k = 0; k < 16; ++k)
            main.note(at(k), 0.0f, r + 24 + pattern[k % 8], Wave::pulse(0.125f), kShort, 0.08f);
    } else if (s == 4) {
        for (std::int32_t m : {r, r + 7, r + 12}) {
            main.note(t, 1.51428568f, m, Wave::pulse(0.5f), {0.3f, 0.4f, 0.5f, 0.2f}, 0.035f);
        }
    }

    // Drums.
    switch (s) {
        case 0:
            anvil(main, t, 0.6f, 0.3f);
            boom(main, t, 0.6f);
            // The kick joins from the third bar; this works on i directly because section 0 starts
            // at bar 0.
            if (i >= 2) {
                for (int k : {0, 4, 8, 12}) volcanic_kick(main, at(k), 0.8f);
            }
            if (last) {
                // A roll over the second half of the bar, with gain climbing from 0.12 to 0.33 to
                // lead into the next section.
                for (int j = 0; j < 8; ++j)
                    volcanic_snare(main, at(8 + j), 0.12f + 0.03f * static_cast<float>(j));
            }
            break;
        case 2:
            for (int k = 0; k < 16; ++k) {
                if (k % 4 != 1) volcanic_kick(main, at(k), k % 4 == 0 ? 0.85f : 0.55f);
            }
            for (int k : {4, 12}) volcanic_snare(main, at(k), 0.4f);
            for (int k : {6, 14}) boom(main, at(k), 0.35f);
            if (i % 2 == 0) anvil(main, t, 0.3f, 0.25f);
            if (last) {
                constexpr float gains[4] = {0.3f, 0.38f, 0.46f, 0.54f};
                for (int k = 12; k < 16; ++k) boom(main, at(k), gains[k - 12]);
            }
            break;
        case 4:
            volcanic_kick(main, t, 0.9f);
            boom(main, t, 0.7f);
            boom(main, at(6), 0.5f);
            boom(main, at(10), 0.45f);
            volcanic_snare(main, at(8), 0.5f);
            // Even bars strike on the downbeat and odd bars halfway through.
            anvil(main, i % 2 == 0 ? t : at(8), 0.45f, 0.28f);
            for (int k : {0, 4, 8, 12}) volcanic_hat(main, at(k));
            if (last) {
                for (int j = 0; j < 8; ++j)
                    volcanic_snare(main, at(8 + j), 0.15f + 0.04f * static_cast<float>(j));
            }
            break;
        // Sections 1, 3 and 5 share this beat.
        default:
            for (int k : {0, 3, 8, 10}) volcanic_kick(main, at(k), 0.85f);
            for (int k : {4, 12}) volcanic_snare(main, at(k), 0.4f);
            for (int k = 0; k < 16; k += 2) volcanic_hat(main, at(k));
            // Every second bar in section 3, otherwise every fourth. Because the sections start on
            // multiples of four, the first bar of each gets a strike.
            if (s == 3 ? i % 2 == 0 : i % 4 == 0) anvil(main, t, 0.35f, 0.28f);
            if (first) volcanic_crash(main, t);
            // Four rising booms on the last beat close each group of four bars, in step with the
            // four-bar phrases.
            if (i % 4 == 3) {
                constexpr float gains[4] = {0.35f, 0.43f, 0.51f, 0.59f};
                for (int k = 12; k < 16; ++k) boom(main, at(k), gains[k - 12]);
            }
            break;
    }
}

}  // namespace

namespace stems {

// Computes a thump from its index alone, so the same k gives the same result whatever was rendered
// before. Each k owns a slot of 120 / 70 s and the hash shifts the start within its first 80
// percent: for k = 10 and a hash from 0 to 1, between about 17.14 and 18.51 s. The unsigned seed
// arithmetic may wrap, which is well defined.
Thump volcanic_thump(std::uint32_t k) {
    const std::uint32_t s = 0xcdab8c44u + k * 0x9e3779b9u;
    const float start = ((static_cast<float>(k) + 0.8f * unit_hash(s + 0x325473bcu)) * 120.0f) / 70.0f;
    return {start, 55.0f + 50.0f * unit_hash(s)};
}

// Works like volcanic_thump with slots of 0.75 s. Offsetting the seed differently for start, clock
// and gain keeps the three from moving together.
Crackle volcanic_crackle(std::uint32_t k) {
    const std::uint32_t s = 0x459bd54u + k * 0x9e3779b9u;
    const float start = ((static_cast<float>(k) + unit_hash(s + 0x64a8e778u)) * 120.0f) / 160.0f;
    return {start, 12000.0f + 8000.0f * unit_hash(s), 0.025f + 0.03f * unit_hash(s - 0x64a8e778u)};
}

Stems volcanic_title(const Asked& asked) {
    // Four seconds more than the 120 s of chords, leaving room for releases such as the rumble's 3
    // s fade.
    Stems out = sized(asked, 124.0f);

    // The rumble gets a mix of its own because the loop below scales every sample in it; doing
    // that on out.main would also change the other voices.
    in_windows(out.main, [&](Mix& rumble) {
        rumble.noise(0.0f, 120.0f, 1100.0f, 0.035f, {3.0f, 0.0f, 1.0f, 3.0f}, 1.0f, false);
        for (std::size_t i = 0; i < rumble.samples.size(); ++i) {
            // Adding rumble.from makes this the time in the theme and not in the window, so the
            // swell runs on smoothly from one window to the next. The gain moves between 0.10 and
            // 0.22 every 15 s, which fits eight whole times into 120 s.
            const float t = static_cast<float>(rumble.from + i) / 32000.0f;
            rumble.samples[i] *= 0.16f + 0.06f * engine::maths::sin(t * 6.2831855f / 15.0f);
        }
        add_stem(out.main, rumble);
    });
    // The count must match the 70 in volcanic_thump, and the 160 below the one in
    // volcanic_crackle, for the slots to fill the 120 s.
    for (std::uint32_t k = 0; k < 70; ++k) {
        const Thump th = volcanic_thump(k);
        out.main.tone(th.start, 0.14f, th.hz, 2.2f * th.hz, Wave::triangle(), {0.02f, 0.12f, 0.0f, 0.04f},
                      0.12f);
    }
    for (std::uint32_t k = 0; k < 160; ++k) {
        const Crackle cr = volcanic_crackle(k);
        out.main.noise(cr.start, 0.0f, cr.clock, 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, cr.gain, true);
    }

    for (std::size_t i = 0; i < std::size(kTitleChords); ++i) {
        const std::size_t b = i / 8;
        const std::size_t j = i % 8;
        const float t = static_cast<float>(i) * kTitleChord;
        const std::int32_t r = kTitleChords[i].root;
        const std::int32_t q = 4 - kTitleChords[i].minor;

        // The pad is struck on every other chord and held for 5 of the 6 s, so it sounds on under
        // the odd chord while the bass moves. For Am the triad is 69, 72, 76.
        if (j % 2 == 0) {
            for (std::int32_t m : {r + 12, r + 12 + q, r + 19}) {
                out.main.note(t, 5.0f, m, Wave::triangle(), {1.0f, 0.6f, 0.7f, 1.0f}, 0.07f);
            }
            out.main.note(t, 5.0f, r + 7, Wave::pulse(0.5f), {1.2f, 0.6f, 0.6f, 1.0f}, 0.025f);
        }
        out.main.note(t, 2.7f, r - 12, Wave::triangle(), {0.2f, 0.5f, 0.75f, 0.3f}, kBlockLevels[b]);
        if (b == 2 || b == 3) {
            const std::int32_t pattern[6] = {0, 7, 12, q + 12, 19, q + 12};
            // The third block plays every second step and the fourth plays each one, so the figure
            // doubles in speed. Both stay within the chord's 16 steps, and the six-note pattern
            // starts afresh on each chord.
            const int count = b == 2 ? 8 : 16;
            for (int n = 0; n < count; ++n) {
                const float time = t + static_cast<float>(b == 2 ? 2 * n : n) * kTitleStep;
                out.melody.note(time, 0.0f, r + 12 + pattern[n % 6], Wave::pulse(0.125f), kShort, 0.06f);
            }
        }
        if (b == 0 || b == 4) {
            if (j % 4 == 0) boom(out.main, t, 0.35f);
            if (j % 2 == 1) anvil(out.main, t + 1.5f, 0.9f, 0.12f);
        } else if (b == 1) {
            boom(out.main, t, 0.5f);
            if (j % 2 == 1) {
                boom(out.main, t + 1.875f, 0.4f);
                anvil(out.main, t + 1.5f, 0.8f, 0.14f);
            }
        } else {
            boom(out.main, t, 0.6f);
            boom(out.main, t + 1.125f, 0.4f);
            boom(out.main, t + 1.875f, 0.45f);
            if (b == 3) {
                volcanic_kick(out.main, t, 0.6f);
                volcanic_kick(out.main, t + 1.5f, 0.5f);
            }
            if (j % 2 == 1) anvil(out.main, t + 1.5f, 0.7f, 0.16f);
            // The last chord of the block ends with four rising booms on steps 12 to 15 (2.25 /
            // 0.1875 = 12).
            if (j == 7) {
                boom(out.main, t + 2.25f, 0.35f);
                boom(out.main, t + 2.4375f, 0.41f);
                boom(out.main, t + 2.625f, 0.47f);
                boom(out.main, t + 2.8125f, 0.53f);
            }
        }
    }

    constexpr Envelope lead = {0.04f, 0.25f, 0.7f, 0.25f};
    // The lead enters at 24 s, where the second block begins. The returned times then put kVA2 at
    // 72 s and kVA3 at 96 s.
    float t = play_phrase(out.melody, 24.0f, kTitleStep, kVA1, Wave::pulse(0.25f), lead, 0.22f);
    const float va2 = t;
    t = play_phrase(out.melody, va2, kTitleStep, kVA2, Wave::pulse(0.25f), lead, 0.24f);
    // Starts from the saved va2, not from t, which has already moved on to the end of the phrase
    // it doubles an octave below.
    play_phrase(out.melody, va2, kTitleStep, transposed(kVA2, -12), Wave::pulse(0.5f), lead, 0.09f);
    play_phrase(out.melody, t, kTitleStep, kVA3, Wave::pulse(0.25f), lead, 0.18f);
    return out;
}

Stems volcanic_battle(const Asked& asked) {
    constexpr std::size_t n = std::size(kBattleChords);
    const float loop = static_cast<float>(n) * kBattleBar;
    Stems out = sized(asked, 2.0f + loop);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t s = kBattleChords[i].section;
        // The index tests come first so that the neighbour lookups never leave the table at the
        // first and last bars.
        const bool first = i == 0 || kBattleChords[i - 1].section != s;
        const bool last = i + 1 == n || kBattleChords[i + 1].section != s;
        battle_bar(out.main, i, kBattleChords[i], first, last);
    }

    constexpr Envelope lead = {0.005f, 0.08f, 0.75f, 0.05f};
    const Wave pulse = Wave::pulse(0.25f);
    const auto solo = [&](float t, Phrase phrase, float gain) {
        return play_phrase(out.melody, t, kBattleStep, phrase, pulse, lead, gain);
    };
    // Plays the phrase with solo and again, shifted by octave semitones, at a fixed gain of 0.1.
    // The end time of the solo line is returned so that calls can be chained.
    const auto doubled = [&](float t, Phrase phrase, float gain, std::int32_t octave, Wave wave) {
        const float end = solo(t, phrase, gain);
        play_phrase(out.melody, t, kBattleStep, transposed(phrase, octave), wave, lead, 0.1f);
        return end;
    };
    // Four bars, so the lead enters as section 1 begins.
    float t = 6.85714293f;
    for (Phrase p : std::initializer_list<Phrase>{kVB1, kVB2, kVB1, kVB2}) t = solo(t, p, 0.26f);
    t = solo(t, kVB3, 0.27f);
    t = doubled(t, kVB4, 0.27f, -12, Wave::pulse(0.5f));
    t = doubled(t, kVB5, 0.27f, -12, Wave::pulse(0.5f));
    // The lead rests for the first four bars of section 4 and comes back at bar 48.
    t = t + 6.85714293f;
    t = solo(t, kVB6, 0.24f);
    t = solo(t, kVB1, 0.26f);
    t = solo(t, kVB2, 0.26f);
    t = doubled(t, kVB1, 0.26f, 12, Wave::pulse(0.125f));
    doubled(t, kVB7, 0.26f, 12, Wave::pulse(0.125f));
    return out;
}

}  // namespace stems

namespace volcanic {

Pcm volcanic_title_theme() {
    // The loop length is 40 chords of 3 s, shorter than the 124 s rendered. The 40 is written by
    // hand and has to follow the size of kTitleChords.
    return stems::finish(stems::volcanic_title,
                         {kTitleStep, 0.35f, sample_index(40.0f * kTitleChord), 0.8f});
}

Pcm volcanic_battle_theme() {
    // Likewise, 68 has to equal the number of bars in kBattleChords.
    return stems::finish(stems::volcanic_battle,
                         {kBattleStep, 0.28f, sample_index(68.0f * kBattleBar), 0.85f});
}

}  // namespace volcanic

}  // namespace zorv_sound
