/*
 * Pins the timing of four synthesized themes: where the lead enters and rests, how scattered
 * percussion spreads over the piece, and how long a struck note rings. The stem tests turn bars or
 * seconds into sample positions, at 32000 samples a second, and scan ranges of the melody buffer
 * for exact silence or for sound. The closing tests render whole themes and compare them with
 * recorded values, so a recipe change that slips past the timing checks can still show there.
 */
#include <gtest/gtest.h>

#include "music_check.hpp"
#include "zorv_sound/music_stems.hpp"
#include "zorv_sound/volcanic.hpp"

namespace zorv_sound {
namespace {

// A pad lasts for its whole run of equal chords less one second: two chords give 2 * 3.3333333 - 1
// = 5.67 s, a single chord 2.33 s. Later chords of a run must return no pad, or the same harmony
// would be struck again.
TEST(TundraTitle, OnePadOverEachRunOfEqualChords) {
    struct Case {
        std::size_t chord;
        float length;  // 0: no pad starts here
    };
    constexpr float kChord = 3.3333333f;
    constexpr Case kCases[] = {
        {0, 2.0f * kChord - 1.0f},   // F#m F#m of the intro
        {1, 0.0f},                   //
        {4, 2.0f * kChord - 1.0f},   // F#m F#m opening section 1
        {5, 0.0f},                   //
        {20, 1.0f * kChord - 1.0f},  // A B C#m C#m: single chords get one chord's pad
        {21, 1.0f * kChord - 1.0f},  //
        {22, 2.0f * kChord - 1.0f},  //
        {23, 0.0f},                  //
        {35, 0.0f},                  // the last chord repeats the one before
    };
    for (const auto& c : kCases) {
        const auto pad = stems::tundra_title_pad(c.chord);
        if (c.length == 0.0f) {
            EXPECT_FALSE(pad.has_value()) << c.chord;
        } else {
            // ASSERT leaves the test here, because the next line dereferences the optional.
            ASSERT_TRUE(pad.has_value()) << c.chord;
            EXPECT_EQ(*pad, c.length) << c.chord;
        }
    }
}

TEST(TundraBattle, LeadEntersAtBarFourAndRestsForFourBarsOfTheBreakdown) {
    const auto s = stems::tundra_battle();
    ASSERT_EQ(s.melody.samples.size(), 3904000u);
    const auto& melody = s.melody.samples;
    // Bars last 1.6666666 s, so bar 44 falls at 73.33 s and bar 48 at 80 s.
    const auto bar = [](int b) { return sample_index(static_cast<float>(b) * 1.6666666f); };
    const std::size_t entry = sample_index(6.6666665f);
    EXPECT_EQ(loudest(melody, 0, entry), 0.0f);
    EXPECT_GT(loudest(melody, entry, entry + 320), 0.0f);
    EXPECT_EQ(loudest(melody, bar(44), bar(48) - 32), 0.0f);
    EXPECT_GT(loudest(melody, bar(48), bar(48) + 320), 0.0f);  // the breakdown's line, at 80 s
    // 48 * 1.6666666f is a hair under 80 but rounds to 80 in float, so both ways of writing the
    // entry must reach the same sample.
    EXPECT_EQ(bar(48), sample_index(80.0f));
}

TEST(VolcanicTitle, ScatteredHitsStayInTheirSlots) {
    // Each of the 70 slots is 120 / 70 = 1.71 s long and a thump starts in its first 80 %.
    // Neighbours therefore stay at least 0.34 s apart and in order.
    for (std::uint32_t k = 0; k < 70; ++k) {
        const auto th = stems::volcanic_thump(k);
        const float kf = static_cast<float>(k);
        EXPECT_GE(th.start, 120.0f * kf / 70.0f) << k;
        EXPECT_LT(th.start, 120.0f * (kf + 0.8f) / 70.0f) << k;
        EXPECT_GE(th.hz, 55.0f) << k;
        EXPECT_LT(th.hz, 105.0f) << k;
    }
    // Crackles may start anywhere in their 0.75 s slots, so two neighbours can fall close together
    // but not swap places.
    for (std::uint32_t k = 0; k < 160; ++k) {
        const auto cr = stems::volcanic_crackle(k);
        const float kf = static_cast<float>(k);
        EXPECT_GE(cr.start, 120.0f * kf / 160.0f) << k;
        EXPECT_LT(cr.start, 120.0f * (kf + 1.0f) / 160.0f) << k;
        EXPECT_GE(cr.clock, 12000.0f) << k;
        EXPECT_LT(cr.clock, 20000.0f) << k;
        EXPECT_GE(cr.gain, 0.025f) << k;
        EXPECT_LT(cr.gain, 0.055f) << k;
    }
    // The first thump's seed 0xcdab8c44 hashes to 0.3413.
    EXPECT_EQ(stems::volcanic_thump(0).hz, 55.0f + 50.0f * 0.3413f);
    // Two calls must agree: a thump depends on k alone, not on state that advances between calls.
    EXPECT_EQ(stems::volcanic_thump(0).start, stems::volcanic_thump(0).start);
}

TEST(Anvil, PartialsRingForTheirDecayAndTheTickIsShort) {
    struct Case {
        float decay;
        std::size_t partial_samples;
    };
    constexpr Case kCases[] = {{0.3f, 9952}, {0.6f, 19552}, {0.9f, 29151}};
    for (const auto& c : kCases) {
        // Attack, decay and release add up: 0.001 + 0.3 + 0.01 = 0.311 s, or 9952 samples. The 0.9
        // s case gives 29151 rather than 29152 because the float sum is cut to a whole sample.
        EXPECT_EQ(voice_samples(0.0f, {0.001f, c.decay, 0.0f, 0.01f}), c.partial_samples) << c.decay;
        // 1.5 s is 48000 samples, more than the longest ring, so the buffer's end cuts nothing
        // off.
        Mix mix(1.5f);
        volcanic::anvil(mix, 0.0f, c.decay, 1.0f);
        // The partials decay to nothing before their silent release.
        EXPECT_LE(sounding_end(mix.samples), c.partial_samples) << c.decay;
        EXPECT_GT(sounding_end(mix.samples), sample_index(0.001f + c.decay) - 64) << c.decay;
        // The tick covers the first 832 samples (0.026 s); the next stretch of equal length has
        // the partials alone and must be quieter.
        EXPECT_GT(loudest(mix.samples, 0, 832), loudest(mix.samples, 832, 1664)) << c.decay;
    }
    EXPECT_EQ(voice_samples(0.0f, {0.001f, 0.02f, 0.0f, 0.005f}), 832u);
}

TEST(VolcanicTitle, LeadFromTwentyFourSecondsUntilTheHeldA) {
    const auto s = stems::volcanic_title();
    ASSERT_EQ(s.melody.samples.size(), 3968000u);
    const auto& melody = s.melody.samples;
    EXPECT_EQ(loudest(melody, 0, sample_index(24.0f)), 0.0f);
    EXPECT_GT(loudest(melody, sample_index(24.0f), sample_index(24.1f)), 0.0f);
    EXPECT_GT(loudest(melody, sample_index(101.0f), sample_index(101.5f)), 0.0f);
    // The held note starts at 96 s, stays on for 0.9 * 6 = 5.4 s and releases for 0.25 s, so the
    // last sound falls near 101.65 s.
    EXPECT_EQ(sounding_end(melody),
              sample_index(96.0f) + voice_samples(0.9f * 6.0f, {0.04f, 0.25f, 0.7f, 0.25f}));
}

TEST(VolcanicBattle, LeadFromBarFourAndVB4EightBarsAfterVB3) {
    const auto s = stems::volcanic_battle();
    ASSERT_EQ(s.melody.samples.size(), 3794285u);
    const auto& melody = s.melody.samples;
    // Bar 28 falls at 48 s. The silence checked before it is 12000 samples, 0.375 s, and the one
    // after bar 44 begins 3200 samples late, leaving 0.1 s for the previous note to die away.
    const auto bar = [](int b) { return sample_index(static_cast<float>(b) * 1.71428573f); };
    EXPECT_EQ(loudest(melody, 0, bar(4)), 0.0f);
    EXPECT_GT(loudest(melody, bar(4), bar(4) + 320), 0.0f);
    // VB3 ends on a rest, so the bar before section 3 ends in silence and VB4 enters on time.
    EXPECT_EQ(loudest(melody, bar(28) - 12000, bar(28) - 32), 0.0f);
    EXPECT_GT(loudest(melody, bar(28), bar(28) + 320), 0.0f);
    // The breakdown's lead waits four bars.
    EXPECT_EQ(loudest(melody, bar(44) + 3200, bar(48) - 32), 0.0f);
    EXPECT_GT(loudest(melody, bar(48), bar(48) + 320), 0.0f);
}

TEST(Themes, TundraTitle) {
    expect_theme(Music::TundraTitle, render(Music::TundraTitle), 3840000, 0.75f, 6589698927090523101ull);
}

TEST(Themes, TundraBattle) {
    expect_theme(Music::TundraBattle, render(Music::TundraBattle), 3840000, 0.85f, 6239886381846967936ull);
}

TEST(Themes, VolcanicTitle) {
    expect_theme(Music::VolcanicTitle, render(Music::VolcanicTitle), 3840000, 0.8f, 7217673692263046654ull);
}

TEST(Themes, VolcanicBattle) {
    // 68 bars of 1.71428573 s come to 3730285 samples; the melody stem checked above is 64000
    // samples, or 2 s, longer.
    expect_theme(Music::VolcanicBattle, render(Music::VolcanicBattle), 3730285, 0.85f,
                 2208100549165119132ull);
}

}  // namespace
}  // namespace zorv_sound
