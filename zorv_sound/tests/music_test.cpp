/*
 * Checks the music from its small parts up to finished themes. The early tests pin ids, hashes and
 * pitches, then compare phrase playback with voices placed by hand in a Mix. The middle ones build
 * single stems and look for silence, level or pitch at places worked out from bar and chord
 * lengths. The last ones render whole themes and let expect_theme fix length, peak and digest.
 * Times become positions at 32000 samples a second, and many comparisons are exact, so reordering
 * float operations can fail them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "music_check.hpp"
#include "zorv_sound/lib.hpp"
#include "zorv_sound/music_stems.hpp"

namespace zorv_sound {
namespace {

TEST(MusicIds, DiscriminantsFollowTheMaps) {
    struct Case {
        Music music;
        std::size_t discriminant;
        std::string_view id;
    };
    constexpr Case kCases[] = {
        {Music::EvergreenTitle, 0, "evergreen_title"}, {Music::EvergreenBattle, 1, "evergreen_battle"},
        {Music::VolcanicTitle, 2, "volcanic_title"},   {Music::VolcanicBattle, 3, "volcanic_battle"},
        {Music::TundraTitle, 4, "tundra_title"},       {Music::TundraBattle, 5, "tundra_battle"},
        {Music::VoidTitle, 6, "void_title"},           {Music::VoidBattle, 7, "void_battle"},
        {Music::MatchFinished, 8, "match_finished"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(static_cast<std::size_t>(c.music), c.discriminant) << c.id;
        EXPECT_EQ(id(c.music), c.id);
    }
}

// hash_unit spreads its argument with a multiplication that wraps at 32 bits and passes the
// product to unit_hash, so the two agree at 0 and part at 1: 0.868 against 0.4757.
TEST(UnitHash, FixedValuesAndTheEffectsHashOnTop) {
    struct Case {
        std::uint32_t seed;
        float value;
    };
    constexpr Case kCases[] = {{0, 0.026f}, {1, 0.4757f}, {0xcdab8c44u, 0.3413f}};
    for (const auto& c : kCases) EXPECT_EQ(unit_hash(c.seed), c.value) << c.seed;
    EXPECT_EQ(hash_unit(1), 0.868f);
    for (std::uint32_t n : {0u, 7u, 123456u, 0xFFFFFFFFu})
        EXPECT_EQ(hash_unit(n), unit_hash(n * 0x9E3779B9u)) << n;
}

TEST(MidiHz, EqualTemperedValuesInSinglePrecision) {
    struct Case {
        std::int32_t midi;
        float hz;
    };
    constexpr Case kCases[] = {
        {69, 440.0f},     {74, 587.3295f}, {76, 659.2551f},  {77, 698.4565f},
        {79, 783.99084f}, {81, 880.0f},    {82, 932.3276f},  {84, 1046.5022f},
        {85, 1108.7306f}, {86, 1174.659f}, {87, 1244.5079f}, {80, 830.6094f},
    };
    for (const auto& c : kCases) EXPECT_EQ(midi_hz(c.midi), c.hz) << c.midi;
}

constexpr Envelope kLead = {0.03f, 0.2f, 0.7f, 0.2f};

// From 0.1 s, three rest steps of 0.1 s lead to 0.4 s, the two-step note to 0.6 s and the last
// rest to 0.7 s, the time returned.
TEST(PhrasePlayer, RestsOnlyAdvanceTheTime) {
    constexpr Note kPhrase[] = {{3, 0, 0}, {2, 1, 69}, {1, 0, 0}};
    Mix played(1.0f);
    const float end = play_phrase(played, 0.1f, 0.1f, kPhrase, Wave::pulse(0.25f), kLead, 0.5f);
    EXPECT_FLOAT_EQ(end, 0.7f);
    Mix alone(1.0f);
    const float start = 0.1f + 0.3f;  // the rest accumulated in single precision
    alone.tone(start, 0.9f * 0.2f, 440.0f, 440.0f, Wave::pulse(0.25f), kLead, 0.5f, false);
    EXPECT_EQ(played.samples, alone.samples);
    EXPECT_EQ(loudest(played.samples, 0, sample_index(start)), 0.0f);
}

TEST(PhrasePlayer, ShortNotesSoundForAttackAndDecay) {
    // 0.9 × 0.1 s is shorter than A + D = 0.23 s: the note-on lasts 0.23 s, then 0.2 s release.
    constexpr Note kPhrase[] = {{1, 1, 69}};
    Mix mix(1.0f);
    play_phrase(mix, 0.0f, 0.1f, kPhrase, Wave::pulse(0.25f), kLead, 1.0f);
    EXPECT_EQ(sounding_end(mix.samples), voice_samples(0.09f, kLead));
    EXPECT_EQ(voice_samples(0.09f, kLead), sample_index(0.23f + 0.2f));
}

// The limit applies to the note's full length, not to its shortened note-on: at 0.31 s the note-on
// is 0.279 s, still under 0.3 s, and yet the pitch wavers. A length of exactly 0.3 s stays plain.
TEST(PhrasePlayer, VibratoOnlyPastThreeTenthsOfASecond) {
    const auto played = [](float length) {
        const Note phrase[] = {{1, 1, 81}};
        Mix mix(1.0f);
        play_phrase(mix, 0.0f, length, phrase, Wave::pulse(0.25f), kLead, 1.0f);
        return mix.samples;
    };
    const auto plain = [](float length) {
        Mix mix(1.0f);
        mix.tone(0.0f, 0.9f * length, 880.0f, 880.0f, Wave::pulse(0.25f), kLead, 1.0f, false);
        return mix.samples;
    };
    EXPECT_EQ(played(0.3f), plain(0.3f));
    const auto wavering = played(0.31f);
    const auto steady = plain(0.31f);
    const std::size_t onset = sample_index(0.12f);
    // The extra 1 takes in sample 3840, which lies at 0.12 s itself and is still steady; wavering
    // may start with the sample after it.
    EXPECT_TRUE(std::equal(wavering.begin(), wavering.begin() + onset + 1, steady.begin()));
    EXPECT_NE(wavering, steady);
}

TEST(Transposed, MovesNotesAndKeepsRests) {
    constexpr Note kPhrase[] = {{4, 1, 74}, {4, 0, 0}, {8, 1, 81}};
    const std::vector<Note> expected = {{4, 1, 62}, {4, 0, 0}, {8, 1, 69}};
    EXPECT_EQ(transposed(kPhrase, -12), expected);
}

TEST(LoopFold, TailLandsOnTheStart) {
    // Two notes, the second releasing well past the loop's end.
    constexpr std::size_t kLoop = 16000;
    // The buffer holds 24000 samples for a loop of 16000, leaving a tail of 8000 to fold. The
    // second note has 0.06 s of note-on and 0.3 s of release from 0.4 s, so it would run to 0.76 s
    // and covers that tail.
    Mix stem(0.75f);
    stem.note(0.05f, 0.1f, 69, Wave::triangle(), {0.01f, 0.05f, 0.6f, 0.05f}, 0.5f);
    stem.note(0.4f, 0.05f, 76, Wave::triangle(), {0.01f, 0.05f, 0.6f, 0.3f}, 0.5f);
    ASSERT_NE(stem.samples[kLoop + 100], 0.0f);
    const std::vector<float> before = stem.samples;
    fold_loop(stem, kLoop);
    ASSERT_EQ(stem.samples.size(), kLoop);
    const std::size_t tail = before.size() - kLoop;
    for (std::size_t k = 0; k < tail; ++k) ASSERT_EQ(stem.samples[k], before[k] + before[kLoop + k]) << k;
    for (std::size_t k = tail; k < kLoop; ++k) ASSERT_EQ(stem.samples[k], before[k]) << k;
    // The first note starts at 0.05 s, so whatever sounds before it is the carried release.
    EXPECT_GT(loudest(stem.samples, 0, sample_index(0.05f)), 0.01f);
    EXPECT_EQ(loudest(before, 0, sample_index(0.05f)), 0.0f);
}

// The fraction of a sample is dropped: 3 × 0.15625 s is exactly 15000 samples, while 3 × 15/76 s
// comes to 18947.37 and gives 18947.
TEST(EchoDelays, ThreeStepsInWholeSamples) {
    struct Case {
        float step;
        std::size_t samples;
    };
    constexpr Case kCases[] = {{0.15625f, 15000}, {0.11363637f, 10909}, {15.0f / 76.0f, 18947}};
    for (const auto& c : kCases) EXPECT_EQ(sample_index(3.0f * c.step), c.samples) << c.step;
}

TEST(EvergreenTitle, PadsRingAcrossTwoChordsAndChimesFallEveryFifthChord) {
    const auto s = stems::evergreen_title();
    ASSERT_EQ(s.main.samples.size(), 3936000u);
    const auto& main = s.main.samples;
    // Before an odd chord the pad of the even chord is still holding; before an even chord
    // it has released. Chords 24, 32 and 40 follow a drum fill that rings across.
    for (std::size_t c = 1; c < 48; ++c) {
        if (c == 24 || c == 32 || c == 40) continue;
        const std::size_t boundary = c * 80000;
        // The window is the last 20 ms before the chord change. At c = 1 it finds the pad of chord
        // 0 still held, at c = 2 the same pad already released, hence the two opposite limits.
        const float level = loudest(main, boundary - 640, boundary);
        if (c % 2 == 1) {
            EXPECT_GT(level, 0.03f) << "chord " << c;
        } else {
            EXPECT_LT(level, 0.005f) << "chord " << c;
        }
    }
    // The chime (MIDI root + 43) three quarters into its chord.
    constexpr std::int32_t kRoots[8] = {50, 50, 46, 46, 53, 53, 48, 48};
    double quietest_chime = 1e30, loudest_other = 0.0;
    for (std::size_t c = 0; c < 48; ++c) {
        if (c / 8 == 3 || c / 8 == 5) continue;  // other chords there
        // Three quarters of a 2.5 s chord is 1.875 s, so chord 1 is measured from 4.375 s for 0.1
        // s. The range must lie within the stem, because energy_at does not check its upper end.
        const std::size_t from = sample_index(static_cast<float>(c) * 2.5f + 1.875f);
        const double e = energy_at(main, from, from + 3200, midi_hz(kRoots[c % 8] + 43));
        // Of the chords measured, 1, 6, 11, 16, 21 and 36 carry a chime; keeping the weakest of
        // them and the strongest of the others makes the final comparison a worst case.
        if (c % 5 == 1) {
            quietest_chime = std::min(quietest_chime, e);
        } else {
            loudest_other = std::max(loudest_other, e);
        }
    }
    EXPECT_GT(quietest_chime, 20.0 * loudest_other);
}

TEST(Stems, OneAskedStemAloneTakesABufferTheOthersNone) {
    const stems::Stems melody = stems::evergreen_title({stems::Stem::Melody});
    EXPECT_TRUE(melody.main.silent());
    EXPECT_TRUE(melody.bed.silent());
    EXPECT_EQ(melody.melody.samples.size(), 3936000u);
    EXPECT_GT(loudest(melody.melody.samples, 0, 3936000), 0.0f);
    const stems::Stems bed = stems::evergreen_title({stems::Stem::Bed});
    EXPECT_TRUE(bed.main.silent());
    EXPECT_TRUE(bed.melody.silent());
    EXPECT_GT(loudest(bed.bed.samples, 0, 3936000), 0.0f);
    // A theme without a bed asked for one makes nothing at all.
    const stems::Stems none = stems::match_finished({stems::Stem::Bed});
    EXPECT_TRUE(none.main.silent() && none.melody.silent() && none.bed.silent());
}

// A window of a stem holds exactly the whole stem's samples there, whatever voices cross its
// edges: the noise bed and its swell, the lead's long notes, the bells' FM voices.
TEST(Stems, AWindowHoldsTheWholeStemsSamples) {
    struct Case {
        const char* name;
        stems::Recipe recipe;
        stems::Stem stem;
        std::size_t from, to;
    };
    const Case kCases[] = {
        {"evergreen title bed", stems::evergreen_title, stems::Stem::Bed, 1'000'001, 1'524'289},
        {"evergreen title melody", stems::evergreen_title, stems::Stem::Melody, 1'280'000, 2'000'000},
        {"void title melody", stems::void_title, stems::Stem::Melody, 1'920'003, 2'444'291},
        {"void battle melody, the last", stems::void_battle, stems::Stem::Melody, 3'600'000, 3'880'347},
        {"match finished melody, past its end", stems::match_finished, stems::Stem::Melody, 500'000, 900'000},
    };
    for (const auto& c : kCases) {
        const stems::Stems whole = c.recipe({c.stem});
        const stems::Stems part = c.recipe({c.stem, c.from, c.to});
        const auto& all = c.stem == stems::Stem::Bed ? whole.bed : whole.melody;
        const auto& window = c.stem == stems::Stem::Bed ? part.bed : part.melody;
        const std::size_t to = std::min(c.to, all.samples.size());
        // Has to stop the test on a mismatch: the comparison below walks the window's length
        // through the whole stem and would read past its end if the window were too long.
        ASSERT_EQ(window.samples.size(), to - c.from) << c.name;
        EXPECT_EQ(window.from, c.from) << c.name;
        EXPECT_TRUE(std::equal(window.samples.begin(), window.samples.end(), all.samples.begin() + c.from)) << c.name;
        // Two silent ranges would also compare equal, so the window must contain sound.
        EXPECT_GT(loudest(window.samples, 0, window.samples.size()), 0.0f) << c.name;
    }
}

TEST(EvergreenBattle, LeadRestsInTheIntroAndTheBreakdown) {
    const auto s = stems::evergreen_battle();
    ASSERT_EQ(s.melody.samples.size(), 3787636u);
    const auto& melody = s.melody.samples;
    // A bar lasts 1.8181819 s, so the lead enters after four bars and the breakdown covers bars 44
    // to 51.
    const std::size_t entry = sample_index(7.2727275f);
    EXPECT_EQ(loudest(melody, 0, entry), 0.0f);
    EXPECT_GT(loudest(melody, entry, entry + 320), 0.0f);
    const std::size_t breakdown = sample_index(44.0f * 1.8181819f);
    const std::size_t back = sample_index(52.0f * 1.8181819f);
    // The lead's time, summed note by note, reaches bar 52 a sample or two early.
    EXPECT_EQ(loudest(melody, breakdown, back - 32), 0.0f);
    EXPECT_GT(loudest(melody, back, back + 320), 0.0f);
}

TEST(Themes, EvergreenTitle) {
    // The rendered loop has 3840000 samples, 120 s, which is 96000 fewer than the stem buffer. A
    // peak of 0.8 scales to 26213.6, so the loudest sample may be 26212 or 26213.
    expect_theme(Music::EvergreenTitle, render(Music::EvergreenTitle), 3840000, 0.8f,
                 15046780330987651749ull);
}

TEST(Themes, EvergreenBattle) {
    expect_theme(Music::EvergreenBattle, render(Music::EvergreenBattle), 3723636, 0.85f,
                 6939845135563068969ull);
}

TEST(Themes, MatchFinishedPlaysOnceAndKeepsItsTail) {
    const Pcm pcm = render(Music::MatchFinished);
    expect_theme(Music::MatchFinished, pcm, 601263, 0.85f, 14726667302698181247ull);
    // A second render has to repeat the first sample for sample, so no state may carry over
    // between calls.
    EXPECT_EQ(render(Music::MatchFinished), pcm);
    // The melody ends at 15.79 s; its release and echo stay in the piece.
    const std::size_t end = sample_index(80.0f * (15.0f / 76.0f));
    int after = 0;
    // The melody ends at sample 505263 and the piece runs 96000 further; skipping 16000, half a
    // second, steps over the start of the release.
    for (std::size_t i = end + 16000; i < pcm.samples.size(); ++i)
        after = std::max(after, std::abs(static_cast<int>(pcm.samples[i])));
    EXPECT_GT(after, 0);
}

}  // namespace
}  // namespace zorv_sound
