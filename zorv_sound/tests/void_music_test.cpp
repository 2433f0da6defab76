/*
 * Checks the void themes from their single voices up to the full render. The first tests cover the
 * FM voice, bells and clang: quantized levels, sample counts and the cut at a buffer's end. The
 * next ones ask the title and battle recipes which chords get pads, bells or endings and where
 * events fall, and rebuild one bar from its parts. Positions are in samples at 32000 a second, and
 * many comparisons are exact, so even a change in the order of float arithmetic can fail a test.
 */
#include <gtest/gtest.h>

#include <set>

#include "music_check.hpp"
#include "zorv_sound/music_stems.hpp"
#include "zorv_sound/void_stage.hpp"

namespace zorv_sound {
namespace {

using void_stage::fm_voice;

TEST(FmVoice, SixBitLevelsBeforeEnvelopeAndGain) {
    std::vector<float> samples(32000, 0.0f);
    // With no attack or decay, full sustain and a gain of 1, the envelope leaves the voice
    // untouched, so the samples are the bare quantized levels.
    fm_voice(samples, 0.0f, 440.0f, 1230.0f, 5.0f, {0.0f, 0.0f, 1.0f, 0.0f}, 1.0f, 1.0f);
    std::set<int> levels;
    for (float v : samples) {
        // A sample is a whole number n divided by 31.5, so multiplying back must give an integer.
        // A full-scale sine gives 31.5, which rounds to 32.
        const float steps = v * 31.5f;
        ASSERT_EQ(steps, std::round(steps)) << v;
        levels.insert(static_cast<int>(steps));
    }
    // Every level from -31 to 31 sounds; ±32 only where the sine gives exactly ±1, which
    // rounds half away from zero.
    for (int n = -31; n <= 31; ++n) EXPECT_TRUE(levels.count(n)) << n;
    // The set is ordered, so its first and last elements are the lowest and highest level heard.
    EXPECT_GE(*levels.begin(), -32);
    EXPECT_LE(*levels.rbegin(), 32);
}

TEST(FmVoice, SampleCountsAndTheCutAtTheEnd) {
    struct Case {
        const char* name;
        float fc, fm, k;
        Envelope envelope;
        // Note-on time, here attack plus decay. With zero sustain the voice has already faded when
        // the release begins.
        float on;
        std::size_t samples;
    };
    const Case kCases[] = {
        {"boom 1.6", 98.0f, 137.2f, 4.0f, {0.004f, 1.6f, 0.0f, 0.05f}, 0.004f + 1.6f, 52927},
        {"boom 1.0", 98.0f, 137.2f, 4.0f, {0.004f, 1.0f, 0.0f, 0.05f}, 0.004f + 1.0f, 33727},
        {"boom 0.8", 98.0f, 137.2f, 4.0f, {0.004f, 0.8f, 0.0f, 0.05f}, 0.004f + 0.8f, 27328},
        {"clang ring", 330.0f, 465.3f, 3.0f, {0.001f, 0.14f, 0.0f, 0.01f}, 0.001f + 0.14f, 4832},
        {"chord bell", 523.2511f, 1831.379f, 2.2f, {0.002f, 1.4f, 0.0f, 0.02f}, 1.4f + 0.002f, 45503},
    };
    for (const auto& c : kCases) {
        // 64000 samples hold even the longest case, 52927, so the returned count is the voice's
        // full length.
        std::vector<float> samples(64000, 0.0f);
        EXPECT_EQ(fm_voice(samples, 0.0f, c.fc, c.fm, c.k, c.envelope, c.on, 0.5f), c.samples) << c.name;
        std::vector<float> short_buffer(1000, 0.0f);
        // A start at 0.01 s is sample 320, which leaves 1000 - 320 = 680 samples to write. The
        // next call starts at sample 1280, past the end, and must write none.
        EXPECT_EQ(fm_voice(short_buffer, 0.01f, c.fc, c.fm, c.k, c.envelope, c.on, 0.5f), 680u) << c.name;
        EXPECT_EQ(fm_voice(short_buffer, 0.04f, c.fc, c.fm, c.k, c.envelope, c.on, 0.5f), 0u) << c.name;
    }
    // The per-sample phase increments the voices are written with.
    EXPECT_EQ(98.0f / 32000.0f, 0.0030625f);
    EXPECT_EQ(137.2f / 32000.0f, 0.0042875f);
    EXPECT_EQ(330.0f / 32000.0f, 0.0103125f);
    EXPECT_EQ(465.3f / 32000.0f, 0.014540625f);
}

TEST(Bells, DecayFollowsTheNoteAndRestsOnlyAdvance) {
    constexpr float kStep = 0.234375f;
    struct Case {
        std::uint32_t steps;
        std::size_t ring;  // samples the voice covers
    };
    constexpr Case kCases[] = {{16, 80704}, {8, 60704}};
    for (const auto& c : kCases) {
        const Note note[] = {{c.steps, 1, 81}};
        std::vector<float> samples(96000, 0.0f);
        void_stage::bells(samples, 0.0f, kStep, note, 0.5f);
        // The decay is the note's length, capped at 2.5 s: 16 steps would last 3.75 s and are cut
        // to 2.5, while 8 steps give 1.875 s.
        const float decay = std::fmin(static_cast<float>(c.steps) * kStep, 2.5f);
        // The bell dies away at its note-on; its release is silent.
        EXPECT_LE(sounding_end(samples), c.ring) << c.steps;
        // The fade is nearly complete by then, so the last nonzero sample may come up to 64
        // samples, 2 ms, early.
        EXPECT_GT(sounding_end(samples), sample_index(decay + 0.002f) - 64) << c.steps;
        EXPECT_EQ(sample_index(decay + 0.002f + 0.02f), c.ring) << c.steps;
    }
    // The leading entry is a rest of 4 steps, which moves the bell 4 * 0.234375 = 0.9375 s later,
    // to 1.0375 s.
    constexpr Note kRested[] = {{4, 0, 0}, {8, 1, 81}};
    constexpr Note kAlone[] = {{8, 1, 81}};
    std::vector<float> rested(96000, 0.0f), alone(96000, 0.0f);
    void_stage::bells(rested, 0.1f, kStep, kRested, 0.5f);
    void_stage::bells(alone, 0.1f + 4.0f * kStep, kStep, kAlone, 0.5f);
    // Equality is sample for sample: the rest must write nothing and leave the start time on the
    // very value passed for the lone bell.
    EXPECT_EQ(rested, alone);
    EXPECT_EQ(loudest(rested, 0, sample_index(0.1f + 4.0f * kStep)), 0.0f);
}

TEST(Clang, RingsBrieflyAndIsCutAtTheEnd) {
    Mix whole(1.0f);
    void_stage::clang(whole, 0.0f, 1.0f);
    EXPECT_LE(sounding_end(whole.samples), 4832u);
    // The longest ring is 4832 samples, of which the last 320 are silent release, so sound should
    // stop near 4512.
    EXPECT_GT(sounding_end(whole.samples), 4400u);
    EXPECT_EQ(voice_samples(0.0f, {0.001f, 0.1f, 0.0f, 0.01f}), 3552u);
    EXPECT_EQ(voice_samples(0.0f, {0.001f, 0.03f, 0.0f, 0.005f}), 1152u);
    Mix cut(0.05f);
    void_stage::clang(cut, 0.0f, 1.0f);
    // 0.05 s keeps 1600 samples. They must match the start of the uncut clang, so the buffer's
    // length may end a voice but not alter it.
    EXPECT_EQ(cut.samples, std::vector<float>(whole.samples.begin(), whole.samples.begin() + 1600));
}

TEST(VoidTitle, TiedChordsStartNoPad) {
    for (std::size_t c = 0; c < 32; ++c) {
        const std::size_t block = c / 8;
        const std::size_t p = c % 8;
        // In blocks 0, 1 and 3 every odd chord continues the one before. In block 2 only positions
        // 3 and 7 do, so chords 16, 17, 20 and 21 stand alone.
        const bool tied = block == 2 ? (p == 3 || p == 7) : p % 2 == 1;
        EXPECT_EQ(stems::void_title_pad(c).has_value(), !tied) << c;
    }
    // Comparing the optional itself lets a missing pad fail the check instead of being
    // dereferenced. A single chord gives 3.75 - 1.2 = 2.55 s.
    for (std::size_t c : {16u, 17u, 20u, 21u}) EXPECT_EQ(stems::void_title_pad(c), 3.75f - 1.2f) << c;
    EXPECT_EQ(stems::void_title_pad(0), 2.0f * 3.75f - 1.2f);
    EXPECT_EQ(std::fmax(*stems::void_title_pad(16), 2.6f), 2.6f);  // the shimmer holds longer
}

TEST(VoidTitle, ChordBellsAndEndings) {
    std::size_t sounding = 0, tried = 0;
    for (std::size_t c = 0; c < 32; ++c) {
        // Steps between bell chances, one entry per block of eight chords: a 16-step chord has 2,
        // 4, 8 or 2 chances.
        constexpr std::uint32_t kSteps[4] = {8, 4, 2, 8};
        for (std::uint32_t q = 0; q < 16; q += kSteps[c / 8]) {
            const bool rings = stems::void_title_bell(c, q);
            EXPECT_EQ(stems::void_title_bell(c, q), rings);
            if (c / 8 == 2) {
                EXPECT_TRUE(rings) << c << " " << q;
            } else {
                // Block 2 rings on every chance, so it stays out of the ratio. The other blocks
                // have 8 * (2 + 4 + 2) = 64 chances.
                ++tried;
                sounding += rings ? 1 : 0;
            }
        }
    }
    // Whole-number form of a share above 50 % and below 90 %: of 64 chances, 33 to 57 must ring.
    EXPECT_GT(sounding * 10, tried * 5);
    EXPECT_LT(sounding * 10, tried * 9);

    using stems::VoidEnding;
    for (std::size_t c = 0; c < 32; ++c) {
        const std::size_t p = c % 8;
        VoidEnding expected = VoidEnding::None;
        if (p == 2 || p == 6) expected = VoidEnding::Swell;
        // Chord 31 is the last of the 32 and takes no fill, though its position calls for one.
        if (p == 7 && c != 31) expected = VoidEnding::Fill;
        EXPECT_EQ(stems::void_title_ending(c), expected) << c;
    }
}

TEST(VoidTitle, ReverseSwellPeaksAtItsEnd) {
    Mix mix(3.0f);
    const float end = 2.8125f;  // 0.9375 s before the next chord
    stems::void_reverse_swell(mix, end);
    std::size_t peak = 0;
    for (std::size_t i = 0; i < mix.samples.size(); ++i) {
        // Absolute values let a negative peak count, and the strict comparison keeps the earliest
        // of equal peaks.
        if (std::fabs(mix.samples[i]) > std::fabs(mix.samples[peak])) peak = i;
    }
    EXPECT_GE(peak, sample_index(end - 0.05f));
    EXPECT_LE(peak, sample_index(end + 0.05f));
    // The swell may reach back at most 1.6 s from its end; with the end at 2.8125 s, nothing may
    // sound before 1.2125 s.
    EXPECT_EQ(loudest(mix.samples, 0, sample_index(end - 1.6f)), 0.0f);
}

TEST(VoidTitle, TwinklesInTheirSlots) {
    // 110 slots of 1.09 s, each with its start in the first 90 %, so twinkles keep their order and
    // at least 0.1 s between starts.
    for (std::uint32_t j = 0; j < 110; ++j) {
        const auto tw = stems::void_twinkle(j);
        const float jf = static_cast<float>(j);
        EXPECT_GE(tw.start, jf * 120.0f / 110.0f) << j;
        EXPECT_LE(tw.start, (jf + 0.9f) * 120.0f / 110.0f) << j;
        EXPECT_GE(tw.hz, midi_hz(84)) << j;   // C6 ...
        EXPECT_LE(tw.hz, midi_hz(106)) << j;  // ... B♭7
        EXPECT_GE(tw.gain, 0.0175f) << j;
        EXPECT_LT(tw.gain, 0.035f) << j;
    }
}

TEST(VoidBattle, BassLinesEndOnTheirTurn) {
    struct Case {
        Chord chord;
        std::int32_t last_two[2];
    };
    // The last two notes depend on more than the chord's quality: both G minor and F minor are
    // minor, yet only F minor comes back to its root.
    constexpr Case kCases[] = {
        {{55, 1}, {49, 44}},  // G minor: root − 6, root − 11
        {{56, 0}, {51, 56}},  // A♭: root − 5, root
        {{53, 1}, {48, 53}},  // F minor
    };
    for (const auto& c : kCases) {
        const auto line = stems::void_battle_bass(c.chord);
        EXPECT_EQ(line[0], c.chord.root - 12) << c.chord.root;
        EXPECT_EQ(line[14], c.last_two[0]) << c.chord.root;
        EXPECT_EQ(line[15], c.last_two[1]) << c.chord.root;
    }
}

TEST(VoidBattle, IntroBarsBuildUp) {
    constexpr float kStep = 0.10869565f;
    // Bar 0: the bass and the boom, nothing else.
    Mix bar0(2.0f);
    stems::void_battle_bar(bar0, 0);
    // The expected mix adds bass, boom and noise in that order. Float sums depend on order where
    // voices overlap, so reordering these calls can break the exact comparison.
    Mix expected(2.0f);
    const auto line = stems::void_battle_bass({55, 1});
    for (int k = 0; k < 16; ++k) {
        expected.note(static_cast<float>(k) * kStep, 0.0f, line[k], Wave::triangle(),
                      {0.002f, 0.18f, 0.0f, 0.02f}, 0.5f);
    }
    fm_voice(expected.samples, 0.0f, 98.0f, 137.2f, 4.0f, {0.004f, 1.6f, 0.0f, 0.05f}, 0.004f + 1.6f, 0.32f);
    expected.noise(0.0f, 0.0f, 4000.0f, 0.4f, {0.001f, 0.05f, 0.0f, 0.01f}, 0.096f, false);
    EXPECT_EQ(bar0.samples, expected.samples);

    // Bar 3 ends in the clang roll: its noise bursts brighten each step of the second half
    // over the matching step of the first, which repeats the same arpeggio, kicks and hats.
    Mix bar3(8.0f);
    stems::void_battle_bar(bar3, 3);
    const float x = 3.0f * 1.7391304f;
    // Sums squared differences between neighbouring samples, which grow with high-frequency
    // content such as noise. The window is 1600 samples, well inside a step of about 3478.
    const auto brightness = [&](int step) {
        const std::size_t from = sample_index(x + static_cast<float>(step) * kStep);
        double sum = 0.0;
        for (std::size_t i = from + 1; i < from + 1600; ++i) {
            const double d = bar3.samples[i] - bar3.samples[i - 1];
            sum += d * d;
        }
        return sum;
    };
    // Step 8 is left out: its mirror, step 0, carries the boom's noise.
    for (int k = 9; k < 16; ++k) EXPECT_GT(brightness(k), 2.0 * brightness(k - 8)) << k;
}

TEST(VoidBattle, LeadRestsInTheIntroAndTheBreakdownsFirstHalf) {
    const auto s = stems::void_battle();
    // 68 bars of 1.7391304 s make 3784347 samples; the stem runs 96000 samples, 3 s, beyond them.
    ASSERT_EQ(s.melody.samples.size(), 3880347u);
    const auto& melody = s.melody.samples;
    const auto bar = [](int b) { return sample_index(static_cast<float>(b) * 1.7391304f); };
    EXPECT_EQ(loudest(melody, 0, bar(4) - 32), 0.0f);
    EXPECT_GT(loudest(melody, bar(4), bar(4) + 320), 0.0f);
    // Bars 44 to 47 run from 76.5 s to 83.5 s. The check stops 32 samples, 1 ms, before bar 48 to
    // leave room for rounding of the entry.
    EXPECT_EQ(loudest(melody, bar(44), bar(48) - 32), 0.0f);
    EXPECT_GT(loudest(melody, bar(48), bar(48) + 320), 0.0f);
}

TEST(Themes, VoidTitle) {
    expect_theme(Music::VoidTitle, render(Music::VoidTitle), 3840000, 0.8f, 14539558133369250847ull);
}

TEST(Themes, VoidBattle) {
    expect_theme(Music::VoidBattle, render(Music::VoidBattle), 3784347, 0.85f, 2367794003240166715ull);
}

}  // namespace
}  // namespace zorv_sound
