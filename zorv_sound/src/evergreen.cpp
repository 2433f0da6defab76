// The evergreen forest themes, both in D minor: the slow title theme over a wind bed and the
// fast battle theme.

#include <vector>

#include "engine/maths.hpp"
#include "music_themes.hpp"
#include "zorv_sound/music_stems.hpp"

namespace zorv_sound {

namespace {

// Each chord holds a root note number and 1 for minor or 0 for major, and the voices subtract that
// flag from the major third. For kDm the third is 50 + 4 - 1 = 53, for kBb it is 46 + 4 - 0 = 50.
constexpr Chord kDm{50, 1}, kBb{46, 0}, kF{53, 0}, kC{48, 0}, kGm{55, 1}, kA{57, 0};

// ---- title ----

constexpr float kTitleStep = 0.15625f;
// One chord spans 16 steps (16 × 0.15625 = 2.5 s). Phrases are counted in steps, so they meet the
// chord changes only while this ratio holds.
constexpr float kTitleChord = 2.5f;

// Each row of eight chords is a 20 s section, and evergreen_title picks its layers by row. Chords
// come in equal pairs because a pad is struck only on even columns and held over both, so a change
// on an odd column would clash with it.
constexpr Chord kTitleChords[48] = {
    kDm, kDm, kBb, kBb, kF,  kF,  kC, kC,  //
    kDm, kDm, kBb, kBb, kF,  kF,  kC, kC,  //
    kDm, kDm, kBb, kBb, kF,  kF,  kC, kC,  //
    kGm, kGm, kDm, kDm, kBb, kBb, kA, kA,  //
    kDm, kDm, kBb, kBb, kF,  kF,  kC, kC,  //
    kDm, kDm, kBb, kBb, kGm, kGm, kA, kA,
};

// The first value is a length in steps, the last a note number. The lengths add up to 128 steps,
// 20 s, which is one section.
constexpr Note kP1[] = {
    {8, 1, 74}, {8, 1, 77}, {16, 1, 81}, {16, 1, 82}, {8, 1, 81}, {8, 1, 79},
    {8, 1, 81}, {8, 1, 84}, {16, 1, 77}, {24, 1, 79}, {8, 1, 76},
};
// Also 128 steps, shaped to the fourth row of chords: 79 and 82 fall on Gm, and the closing 85 is
// the major third of A.
constexpr Note kP2[] = {
    {16, 1, 79}, {16, 1, 82}, {16, 1, 81}, {8, 1, 77},  {8, 1, 74},
    {8, 1, 77},  {8, 1, 82},  {16, 1, 86}, {16, 1, 85}, {16, 1, 81},
};

// ---- battle ----

constexpr float kBattleBar = 1.8181819f;
// A sixteenth of a bar; kHalf and kQuarter are 8 and 4 of these steps. A new tempo means changing
// all four constants together.
constexpr float kBattleStep = 0.11363637f;
constexpr float kHalf = 0.90909094f;
constexpr float kQuarter = 0.45454547f;

// The number passed to in() is the section, by which battle_bar chooses bass, arpeggio and drums.
// Sections 0 to 5 begin at bars 0, 4, 20, 28, 44 and 52, and the lead in evergreen_battle must
// meet the same boundaries.
constexpr Chord kBattleChords[64] = {
    kDm.in(0), kDm.in(0), kBb.in(0), kC.in(0),                                             //
    kDm.in(1), kBb.in(1), kF.in(1),  kC.in(1),  kDm.in(1), kBb.in(1), kF.in(1), kC.in(1),  //
    kDm.in(1), kBb.in(1), kF.in(1),  kC.in(1),  kDm.in(1), kBb.in(1), kF.in(1), kC.in(1),  //
    kGm.in(2), kGm.in(2), kDm.in(2), kDm.in(2), kBb.in(2), kC.in(2),  kA.in(2), kA.in(2),  //
    kDm.in(3), kBb.in(3), kF.in(3),  kC.in(3),  kDm.in(3), kBb.in(3), kF.in(3), kC.in(3),  //
    kDm.in(3), kBb.in(3), kF.in(3),  kC.in(3),  kDm.in(3), kBb.in(3), kF.in(3), kC.in(3),  //
    kBb.in(4), kF.in(4),  kGm.in(4), kDm.in(4), kBb.in(4), kF.in(4),  kA.in(4), kA.in(4),  //
    kDm.in(5), kBb.in(5), kF.in(5),  kC.in(5),  kDm.in(5), kBb.in(5), kF.in(5), kC.in(5),  //
    kGm.in(5), kA.in(5),  kDm.in(5), kA.in(5),
};

// Phrases A (records 0-15), B (16-32), C (33-44) and D (45-57).
constexpr Note kBattleNotes[58] = {
    {4, 1, 74},  {4, 1, 81}, {2, 1, 77}, {2, 1, 79},  {4, 1, 81}, {6, 1, 82},  {2, 1, 81},
    {4, 1, 79},  {4, 1, 77}, {4, 1, 81}, {4, 1, 84},  {4, 1, 77}, {4, 1, 81},  {8, 1, 79},
    {4, 1, 76},  {4, 1, 79}, {4, 1, 86}, {2, 1, 84},  {2, 1, 81}, {4, 1, 77},  {4, 1, 81},
    {4, 1, 86},  {4, 1, 82}, {4, 1, 77}, {4, 1, 82},  {6, 1, 84}, {2, 1, 81},  {4, 1, 77},
    {4, 1, 81},  {4, 1, 79}, {4, 1, 84}, {4, 1, 76},  {4, 1, 79},  //
    {4, 1, 81},  {4, 1, 77}, {4, 1, 74}, {4, 1, 77},  {4, 1, 82}, {4, 1, 86},  {4, 1, 84},
    {4, 1, 82},  {8, 1, 81}, {8, 1, 84}, {12, 1, 79}, {4, 0, 0},  //
    {16, 1, 79}, {8, 1, 82}, {8, 1, 81}, {16, 1, 77}, {8, 1, 81}, {8, 1, 86},  {12, 1, 86},
    {4, 1, 84},  {8, 1, 76}, {8, 1, 79}, {8, 1, 81},  {8, 1, 85}, {16, 1, 81},
};
// Phrases A, B and C last 64 steps, four bars, and D lasts 128. C reaches 64 only through its
// final {4, 0, 0} record. Adding a record to the shared array shifts the offsets of the phrases
// after it.
constexpr Phrase kPhraseA = Phrase(kBattleNotes).subspan(0, 16);
constexpr Phrase kPhraseB = Phrase(kBattleNotes).subspan(16, 17);
constexpr Phrase kPhraseC = Phrase(kBattleNotes).subspan(33, 12);
constexpr Phrase kPhraseD = Phrase(kBattleNotes).subspan(45, 13);

constexpr std::int32_t kBattleBass[8] = {0, 0, 12, 0, 7, 0, 12, 7};
// Holds 15 gains for a 16-step bar; battle_bar supplies 0.15 for the last step itself, so the
// index must stay below 15.
constexpr float kAccents[15] = {0.4f, 0.15f, 0.15f, 0.4f, 0.4f, 0.15f, 0.4f, 0.15f,
                                0.4f, 0.15f, 0.15f, 0.4f, 0.4f, 0.15f, 0.4f};

// With zero sustain a note of zero length still fades out by itself, in about 0.2 s. The title
// arpeggio uses this envelope too.
constexpr Envelope kShort = {0.002f, 0.18f, 0.0f, 0.02f};
constexpr Envelope kBattleLead = {0.005f, 0.08f, 0.75f, 0.05f};

void hat(Mix& mix, float start, float gain) {
    mix.noise(start, 0.0f, 28000.0f, 1.0f, {0.001f, 0.035f, 0.0f, 0.005f}, gain, true);
}

// Here b counts bars from the start of the piece, not of the section, since it sets both the start
// time and the places of the drum fills.
void battle_bar(Mix& main, std::size_t b, const Chord& chord) {
    const float t = static_cast<float>(b) * kBattleBar;
    const std::int32_t r = chord.root;
    const std::int32_t m = chord.minor;
    const auto at = [t](int k) { return t + static_cast<float>(k) * kBattleStep; };
    const auto s = chord.section;

    // Two held notes, the second a fifth above the first. Each ends after about 0.87 s with its
    // release, just before the next half bar at 0.91 s.
    if (s == 4) {
        constexpr Envelope held = {0.01f, 0.1f, 0.8f, 0.05f};
        main.note(t, 0.8181818f, r - 12, Wave::triangle(), held, 0.5f);
        main.note(t + kHalf, 0.8181818f, r - 5, Wave::triangle(), held, 0.45f);
    } else if (s == 2) {
        for (int k = 0; k < 16; ++k)
            main.note(at(k), 0.0f, k % 4 == 2 ? r : r - 12, Wave::triangle(), kShort, 0.5f);
    } else {
        // Eight notes on every second step. For kDm they are 38, 38, 50, 38, 45, 38, 50, 45.
        for (int k = 0; k < 8; ++k)
            main.note(at(2 * k), 0.0f, r - 12 + kBattleBass[k], Wave::triangle(), kShort, 0.55f);
    }

    if (b > 0) {
        const std::int32_t base = (s == 3 || s == 4) ? r + 24 : r + 12;
        // Root, third, fifth and octave, with the third lowered by the minor flag. In section 1
        // kDm gives 62, 65, 69, 74, 69, 65, 74, 81.
        const std::int32_t pattern[8] = {0, 4 - m, 7, 12, 7, 4 - m, 12, 19};
        if (s == 2) {
            // Half speed: the pattern is heard once per bar here and twice in the other sections.
            for (int k = 0; k < 16; k += 2)
                main.note(at(k), 0.0f, base + pattern[k / 2], Wave::pulse(0.125f), kShort, 0.1f);
        } else {
            for (int k = 0; k < 16; ++k)
                main.note(at(k), 0.0f, base + pattern[k % 8], Wave::pulse(0.125f), kShort, 0.1f);
        }
    }

    switch (s) {
        case 0:
            kick(main, t, 0.9f);
            kick(main, t + kHalf, 0.9f);
            if (b >= 2) {
                for (int j = 0; j < 8; ++j) hat(main, at(2 * j), 0.15f);
            }
            // The last four steps before section 1 grow louder to lead into it.
            if (b == 3) {
                constexpr float gains[4] = {0.3f, 0.35f, 0.4f, 0.45f};
                for (int k = 12; k < 16; ++k) snare(main, at(k), gains[k - 12]);
            }
            break;
        case 2:
            kick(main, t, 0.9f);
            kick(main, t + kHalf, 0.9f);
            for (int k = 0; k < 16; ++k) snare(main, at(k), k < 15 ? kAccents[k] : 0.15f);
            break;
        case 4:
            kick(main, t, 0.9f);
            snare(main, t + kHalf, 0.45f);
            hat(main, t, 0.15f);
            hat(main, t + kQuarter, 0.15f);
            hat(main, t + 2.0f * kQuarter, 0.15f);
            hat(main, t + 3.0f * kQuarter, 0.15f);
            break;
        default:
            kick(main, t, 0.9f);
            kick(main, at(6), 0.9f);
            kick(main, t + kHalf, 0.9f);
            snare(main, t + kQuarter, 0.45f);
            snare(main, t + 3.0f * kQuarter, 0.45f);
            for (int j = 0; j < 8; ++j) hat(main, at(2 * j), 0.15f);
            // Sections 1, 3 and 5 begin on multiples of four, so this fill closes each four-bar
            // group. It starts at step 13 because the snare on the last quarter already takes step
            // 12.
            if (b % 4 == 3) {
                for (int k = 13; k < 16; ++k) snare(main, at(k), 0.3f);
            }
            break;
    }
}

}  // namespace

namespace stems {

Stems evergreen_title(const Asked& asked) {
    Stems out = sized(asked, 123.0f, Bed::Apart);

    out.bed.noise(0.0f, 122.0f, 6000.0f, 0.04f, {1.5f, 0.0f, 1.0f, 1.0f}, 1.0f, false);
    // Swells the finished noise between 0.04 and 0.16 of its level every 13 s, so it has to follow
    // the noise call. Adding bed.from keeps the swell tied to the time in the piece wherever the
    // buffer begins.
    for (std::size_t i = 0; i < out.bed.samples.size(); ++i) {
        const float t = static_cast<float>(out.bed.from + i) / 32000.0f;
        out.bed.samples[i] *= 0.1f + 0.06f * engine::maths::sin(t * 6.2831855f / 13.0f);
    }

    constexpr Envelope pad = {0.6f, 0.4f, 0.7f, 0.8f};
    constexpr Envelope bass = {0.01f, 0.2f, 0.7f, 0.1f};
    for (std::size_t c = 0; c < std::size(kTitleChords); ++c) {
        const std::size_t s = c / 8;
        const std::size_t p = c % 8;
        const float t = static_cast<float>(c) * kTitleChord;
        const std::int32_t r = kTitleChords[c].root;
        const std::int32_t m = kTitleChords[c].minor;

        if (p % 2 == 0) {
            // 4.2 s held plus 0.8 s release makes 5 s, the length of the chord pair.
            for (std::int32_t n : {r + 12, r + 16 - m, r + 19})
                out.main.note(t, 4.2f, n, Wave::triangle(), pad, 0.07f);
        }
        if (s >= 1) {
            const std::int32_t pattern[6] = {0, 7, 12, 16 - m, 19, 16 - m};
            // Both settings fill the 2.5 s chord: 16 × 0.15625 or 8 × 0.3125. The six-note pattern
            // starts again with each chord, so eight notes end on its first two.
            const int count = s == 4 ? 16 : 8;
            const float spacing = s == 4 ? 0.15625f : 0.3125f;
            for (int k = 0; k < count; ++k) {
                out.melody.note(t + static_cast<float>(k) * spacing, 0.0f, r + 12 + pattern[k % 6],
                                Wave::pulse(0.125f), kShort, 0.07f);
            }
        }
        if (s >= 1 && s <= 4) {
            out.main.note(t, 1.09375f, r - 12, Wave::triangle(), bass, 0.35f);
            out.main.note(t + 1.25f, 1.09375f, r - 5, Wave::triangle(), bass, 0.35f);
        }
        if (s >= 2 && s <= 4) {
            low_drum(out.main, t, 0.55f);
            if (s == 4) kick(out.main, t + 1.25f, 0.5f);
            // The last chord of a section adds four drum hits of rising gain, two steps apart, to
            // lead into the next section.
            if (p == 7) {
                low_drum(out.main, t + 1.25f, 0.62f);
                low_drum(out.main, t + 1.5625f, 0.70f);
                low_drum(out.main, t + 1.875f, 0.78f);
                low_drum(out.main, t + 2.1875f, 0.86f);
            }
        }
        // A high note every fifth chord; five does not divide the eight-chord row, so it lands on
        // a different column in each section.
        if (c % 5 == 1)
            out.main.note(t + 1.875f, 0.0f, r + 43, Wave::triangle(), {0.002f, 0.6f, 0.0f, 0.1f}, 0.06f);
    }

    constexpr Envelope lead = {0.03f, 0.2f, 0.7f, 0.2f};
    // Start times are the section boundaries: 40 s is section 2, 60 s section 3 and 80 s section
    // 4.
    play_phrase(out.melody, 40.0f, kTitleStep, kP1, Wave::pulse(0.25f), lead, 0.2f);
    play_phrase(out.melody, 60.0f, kTitleStep, kP2, Wave::pulse(0.25f), lead, 0.22f);
    play_phrase(out.melody, 80.0f, kTitleStep, kP1, Wave::pulse(0.25f), lead, 0.22f);
    play_phrase(out.melody, 80.0f, kTitleStep, transposed(kP1, -12), Wave::pulse(0.5f), lead, 0.08f);
    return out;
}

Stems evergreen_battle(const Asked& asked) {
    const float loop = static_cast<float>(std::size(kBattleChords)) * kBattleBar;
    Stems out = sized(asked, loop + 2.0f);

    for (std::size_t b = 0; b < std::size(kBattleChords); ++b) battle_bar(out.main, b, kBattleChords[b]);

    const Wave lead = Wave::pulse(0.25f);
    // Doubles the phrase an octave higher at under half the gain, and returns the end of the lower
    // line so that calls can be chained.
    const auto both = [&](float t, Phrase phrase) {
        const float end = play_phrase(out.melody, t, kBattleStep, phrase, lead, kBattleLead, 0.26f);
        play_phrase(out.melody, t, kBattleStep, transposed(phrase, 12), Wave::pulse(0.125f), kBattleLead,
                    0.12f);
        return end;
    };
    // Four bars in, where section 1 begins. Each phrase starts where the last one ended, so a
    // changed phrase length moves all the lead after it. A, B, A, C fill 16 bars and D the eight
    // bars of section 2.
    float t = 7.2727275f;
    for (Phrase phrase : std::initializer_list<Phrase>{kPhraseA, kPhraseB, kPhraseA, kPhraseC})
        t = play_phrase(out.melody, t, kBattleStep, phrase, lead, kBattleLead, 0.26f);
    t = play_phrase(out.melody, t, kBattleStep, kPhraseD, lead, kBattleLead, 0.28f);
    for (Phrase phrase : std::initializer_list<Phrase>{kPhraseA, kPhraseB, kPhraseA, kPhraseC})
        t = both(t, phrase);
    // Skips the eight bars of section 4, which have no lead.
    t = t + 14.545455f;
    for (Phrase phrase : std::initializer_list<Phrase>{kPhraseA, kPhraseB})
        t = play_phrase(out.melody, t, kBattleStep, phrase, lead, kBattleLead, 0.26f);

    const auto coda = [&](float start, float duration, float f) {
        out.melody.tone(start, duration, f, f, lead, kBattleLead, 0.26f, true);
    };
    // The coda covers bars 60 to 63, over Gm, A, Dm and A: two half-bar notes on each of the first
    // two chords, then one long note per bar.
    coda(t, 0.8181818f, 783.99084f);
    coda(t + kHalf, 0.8181818f, 932.3276f);
    coda(t + 2.0f * kHalf, 0.8181818f, 880.0f);
    coda(t + 3.0f * kHalf, 0.8181818f, 1108.7306f);
    const float last = t + 4.0f * kHalf;
    coda(last, 1.6363636f, 1174.659f);
    coda(last + kBattleBar, 1.2272727f, 1108.7306f);
    return out;
}

}  // namespace stems

Pcm evergreen_title_theme() {
    // The length passed on is 120 s while the buffer runs to 123 s, where the wind bed fades out.
    // The 48 is typed here and must follow the size of kTitleChords.
    return stems::finish(stems::evergreen_title,
                         {kTitleStep, 0.35f, sample_index(48.0f * kTitleChord), 0.8f});
}

Pcm evergreen_battle_theme() {
    // The 64 must match the size of kBattleChords, from which evergreen_battle derives its own
    // length.
    return stems::finish(stems::evergreen_battle,
                         {kBattleStep, 0.28f, sample_index(64.0f * kBattleBar), 0.85f});
}

}  // namespace zorv_sound
