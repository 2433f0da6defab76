// The closing piece of a match: a drum roll that swells and breaks on a crash, under a pad in D
// and a melody ending on a long high D. Played once, so it keeps its whole length.

#include "music_themes.hpp"
#include "zorv_sound/music_stems.hpp"

namespace zorv_sound {

namespace {

constexpr float kStep = 15.0f / 76.0f;

constexpr PadChord kPads[] = {
    {0, 16, {62, 65, 69}}, {16, 8, {58, 62, 65}},  {24, 8, {55, 58, 62}},  {32, 8, {57, 62, 64}},
    {40, 8, {57, 61, 64}}, {48, 16, {62, 66, 69}}, {64, 16, {62, 66, 69}},
};

constexpr Note kMelody[] = {
    {4, 1, 69}, {4, 1, 74}, {8, 1, 77}, {6, 1, 77}, {2, 1, 76}, {4, 1, 74},  {4, 1, 70},
    {8, 1, 74}, {8, 1, 73}, {4, 1, 74}, {4, 1, 78}, {8, 1, 81}, {16, 1, 86},
};

float at(int step) { return static_cast<float>(step) * kStep; }

}  // namespace

namespace stems {

Stems match_finished(const Asked& asked) {
    const float length = at(80) + 3.0f;
    Stems out = sized(asked, length);

    constexpr Envelope pad = {0.25f, 0.4f, 0.75f, 0.9f};
    for (const PadChord& chord : kPads) {
        const float s = static_cast<float>(chord.start) * kStep;
        const float d = static_cast<float>(chord.length) * kStep - 0.1f;
        for (std::int32_t n : chord.notes) out.main.note(s, d, n, Wave::triangle(), pad, 0.09f);
        out.main.note(s, d, chord.notes[0] - 24, Wave::triangle(), pad, 0.4f);
    }

    for (int k = 0; k < 16; ++k) low_drum(out.main, at(k), 0.12f + 0.03f * static_cast<float>(k));
    for (int k : {16, 24, 32, 40}) {
        low_drum(out.main, at(k), 0.7f);
        kick(out.main, at(k), 0.5f);
    }
    for (int k = 40; k < 48; ++k) snare(out.main, at(k), 0.12f + 0.05f * static_cast<float>(k - 40));
    kick(out.main, at(48), 1.0f);
    low_drum(out.main, at(48), 0.9f);
    out.main.noise(at(48), 0.0f, 22000.0f, 0.8f, {0.001f, 2.2f, 0.0f, 0.1f}, 0.25f, false);
    low_drum(out.main, at(64), 0.6f);

    constexpr Envelope lead = {0.02f, 0.15f, 0.8f, 0.6f};
    play_phrase(out.melody, 0.0f, kStep, kMelody, Wave::pulse(0.25f), lead, 0.24f);
    play_phrase(out.melody, 0.0f, kStep, transposed(kMelody, -12), Wave::pulse(0.5f), lead, 0.08f);
    return out;
}

}  // namespace stems

Pcm match_finished_theme() { return stems::finish(stems::match_finished, {kStep, 0.3f, 0, 0.85f}); }

}  // namespace zorv_sound
