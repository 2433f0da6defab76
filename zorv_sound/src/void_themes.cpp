// The void stage themes and the voices only they use: the FM voice, its bells and the clang.
// The title theme sways between C minor and its flat neighbours; the battle theme drives in
// G minor at 138 beats per minute.

#include <algorithm>

#include "engine/maths.hpp"
#include "zorv_sound/music_stems.hpp"
#include "zorv_sound/void_stage.hpp"

namespace zorv_sound {

namespace void_stage {

// Adds one FM note to a window whose first sample is number from of the whole piece; start is in
// the piece's time, on is how long the note is held. Returns how many samples the note spans up to
// the window's end, counting those before the window, or 0 when it starts at or after that end.
std::size_t fm_voice(std::span<float> samples, float start, float fc, float fm, float k,
                     const Envelope& envelope, float on, float gain, std::size_t from) {
    const float a = envelope.attack;
    const float d = envelope.decay;
    const float s = envelope.sustain;
    // The floors keep the divisions below from dividing by zero when a stage has no length.
    const float attack_floor = std::fmax(a, 0.0001f);
    const float decay_floor = std::fmax(d, 0.0001f);
    const float release_floor = std::fmax(envelope.release, 0.0001f);
    const auto held = [&](float t) {
        if (t < a) return t / attack_floor;
        if (t < a + d) return 1.0f - (t - a) * (1.0f - s) / decay_floor;
        return s;
    };
    // The release starts from the level reached at on, so a note let go during its attack or decay
    // fades from there without a jump.
    const float released = held(on);
    const std::size_t count = sample_index(on + envelope.release);
    const std::size_t first = sample_index(start);
    const std::size_t end = from + samples.size();
    if (first >= end) return 0;
    const std::size_t n_max = std::min(count, end - first);
    // The note is over before the window opens, so nothing is written, though its span is still
    // reported.
    if (first + n_max <= from) return n_max;
    const float im = fm / 32000.0f;
    const float ic = fc / 32000.0f;
    float pm = 0.0f;
    float pc = 0.0f;
    // The loop runs from the note's own first sample even if that lies before the window. The
    // phases are built up step by step, so skipping ahead would make a windowed render differ from
    // a whole one.
    for (std::size_t n = 0; n < n_max; ++n) {
        const float t = static_cast<float>(n) / 32000.0f;
        const float e = t < on ? held(t) : std::fmax(0.0f, 1.0f - (t - on) / release_floor) * released;
        pm = pm + im - std::trunc(pm + im);
        pc = pc + ic - std::trunc(pc + ic);
        // Depth is k times the envelope, so the tone grows plainer as it fades.
        const float y = engine::maths::sin(6.2831855f * pc + k * e * engine::maths::sin(6.2831855f * pm));
        // Only samples inside the window are stored, with from subtracted to turn piece positions
        // into window positions.
        if (first + n >= from) samples[first + n - from] += std::round(y * 31.5f) / 31.5f * e * gain;
    }
    return n_max;
}

namespace {

// One bell of decay D: an FM ring a ratio of 3.5 above, silent in its short release.
void bell(std::span<float> samples, float start, std::int32_t midi, float decay, float gain, std::size_t from) {
    // Attack plus decay: the hold ends exactly where the level reaches the sustain of 0, which is
    // why the release is silent.
    const float on = std::fmax(decay + 0.002f, 0.0f);
    if (sample_index(on + 0.02f) == 0) return;
    const float fc = midi_hz(midi);
    fm_voice(samples, start, fc, 3.5f * fc, 2.2f, {0.002f, decay, 0.0f, 0.02f}, on, gain, from);
}

}  // namespace

// Plays a phrase as bells, one after another from start. A rest, with on equal to 0, makes no
// sound but still moves the time on, so the later notes keep their places.
void bells(std::span<float> samples, float start, float step, Phrase notes, float gain, std::size_t from) {
    float t = start;
    for (const Note& note : notes) {
        const float length = static_cast<float>(note.steps) * step;
        // Long notes stop growing at a decay of 2.5 s. At the title's step of 0.234375 s, 8 steps
        // give 1.875 s, while 16 steps would give 3.75 s and are capped.
        if (note.on != 0) bell(samples, t, note.midi, std::fmin(length, 2.5f), gain, from);
        t = t + length;
    }
}

// Two noise bursts over an FM tone whose modulator is 1.41 times its carrier, a ratio that gives
// clashing, metallic overtones. The hold is again attack plus decay, so the tone has ended before
// its release.
void clang(Mix& mix, float start, float gain) {
    mix.noise(start, 0.0f, 9500.0f, 0.8f, {0.001f, 0.1f, 0.0f, 0.01f}, 0.8f * gain, false);
    mix.noise(start, 0.0f, 15000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.005f}, 0.35f * gain, true);
    fm_voice(mix, start, 330.0f, 465.3f, 3.0f, {0.001f, 0.14f, 0.0f, 0.01f}, 0.001f + 0.14f,
             0.45f * gain);
}

}  // namespace void_stage

namespace {

using void_stage::bells;
using void_stage::clang;
using void_stage::fm_voice;

// With no sustain, a note of duration 0 still rings for its 0.18 s decay. That is longer than one
// battle step, so neighbouring notes overlap slightly.
constexpr Envelope kE18 = {0.002f, 0.18f, 0.0f, 0.02f};

// Six detuned triangles: root, third and fifth an octave up, each a little flat and sharp.
void detuned_pad(Mix& main, float start, float duration, const Chord& c, const Envelope& envelope,
                 float gain) {
    const std::int32_t r = c.root;
    // Chord.minor is 1 or 0 and lowers the third by that much: C minor on root 48 gives 60, 63 and
    // 67.
    for (std::int32_t m : {r + 12, r + 12 + 4 - c.minor, r + 19}) {
        const float f = midi_hz(m);
        // The two factors are reciprocals, about 5 cents down and up, so the pair stays centred on
        // the note and beats slowly. Near 262 Hz the beat is about 1.6 Hz.
        for (float detune : {0.997009f, 1.003f}) {
            const float g = f * detune;
            main.tone(start, duration, g, g, Wave::triangle(), envelope, gain);
        }
    }
}

// ---- title ----

constexpr float kTitleChord = 3.75f;
// One sixteenth of a title chord; the kick and hat offsets in void_title are whole multiples of
// it.
constexpr float kTitleStep = 0.234375f;

// Each chord is its root note number, then 1 for minor or 0 for major.
constexpr Chord kCm{48, 1}, kDb{49, 0}, kGb{54, 0}, kBbm{46, 1}, kAb{56, 0};

// Four parts of eight chords, 32 × 3.75 = 120 s in all. void_title takes c / 8 as the part and c %
// 8 as the place in it, so the length must stay a multiple of eight, and the 32 in
// void_title_theme must follow it.
constexpr Chord kTitleChords[32] = {
    kCm, kCm,  kDb, kDb, kCm,  kCm,  kGb, kGb,  //
    kCm, kCm,  kDb, kDb, kBbm, kBbm, kGb, kGb,  //
    kAb, kBbm, kCm, kCm, kAb,  kBbm, kDb, kDb,  //
    kCm, kCm,  kDb, kDb, kCm,  kCm,  kGb, kGb,
};

// Steps between bell slots in each part: 8, 4, 2 and 8 give 2, 4, 8 and 2 slots per chord.
constexpr std::uint32_t kBellSteps[4] = {8, 4, 2, 8};

// A note is its length in steps, 1 to sound or 0 to rest, and its note number. The lengths add up
// to 128 steps, or 30 s, which is one part of the theme.
constexpr Note kL1[] = {
    {16, 1, 67}, {8, 1, 72}, {8, 1, 75},  {16, 1, 77}, {8, 1, 75}, {8, 1, 73},
    {24, 1, 73}, {8, 1, 70}, {16, 1, 70}, {8, 1, 73},  {8, 1, 72},
};
constexpr Note kV1[] = {
    {8, 1, 60}, {8, 1, 63}, {8, 1, 65}, {8, 1, 61}, {24, 1, 67}, {8, 1, 63},
    {8, 1, 68}, {8, 1, 72}, {8, 1, 70}, {8, 1, 73}, {24, 1, 72}, {8, 1, 68},
};
// The melody of kL1 an octave higher.
constexpr Note kV2[] = {
    {16, 1, 79}, {8, 1, 84}, {8, 1, 87},  {16, 1, 89}, {8, 1, 87}, {8, 1, 85},
    {24, 1, 85}, {8, 1, 82}, {16, 1, 82}, {8, 1, 85},  {8, 1, 84},
};

void deep_kick(Mix& main, float start, float gain) {
    main.tone(start, 0.0f, 78.0f, 36.0f, Wave::triangle(), {0.001f, 0.55f, 0.0f, 0.01f}, gain);
    main.noise(start, 0.0f, 900.0f, 0.1f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.35f * gain, false);
}

void void_hat(Mix& main, float start) {
    main.noise(start, 0.0f, 21000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.05f, true);
}

// Multiplies a noise bed by ((sin(w1 t / 120) + 0.5 sin(w2 t / 120)) × 0.26 + 0.6) × level.
void swell(Mix& bed, float w1, float w2, float level) {
    for (std::size_t i = 0; i < bed.samples.size(); ++i) {
        // Time counts from the start of the piece, not of the window, so the swell runs on
        // smoothly from one window to the next.
        const float t = static_cast<float>(bed.from + i) / 32000.0f;
        // The two sines together reach at most 1.5 either way, so the factor before level stays
        // between 0.21 and 0.99 and never turns the noise over. Callers pass whole multiples of
        // 2π, which complete whole cycles in 120 s and so meet at the loop point.
        bed.samples[i] *=
            ((engine::maths::sin(t * w1 / 120.0f) + 0.5f * engine::maths::sin(t * w2 / 120.0f)) * 0.26f + 0.6f) * level;
    }
}

// ---- battle ----

constexpr float kBattleBar = 1.7391304f;
// One sixteenth of a bar.
constexpr float kBattleStep = 0.10869565f;
constexpr float kEighth = 0.8695652f;  // 8 steps
// Nine tenths of kEighth, which leaves a small gap before the next half-bar note.
constexpr float kShortNote = 0.7826086f;

constexpr Chord kGm{55, 1}, kFm{53, 1}, kBb{58, 0}, kEb{51, 0}, kF{53, 0}, kD{50, 0};

// One chord per bar, 68 bars, with in() tagging the section that void_battle_bar switches on: 4
// bars of section 0, 16 of 1, 8 of 2, 16 of 3, 8 of 4 and 16 of 5. The melody in void_battle is
// timed separately, so changing a section's length here means moving the melody too.
constexpr Chord kBattleChords[68] = {
    kGm.in(0), kAb.in(0), kGm.in(0), kDb.in(0),                                              //
    kGm.in(1), kAb.in(1), kGm.in(1), kFm.in(1), kGm.in(1), kAb.in(1), kBb.in(1), kDb.in(1),  //
    kGm.in(1), kAb.in(1), kGm.in(1), kFm.in(1), kGm.in(1), kAb.in(1), kBb.in(1), kDb.in(1),  //
    kCm.in(2), kCm.in(2), kAb.in(2), kAb.in(2), kCm.in(2), kCm.in(2), kDb.in(2), kDb.in(2),  //
    kEb.in(3), kF.in(3),  kGm.in(3), kGm.in(3), kEb.in(3), kF.in(3),  kDb.in(3), kDb.in(3),  //
    kEb.in(3), kF.in(3),  kGm.in(3), kGm.in(3), kEb.in(3), kF.in(3),  kD.in(3),  kD.in(3),   //
    kGm.in(4), kGm.in(4), kAb.in(4), kAb.in(4), kGm.in(4), kGm.in(4), kAb.in(4), kDb.in(4),  //
    kGm.in(5), kAb.in(5), kGm.in(5), kFm.in(5), kGm.in(5), kAb.in(5), kBb.in(5), kDb.in(5),  //
    kGm.in(5), kAb.in(5), kGm.in(5), kFm.in(5), kGm.in(5), kAb.in(5), kDb.in(5), kDb.in(5),
};

// Phrases A, B and R each last 64 steps, or 4 bars; C, P and Q last 128 steps, or 8 bars.
constexpr Note kPhraseA[] = {
    {4, 1, 79}, {4, 1, 86}, {2, 1, 84}, {2, 1, 82}, {4, 1, 79}, {6, 1, 80}, {2, 1, 79}, {4, 1, 75},
    {4, 1, 84}, {8, 1, 82}, {4, 1, 79}, {4, 1, 74}, {4, 1, 77}, {4, 1, 80}, {4, 1, 84}, {4, 1, 80},
};
constexpr Note kPhraseB[] = {
    {4, 1, 79}, {4, 1, 86}, {2, 1, 87}, {2, 1, 86}, {4, 1, 82}, {8, 1, 84}, {4, 1, 80}, {4, 1, 75},
    {6, 1, 77}, {2, 1, 82}, {4, 1, 86}, {4, 1, 89}, {4, 1, 89}, {4, 1, 85}, {8, 1, 80},
};
constexpr Note kPhraseC[] = {
    {8, 1, 84}, {8, 1, 87}, {12, 1, 86}, {4, 1, 84}, {12, 1, 80}, {4, 1, 82},  {16, 1, 84},
    {8, 1, 79}, {8, 1, 84}, {8, 1, 87},  {8, 1, 86}, {16, 1, 85}, {12, 1, 80}, {4, 0, 0},
};
constexpr Note kPhraseP[] = {
    {4, 1, 63},  {4, 1, 67}, {8, 1, 70}, {4, 1, 72}, {4, 1, 69}, {4, 1, 65},  {4, 1, 69},
    {16, 1, 70}, {4, 1, 67}, {4, 1, 68}, {4, 1, 70}, {4, 1, 74}, {8, 1, 75},  {4, 1, 74},
    {4, 1, 72},  {8, 1, 72}, {8, 1, 77}, {8, 1, 77}, {8, 1, 75}, {16, 1, 73},
};
// The same as kPhraseP up to its last bars, where it turns to the notes of a D chord, 74, 69 and
// 66, because section 3 ends on D the second time and on D flat the first.
constexpr Note kPhraseQ[] = {
    {4, 1, 63},  {4, 1, 67}, {8, 1, 70}, {4, 1, 72}, {4, 1, 69}, {4, 1, 65}, {4, 1, 69},
    {16, 1, 70}, {4, 1, 67}, {4, 1, 68}, {4, 1, 70}, {4, 1, 74}, {8, 1, 75}, {4, 1, 74},
    {4, 1, 72},  {8, 1, 72}, {8, 1, 77}, {8, 1, 74}, {8, 1, 72}, {8, 1, 69}, {8, 1, 66},
};
constexpr Note kPhraseR[] = {{8, 1, 98},  {8, 1, 94},  {8, 1, 96}, {8, 1, 92},
                             {16, 1, 89}, {12, 1, 92}, {4, 0, 0}};

void battle_kick(Mix& main, float start, float g) {
    main.tone(start, 0.0f, 135.0f, 36.0f, Wave::triangle(), {0.001f, 0.17f, 0.0f, 0.01f}, g);
    main.noise(start, 0.0f, 6500.0f, 0.5f, {0.001f, 0.012f, 0.0f, 0.01f}, 0.22f * g, false);
}

// The tone's gain g and the noise's gain ng are separate; callers keep ng at 0.3 of g.
void boom(Mix& main, float start, float decay, float g, float ng) {
    fm_voice(main, start, 98.0f, 137.2f, 4.0f, {0.004f, decay, 0.0f, 0.05f}, 0.004f + decay, g);
    main.noise(start, 0.0f, 4000.0f, 0.4f, {0.001f, 0.05f, 0.0f, 0.01f}, ng, false);
}

void noise_hat(Mix& main, float start, float clock, float decay, float g) {
    main.noise(start, 0.0f, clock, 1.0f, {0.001f, decay, 0.0f, 0.005f}, g, true);
}

void crash(Mix& main, float start) {
    main.noise(start, 0.0f, 22000.0f, 0.8f, {0.001f, 1.2f, 0.0f, 0.01f}, 0.16f, false);
}

// The drums shared by sections 1, 3 and 5. Section 3 gets a busier version, with hats on every
// step and booms every second bar.
void common_kit(Mix& main, std::size_t b, const Chord& c, bool changed) {
    const float x = static_cast<float>(b) * kBattleBar;
    const auto at = [x](int k) { return x + static_cast<float>(k) * kBattleStep; };
    const bool third = c.section == 3;
    for (int k : {0, third ? 6 : 3, 8, third ? 10 : 11}) battle_kick(main, at(k), 0.85f);
    for (int k : {4, 12}) clang(main, at(k), 0.4f);
    for (int k = 0; k < 16; k += third ? 1 : 2)
        noise_hat(main, at(k), 26000.0f, 0.025f, k % 4 == 2 ? 0.07f : 0.04f);
    // The test uses the bar number in the whole piece. Sections 1, 3 and 5 start at bars 4, 28 and
    // 52, all multiples of four, so each opens with a boom.
    if (third ? b % 2 == 0 : b % 4 == 0) boom(main, x, 1.0f, 0.24f, 0.072f);
    if (changed) crash(main, x);
    // Every fourth bar ends in a rising run of clangs, the first of which falls on top of the
    // regular one at step 12.
    if (b % 4 == 3) {
        constexpr float gains[4] = {0.2f, 0.27f, 0.34f, 0.41f};
        for (int k = 12; k < 16; ++k) clang(main, at(k), gains[k - 12]);
    }
}

}  // namespace

namespace stems {

// ---- title ----

std::optional<float> void_title_pad(std::size_t c) {
    // Gives the length of the pad that starts at chord c, or nothing when c is past the table or
    // an earlier pad still covers it.
    if (c >= std::size(kTitleChords)) return std::nullopt;
    const std::size_t p = c % 8;
    // The test of p comes first, so chord 0 never looks at the entry before it. It also makes each
    // part of eight start a new pad, even on an unchanged chord.
    if (p > 0 && kTitleChords[c - 1].sounds_like(kTitleChords[c])) return std::nullopt;
    std::size_t b = 1;
    while (p + b < 8 && kTitleChords[c + b].sounds_like(kTitleChords[c])) ++b;
    // Takes off the pad's 1.2 s release so the fade ends as the next chord starts. Two equal
    // chords give 7.5 - 1.2 = 6.3 s; a single one gives 2.55 s.
    return static_cast<float>(b) * kTitleChord - 1.2f;
}

bool void_title_bell(std::size_t c, std::uint32_t q) {
    // The third part rings every slot; elsewhere the hash drops about three slots in ten.
    if (c / 8 == 2) return true;
    // q is below 16, so it fills the low four bits and c the bits above them, giving every slot
    // its own seed. Chord 3 with q 8 gives 56. The product wraps at 32 bits.
    const std::uint32_t seed = (q | (static_cast<std::uint32_t>(c) << 4)) * 0x9E3779B9u + 0x9FB0D5DCu;
    return unit_hash(seed) >= 0.3f;
}

VoidEnding void_title_ending(std::size_t c) {
    const std::size_t p = c % 8;
    // The last chord of a part gets a drum fill, except in the final part, so chord 31 passes into
    // the loop without one.
    if (p == 7 && c / 8 < 3) return VoidEnding::Fill;
    // Places 2 and 6 of each part end in a reversed swell.
    if (p % 4 == 2) return VoidEnding::Swell;
    return VoidEnding::None;
}

// Builds a decaying noise and tone, reverses them, and lays them so that the swell peaks at end,
// where a low tone lands. main must begin at time 0, because the samples are addressed by their
// position in the whole piece.
void void_reverse_swell(Mix& main, float end) {
    if (main.silent()) return;
    Mix work(1.6f);
    work.noise(0.0f, 0.0f, 2600.0f, 0.12f, {0.001f, 1.6f, 0.0f, 0.01f}, 1.0f, false);
    work.tone(0.0f, 0.0f, 240.0f, 60.0f, Wave::triangle(), {0.001f, 1.6f, 0.0f, 0.01f}, 0.25f);
    std::reverse(work.samples.begin(), work.samples.end());
    // end must be at least 1.6 s. The earliest call is for chord 2, at 7.5 + 2.8125 s, so this
    // holds.
    const std::size_t first = sample_index(end - 1.6f);
    for (std::size_t k = 0; k < work.samples.size() && first + k < main.samples.size(); ++k) {
        main.samples[first + k] += 0.12f * work.samples[k];
    }
    main.tone(end, 0.0f, 82.0f, 41.0f, Wave::triangle(), {0.001f, 0.9f, 0.0f, 0.01f}, 0.108f);
}

Twinkle void_twinkle(std::uint32_t j) {
    constexpr std::int32_t kScale[7] = {0, 1, 3, 5, 7, 8, 10};
    const std::uint32_t x = 0xE705D0F4u + j * 0x9E3779B9u;
    // Each twinkle falls in the first nine tenths of its own slot of 120/110 s, so they stay in
    // order and the last one, j = 109, starts before 120 s.
    const float start = (unit_hash(x - 0x1500875Cu) * 0.9f + static_cast<float>(j)) * 120.0f / 110.0f;
    // Gives 0 to 6, which relies on unit_hash staying below 1; the value 1 itself would read past
    // kScale.
    const auto entry = static_cast<std::size_t>(unit_hash(x + 0x4754FB18u) * 7.0f);
    // Semitones above 440 Hz: 15 and 27 are the two octaves of C that the scale is built on. Base
    // 15 with entry 0 gives about 1046.5 Hz.
    const std::int32_t base = unit_hash(x - 0x5C558274u) < 0.5f ? 15 : 27;
    const float hz = 440.0f * engine::maths::pow(2.0f, static_cast<float>(base + kScale[entry]) / 12.0f);
    return {start, hz, (unit_hash(x) * 0.5f + 0.5f) * 0.035f};
}

Stems void_title(const Asked& asked) {
    // The loop is 120 s; the other 5 s hold what rings past it, such as the 4 s release of the
    // noise beds.
    Stems out = sized(asked, 125.0f);

    constexpr Envelope bed = {4.0f, 0.0f, 1.0f, 4.0f};
    constexpr Envelope drone = {1.5f, 0.5f, 0.85f, 1.4f};
    // Three layers are made in turn in the same work buffer, each shaped as a whole before it is
    // added to main.
    in_windows(out.main, [&](Mix& work) {
        work.noise(0.0f, 120.0f, 2200.0f, 0.03f, bed, 1.0f, false);
        swell(work, 12.566371f, 31.415928f, 0.17f);
        add_stem(out.main, work);
        // The buffer must be emptied here, or the next swell would scale the first bed again and
        // add it twice.
        std::fill(work.samples.begin(), work.samples.end(), 0.0f);
        work.noise(0.0f, 120.0f, 7000.0f, 0.07f, bed, 1.0f, false);
        swell(work, 18.849556f, 50.265484f, 0.0374f);
        add_stem(out.main, work);
        std::fill(work.samples.begin(), work.samples.end(), 0.0f);
        // Each drone lasts 29 s with a 1.4 s release, so it fades out 0.4 s into the next one's
        // attack.
        for (int m = 0; m < 4; ++m) {
            const float start = static_cast<float>(m) * 30.0f;
            work.note(start, 29.0f, 36, Wave::triangle(), drone, 0.3f);
            work.note(start, 29.0f, 43, Wave::triangle(), drone, 0.12f);
            work.note(start, 29.0f, 48, Wave::pulse(0.5f), drone, 0.012f);
        }
        for (std::size_t i = 0; i < work.samples.size(); ++i) {
            const float t = static_cast<float>(work.from + i) / 32000.0f;
            // 64 whole cycles in 120 s, one every 8 steps, so the pulse follows the beat and meets
            // itself at the loop. Cubing narrows the peaks; the gain moves between 0.55 and 1.
            const float c = engine::maths::cos(t * 402.12387f / 120.0f) * 0.5f + 0.5f;
            work.samples[i] *= 0.45f * (c * c * c) + 0.55f;
        }
        add_stem(out.main, work);
    });
    for (std::uint32_t j = 0; j < 110; ++j) {
        const Twinkle tw = void_twinkle(j);
        out.melody.tone(tw.start, 0.04f, tw.hz, 1.5f * tw.hz, Wave::pulse(0.125f), {0.03f, 0.12f, 0.0f, 0.05f},
                        tw.gain);
    }

    for (std::size_t c = 0; c < std::size(kTitleChords); ++c) {
        const std::size_t u = c / 8;
        const std::size_t p = c % 8;
        const float tc = static_cast<float>(c) * kTitleChord;
        const Chord& chord = kTitleChords[c];
        const std::int32_t r = chord.root;
        const std::int32_t third = 4 - chord.minor;

        if (const auto y = void_title_pad(c)) {
            detuned_pad(out.main, tc, *y, chord, {1.4f, 0.8f, 0.7f, 1.2f}, 0.045f);
            const float fc = midi_hz(r + 31);
            // The hold is at least 2.6 s, the attack of 1.8 plus the decay of 0.8, because a
            // one-chord pad of 2.55 s would let go just before the decay ends.
            fm_voice(out.main, tc, fc, 2.0f * fc, 0.9f, {1.8f, 0.8f, 0.6f, 1.2f}, std::fmax(*y, 2.6f),
                     0.03f);
        }
        const std::uint32_t s = kBellSteps[u];
        std::uint32_t n = 0;
        // n goes up for skipped slots too, so a dropped bell leaves a hole and does not shift the
        // pattern after it.
        for (std::uint32_t q = 0; q < 16; q += s, ++n) {
            if (!void_title_bell(c, q)) continue;
            const std::int32_t pattern[6] = {12, 7, third + 12, 24, 19, third};
            // Adding c starts the pattern one entry later on each chord: the first slot of chord 0
            // takes 12, that of chord 1 takes 7.
            const std::int32_t entry = pattern[(n + c) % 6];
            const float at = tc + static_cast<float>(q) * kTitleStep;
            const float fc = midi_hz(r + 12 + entry);
            fm_voice(out.melody, at, fc, 3.5f * fc, 2.2f, {0.002f, 1.4f, 0.0f, 0.02f}, 1.4f + 0.002f,
                     0.05f);
        }
        if (u == 1 || u == 2)
            out.main.note(tc, 3.45f, r - 12, Wave::triangle(), {0.3f, 0.5f, 0.7f, 0.4f}, 0.2f);
        if (u == 1) {
            deep_kick(out.main, tc, 0.5f);
            deep_kick(out.main, tc + 0.703125f, 0.32f);
        } else if (u == 2) {
            deep_kick(out.main, tc, 0.55f);
            deep_kick(out.main, tc + 0.703125f, 0.35f);
            deep_kick(out.main, tc + 1.875f, 0.55f);
            deep_kick(out.main, tc + 2.578125f, 0.35f);
            void_hat(out.main, tc + 0.9375f);
            void_hat(out.main, tc + 2.8125f);
        } else if (p % 2 == 0) {
            deep_kick(out.main, tc, 0.38f);
        }
        switch (void_title_ending(c)) {
            case VoidEnding::Fill:
                deep_kick(out.main, tc + 1.875f, 0.2f);
                deep_kick(out.main, tc + 2.34375f, 0.3f);
                deep_kick(out.main, tc + 2.8125f, 0.4f);
                deep_kick(out.main, tc + 3.28125f, 0.5f);
                break;
            case VoidEnding::Swell:
                void_reverse_swell(out.main, tc + 2.8125f);
                break;
            case VoidEnding::None:
                break;
        }
    }

    constexpr Envelope lead = {0.05f, 0.3f, 0.7f, 0.3f};
    play_phrase(out.melody, 30.0f, kTitleStep, kL1, Wave::pulse(0.25f), lead, 0.21f);
    play_phrase(out.melody, 60.0f, kTitleStep, kV1, Wave::pulse(0.5f), lead, 0.08f);
    bells(out.melody, 60.0f, kTitleStep, transposed(kV1, 24), 0.06f);
    // The tune of the third part sounds in three octaves, with this middle one loudest. The
    // returned end time, 90 s, places the long closing note and the last bells.
    const float t =
        play_phrase(out.melody, 60.0f, kTitleStep, transposed(kV1, 12), Wave::pulse(0.25f), lead, 0.23f);
    out.melody.tone(t, 6.75f, 783.99084f, 783.99084f, Wave::pulse(0.25f), lead, 0.15f, true);
    bells(out.melody, t, kTitleStep, kV2, 0.07f);
    return out;
}

// ---- battle ----

std::array<std::int32_t, 16> void_battle_bass(const Chord& c) {
    // Offsets in semitones for the sixteen steps, later moved to an octave below the chord's root.
    // G minor on 55 thus starts on 43 and ends 49, 44 where other chords end on their fifth and
    // octave.
    std::array<std::int32_t, 16> line = {0, 0, 12, 0, 0, 12, 0, 0, 0, 0, 12, 0, 0, 12, 7, 12};
    if (c.root == 55 && c.minor == 1) {  // G minor leans on the tritone and the semitone
        line[14] = 6;
        line[15] = 1;
    }
    for (auto& m : line) m += c.root - 12;
    return line;
}

// Writes everything but the melody for bar b. It depends only on b and the chord table, and a bar
// past the table adds nothing.
void void_battle_bar(Mix& main, std::size_t b) {
    constexpr std::size_t n = std::size(kBattleChords);
    if (b >= n) return;
    const Chord& c = kBattleChords[b];
    const std::int32_t r = c.root;
    const std::int32_t third = 4 - c.minor;
    const std::uint8_t s = c.section;
    // True in the closing bar of a section, where the fills go. Testing for the end of the table
    // first keeps b + 1 within it.
    const bool last = b + 1 == n || kBattleChords[b + 1].section != s;
    // Bar 0 has no bar before it, so it is compared with 6, a number no section uses.
    const bool changed = (b == 0 ? 6 : kBattleChords[b - 1].section) != s;
    const float x = static_cast<float>(b) * kBattleBar;
    const auto at = [x](int k) { return x + static_cast<float>(k) * kBattleStep; };

    switch (s) {
        case 0:
        case 1:
        case 5: {
            const auto line = void_battle_bass(c);
            for (int k = 0; k < 16; ++k) main.note(at(k), 0.0f, line[k], Wave::triangle(), kE18, 0.5f);
            // The first two bars of the intro go without the arpeggio.
            if (s != 0 || b >= 2) {
                const std::int32_t pattern[8] = {0, 7, 12, third + 12, 7, 12, 19, third + 12};
                for (int k = 0; k < 16; ++k) {
                    const float f = midi_hz(r + 12 + pattern[k % 8]);
                    for (float detune : {0.99601597f, 1.004f}) {
                        const float g = f * detune;
                        main.tone(at(k), 0.0f, g, g, Wave::pulse(0.125f), kE18, 0.035f);
                    }
                }
            }
            // Sections 1 and 5 finish here with the shared kit; what follows in this case is the
            // intro alone.
            if (s != 0) {
                common_kit(main, b, c, changed);
                break;
            }
            boom(main, x, 1.6f, 0.32f, 0.096f);
            // The intro builds up bar by bar: booms from bar 0, kicks from bar 1, hats and
            // arpeggio from bar 2, and a rising run of clangs in bar 3.
            if (b >= 1) {
                for (int k : {0, 3, 8, 11}) battle_kick(main, at(k), 0.8f);
            }
            if (b >= 2) {
                for (int k : {2, 6, 10, 14}) noise_hat(main, at(k), 26000.0f, 0.025f, 0.07f);
            }
            if (last) {
                for (int k = 8; k < 16; ++k) clang(main, at(k), 0.12f + 0.03f * static_cast<float>(k - 8));
            }
            break;
        }
        case 2:
            for (int k = 0; k < 16; ++k) {
                // Leaving out the second step of each beat gives a gallop, and the kicks below use
                // the same test so that they lock to the bass.
                if (k % 4 != 1)
                    main.note(at(k), 0.07608695f, k % 8 == 6 ? r : r - 12, Wave::triangle(), kE18, 0.5f);
            }
            // Stabs spaced 3, 3 and 2 steps, twice in the bar, pulling against the even beat.
            for (int k : {0, 3, 6, 8, 11, 14}) {
                for (std::int32_t m : {r + 12, r + 12 + third, r + 19}) {
                    main.note(at(k), 0.13043478f, m, Wave::pulse(0.5f), {0.002f, 0.1f, 0.2f, 0.03f}, 0.04f);
                }
            }
            for (int k = 0; k < 16; ++k) {
                if (k % 4 != 1) battle_kick(main, at(k), k % 4 == 0 ? 0.85f : 0.55f);
            }
            for (int k : {4, 12}) clang(main, at(k), 0.42f);
            for (int k = 1; k < 16; k += 2) noise_hat(main, at(k), 24000.0f, 0.02f, 0.05f);
            if (b % 2 == 0) boom(main, x, 0.8f, 0.2f, 0.06f);
            if (last) {
                constexpr float gains[4] = {0.25f, 0.31f, 0.37f, 0.43f};
                for (int k = 12; k < 16; ++k) clang(main, at(k), gains[k - 12]);
            }
            break;
        case 3: {
            for (int k = 0; k < 8; ++k) {
                main.note(at(2 * k), 0.17391305f, k % 2 == 0 ? r - 12 : r, Wave::triangle(), kE18, 0.55f);
            }
            // The arpeggio climbs to the upper third and back in eight steps; each ring lasts over
            // three steps, so the notes blur together.
            const std::int32_t pattern[8] = {0, third, 7, 12, third + 12, 12, 7, third};
            for (int k = 0; k < 16; ++k) {
                const float fc = midi_hz(r + 24 + pattern[k % 8]);
                fm_voice(main, at(k), fc, 3.5f * fc, 2.2f, {0.002f, 0.35f, 0.0f, 0.02f},
                         0.35f + 0.002f, 0.07f);
            }
            common_kit(main, b, c, changed);
            break;
        }
        // Only section 4 reaches this case: a half-time break with held bass, a pad and a single
        // clang in mid-bar.
        default: {
            constexpr Envelope held = {0.01f, 0.1f, 0.8f, 0.05f};
            main.note(x, kShortNote, r - 12, Wave::triangle(), held, 0.5f);
            main.note(at(8), kShortNote, r - 5, Wave::triangle(), held, 0.5f);
            main.note(x, 1.5652173f, r - 24, Wave::triangle(), {0.02f, 0.3f, 0.6f, 0.1f}, 0.3f);
            // The length plus the 0.2 s release comes to one bar, so the pad is gone as the next
            // chord begins.
            detuned_pad(main, x, 1.5391303f, c, {0.3f, 0.4f, 0.6f, 0.2f}, 0.04f);
            battle_kick(main, x, 0.9f);
            battle_kick(main, at(3), 0.6f);
            clang(main, at(8), 0.5f);
            if (b % 2 == 0) boom(main, x, 1.6f, 0.36f, 0.108f);
            for (int k : {2, 6, 10, 14}) noise_hat(main, at(k), 26000.0f, 0.03f, 0.06f);
            if (last) {
                for (int k = 8; k < 16; ++k) clang(main, at(k), 0.14f + 0.04f * static_cast<float>(k - 8));
            }
            break;
        }
    }
}

Stems void_battle(const Asked& asked) {
    const float loop = static_cast<float>(std::size(kBattleChords)) * kBattleBar;
    // Three seconds past the loop leave room for the last bars to ring out.
    Stems out = sized(asked, loop + 3.0f);
    for (std::size_t b = 0; b < std::size(kBattleChords); ++b) void_battle_bar(out.main, b);

    constexpr Envelope lead = {0.005f, 0.08f, 0.75f, 0.05f};
    const Wave pulse = Wave::pulse(0.25f);
    auto& melody = out.melody;
    const auto solo = [&](float t, Phrase phrase, float gain) {
        return play_phrase(melody, t, kBattleStep, phrase, pulse, lead, gain);
    };
    // Plays a phrase quietly at its written pitch and louder an octave up, and returns when it
    // ends so that calls can be chained.
    const auto doubled = [&](float t, Phrase phrase) {
        const float end = play_phrase(melody, t, kBattleStep, phrase, Wave::pulse(0.5f), lead, 0.1f);
        play_phrase(melody, t, kBattleStep, transposed(phrase, 12), pulse, lead, 0.27f);
        return end;
    };
    const auto coda = [&](float start, float duration, float f, float gain) {
        melody.tone(start, duration, f, f, pulse, lead, gain, true);
    };

    // The lead enters after the four bars of section 0. From here each phrase starts where the one
    // before it ended: A, B, A, B fill section 1, C section 2, P and Q section 3.
    float t = 6.9565215f;
    for (Phrase p : std::initializer_list<Phrase>{kPhraseA, kPhraseB, kPhraseA, kPhraseB})
        t = solo(t, p, 0.26f);
    t = solo(t, kPhraseC, 0.27f);
    t = doubled(t, kPhraseP);
    t = doubled(t, kPhraseQ);

    // The lead rests for the first four bars of section 4 and comes back for the last four.
    const float t1 = t + 6.9565215f;
    coda(t1, 1.5652173f, 783.99084f, 0.24f);
    const float t2 = t1 + 1.7391304f;
    coda(t2, kShortNote, 932.3276f, 0.24f);
    coda(t2 + kEighth, kShortNote, 1174.659f, 0.24f);
    const float t3 = t2 + 2.0f * kEighth;
    coda(t3, kShortNote, 1244.5079f, 0.24f);
    coda(t3 + kEighth, kShortNote, 1046.5022f, 0.24f);
    const float t4 = t3 + 2.0f * kEighth;
    coda(t4, kShortNote, 1108.7306f, 0.24f);
    coda(t4 + kEighth, kShortNote, 830.6094f, 0.24f);

    t = t4 + 2.0f * kEighth;
    t = solo(t, kPhraseA, 0.26f);
    t = solo(t, kPhraseB, 0.26f);
    const float t6 = solo(t, kPhraseA, 0.26f);
    // t was left at the start of this last phrase A, with its end kept in t6, so the bells double
    // the lead an octave higher from the same moment.
    bells(melody, t, kBattleStep, transposed(kPhraseA, 12), 0.08f);

    bells(melody, t6, kBattleStep, kPhraseR, 0.08f);
    coda(t6, kShortNote, 1174.659f, 0.26f);
    coda(t6 + kEighth, kShortNote, 932.3276f, 0.26f);
    const float t7 = t6 + 2.0f * kEighth;
    coda(t7, kShortNote, 1046.5022f, 0.26f);
    coda(t7 + kEighth, kShortNote, 830.6094f, 0.26f);
    const float t8 = t7 + 2.0f * kEighth;
    coda(t8, 1.5652173f, 698.4565f, 0.26f);
    // The last note stops well before the end of bar 67, leaving a short breath before the loop.
    coda(t8 + 1.7391304f, 1.173913f, 830.6094f, 0.26f);
    return out;
}

}  // namespace stems

namespace void_stage {

Pcm void_title_theme() {
    return stems::finish(stems::void_title, {kTitleStep, 0.4f, sample_index(32.0f * kTitleChord), 0.8f});
}

Pcm void_battle_theme() {
    // 68 must equal the number of entries in kBattleChords, or the loop length would no longer
    // match the bars that were written.
    return stems::finish(stems::void_battle, {kBattleStep, 0.28f, sample_index(68.0f * kBattleBar), 0.85f});
}

}  // namespace void_stage

}  // namespace zorv_sound
