/*
 * Checks the synthesiser underneath the music: voices are drawn into a Mix, changed by echo,
 * layers or tremolo, then scaled into Pcm and written as a WAV image. The signals isolate one
 * stage at a time: a constant pulse shows the envelope, a flat envelope shows the oscillator or
 * the noise register. Where single samples would say little about pitch, the tests compare
 * energy_at at two frequencies. They share constants and helpers but no state, and expected
 * positions rest on 32000 samples a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "zorv_sound/lib.hpp"

namespace zorv_sound {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A pulse whose duty exceeds every phase stays at +1, so a voice shows its bare envelope.
constexpr Wave kFlat = Wave::pulse(2.0f);
constexpr Envelope kHeld = {0.0f, 0.0f, 1.0f, 0.0f};

// Energy of the samples at one frequency (Goertzel).
double energy_at(const std::vector<float>& x, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two filter states, without phase. It is not divided by the
    // length, so it grows with the number of samples; compare results from ranges of equal length.
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

TEST(Mix, LengthIsTheTruncatedSampleCount) {
    struct Case {
        float seconds;
        std::size_t samples;
    };
    // 0.35f lies slightly below 0.35, and its exact product with 32000 would truncate to 11199;
    // the single-precision product rounds to 11200 first. Negative and NaN lengths give an empty
    // buffer.
    constexpr Case kCases[] = {{0.35f, 11200}, {1.9f, 60800}, {0.0f, 0}, {-1.0f, 0}, {kNaN, 0}};
    for (const auto& c : kCases) EXPECT_EQ(Mix(c.seconds).samples.size(), c.samples) << c.seconds;
}

TEST(Voice, SampleCountCoversNoteOnAndRawRelease) {
    struct Case {
        const char* name;
        float duration;
        Envelope envelope;
        std::size_t samples;
    };
    // The note-on is the longer of duration and A + D, then R is added: the kick has 0.161 + 0.02
    // s, or 5792 samples. The snare body's 0.061 s would be 1952, but its single-precision sum
    // falls just short and truncates to 1951, so summing in double would change the count.
    const Case kCases[] = {
        {"kick", 0.02f, {0.001f, 0.16f, 0.0f, 0.02f}, 5792},
        {"snare noise", 0.0f, {0.001f, 0.14f, 0.0f, 0.01f}, 4832},
        {"snare body", 0.0f, {0.001f, 0.05f, 0.0f, 0.01f}, 1951},
        {"short duration lengthened to A + D", 0.01f, {0.1f, 0.1f, 0.5f, 0.0f}, 6400},
        {"NaN duration counts as A + D", kNaN, {0.1f, 0.1f, 0.5f, 0.0f}, 6400},
        {"release of 0 ends at T", 0.25f, {0.01f, 0.01f, 0.5f, 0.0f}, 8000},
        {"nothing at all", 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}, 0},
    };
    for (const auto& c : kCases) EXPECT_EQ(voice_samples(c.duration, c.envelope), c.samples) << c.name;
}

TEST(Voice, EnvelopeRampsDecaysHoldsAndReleases) {
    Mix mix(0.2f);
    mix.tone(0.0f, 0.1f, 1000.0f, 1000.0f, kFlat, {0.01f, 0.02f, 0.5f, 0.04f}, 1.0f);
    struct Case {
        std::size_t index;
        float level;
    };
    // Attack ends at sample 320, decay at 960, note-on at 3200 and release at 4480. Sample 640 is
    // halfway down from 1 to 0.5, giving 0.75; sample 3840 is halfway through the release from
    // 0.5, giving 0.25; sample 4480 is the first one the voice does not write.
    constexpr Case kCases[] = {
        {0, 0.0f},    {160, 0.5f},  {320, 1.0f},   {640, 0.75f},
        {1600, 0.5f}, {3200, 0.5f}, {3840, 0.25f}, {4479, 0.5f * (1.0f - 0.03996875f / 0.04f)},
        {4480, 0.0f},
    };
    for (const auto& c : kCases) EXPECT_NEAR(mix.samples[c.index], c.level, 2e-6f) << c.index;
}

TEST(Voice, PlacementInTheBuffer) {
    const auto voiced = [](float length, float start) {
        Mix mix(length);
        mix.note(start, 0.02f, 81, Wave::triangle(), {0.001f, 0.01f, 0.6f, 0.01f}, 0.5f);
        return mix.samples;
    };
    const auto whole = voiced(0.1f, 0.0f);
    // A negative start begins at index 0 with the voice's own time still starting at 0.
    EXPECT_EQ(voiced(0.1f, -0.5f), whole);
    // A voice running past the end is cut there.
    const auto cut = voiced(0.01f, 0.0f);
    EXPECT_EQ(cut, std::vector<float>(whole.begin(), whole.begin() + 320));
    // A voice starting at or past the end adds nothing.
    EXPECT_EQ(voiced(0.01f, 0.01f), std::vector<float>(320, 0.0f));
    EXPECT_EQ(voiced(0.01f, 5.0f), std::vector<float>(320, 0.0f));
}

TEST(Oscillator, FirstSampleAlreadyAdvancesThePhase) {
    // At 8000 Hz the phase runs 0.25, 0.5, 0.75, 0 (wrapped).
    struct Case {
        const char* name;
        Wave wave;
        float first_four[4];
    };
    // The phase is compared with the duty strictly: at duty 0.5 a phase of 0.5 is already low, and
    // the wrap to 0 on the fourth sample is high again. Exactly at phases 0 and 0.5 the triangle
    // touches 8/7.5, beyond 1.
    const Case kCases[] = {
        {"triangle", Wave::triangle(), {0.0f, -8.0f / 7.5f, 0.0f, 8.0f / 7.5f}},
        {"pulse 0.5", Wave::pulse(0.5f), {1.0f, -1.0f, -1.0f, 1.0f}},
        {"pulse 0.125", Wave::pulse(0.125f), {-1.0f, -1.0f, -1.0f, 1.0f}},
    };
    for (const auto& c : kCases) {
        Mix mix(0.001f);
        mix.tone(0.0f, 0.001f, 8000.0f, 8000.0f, c.wave, kHeld, 1.0f);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mix.samples[i], c.first_four[i]) << c.name << " " << i;
    }
}

TEST(Oscillator, TriangleIsAFifteenStepStaircase) {
    Mix mix(0.05f);
    mix.tone(0.0f, 0.05f, 311.0f, 311.0f, Wave::triangle(), kHeld, 1.0f);
    for (float v : mix.samples) {
        const float steps = v * 7.5f;
        EXPECT_NEAR(steps, std::round(steps), 1e-4f);
        EXPECT_LE(std::fabs(steps), 7.0f + 1e-4f);
    }
}

TEST(Oscillator, MidiSixtyNineSoundsAt440Hz) {
    Mix mix(0.5f);
    mix.note(0.0f, 0.5f, 69, Wave::pulse(0.5f), kHeld, 0.5f);
    const double at440 = energy_at(mix.samples, 440.0);
    EXPECT_GT(at440, 100.0 * energy_at(mix.samples, 400.0));
    EXPECT_GT(at440, 100.0 * energy_at(mix.samples, 480.0));
    // A tone with equal end pitches is the same fixed pitch.
    Mix same(0.5f);
    same.tone(0.0f, 0.5f, 440.0f, 440.0f, Wave::pulse(0.5f), kHeld, 0.5f);
    EXPECT_EQ(same.samples, mix.samples);
}

TEST(Oscillator, GlideEndsAtItsEndPitch) {
    // Over 0.5 s from 1000 to 250 Hz; the release holds the end pitch.
    Mix mix(1.0f);
    mix.tone(0.0f, 0.5f, 1000.0f, 250.0f, Wave::pulse(0.5f), {0.0f, 0.0f, 1.0f, 0.5f}, 0.5f);
    const std::vector<float> tail(mix.samples.begin() + 16000, mix.samples.end());
    // A square wave at 250 Hz has no even harmonics, so its fourth, at 1000 Hz, does not blur the
    // comparison; a duty such as 0.125 would put energy there.
    EXPECT_GT(energy_at(tail, 250.0), 100.0 * energy_at(tail, 1000.0));
    const std::vector<float> head(mix.samples.begin(), mix.samples.begin() + 800);
    EXPECT_GT(energy_at(head, 1000.0), 10.0 * energy_at(head, 250.0));
}

TEST(Oscillator, VibratoWaitsForItsFirst120Milliseconds) {
    const auto played = [](bool vibrato) {
        Mix mix(0.3f);
        mix.tone(0.0f, 0.3f, 523.25f, 523.25f, Wave::triangle(), kHeld, 1.0f, vibrato);
        return mix.samples;
    };
    const auto plain = played(false), wobbling = played(true);
    const std::size_t onset = 3841;  // first sample with t > 0.12 s
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + onset, wobbling.begin()));
    EXPECT_FALSE(std::equal(plain.begin() + onset, plain.end(), wobbling.begin() + onset));
}

std::vector<float> raw_noise(float seconds, float clock, bool short_mode) {
    Mix mix(seconds);
    mix.noise(0.0f, seconds, clock, 1.0f, kHeld, 1.0f, short_mode);
    return mix.samples;
}

TEST(Noise, RegisterRepeatsAfterItsPeriod) {
    struct Case {
        bool short_mode;
        std::size_t period;
    };
    constexpr Case kCases[] = {{true, 93}, {false, 32767}};
    for (const auto& c : kCases) {
        // At 32000 steps a second the register moves once per sample, so sample distance equals
        // register steps. 2.1 s is 67200 samples, just over two long periods of 32767, which the
        // index i + period below relies on.
        const auto x = raw_noise(2.1f, 32000.0f, c.short_mode);
        ASSERT_GT(x.size(), 2 * c.period);
        EXPECT_EQ(x[0], 1.0f) << c.period;  // the first step moves the seed's 1 out of bit 0
        std::size_t lows = 0;
        for (std::size_t i = 0; i < c.period; ++i) {
            ASSERT_TRUE(x[i] == 1.0f || x[i] == -1.0f);
            EXPECT_EQ(x[i], x[i + c.period]) << c.period << " at " << i;
            lows += x[i] < 0.0f;
        }
        if (!c.short_mode) {
            // The register passes through all 32767 nonzero states and bit 0 is set in 2^14 of
            // them, so -1 appears 16384 times and +1 16383 times.
            EXPECT_EQ(lows, 16384u);  // a maximal 15-bit sequence
        }
        // A sequence repeating after fewer steps could also pass the loop above, so shorter shifts
        // are ruled out: 1 to 92 in short mode, 1 to 199 in long mode.
        for (std::size_t p = 1; p < std::min<std::size_t>(c.period, 200); ++p) {
            EXPECT_FALSE(std::equal(x.begin(), x.begin() + c.period, x.begin() + p)) << p;
        }
    }
}

TEST(Noise, ClockSetsHowOftenTheRegisterSteps) {
    const auto once = raw_noise(0.1f, 32000.0f, false);
    const auto twice = raw_noise(0.1f, 64000.0f, false);
    const auto half = raw_noise(0.1f, 16000.0f, false);
    const auto never = raw_noise(0.1f, 0.0f, false);
    EXPECT_EQ(half[0], -1.0f);  // nothing clocked yet: the seed's bit 0 is 1
    // At 64000 the register steps twice per sample, so twice[0] is once[1]. At 16000 it steps on
    // every second sample, so half[1] and half[2] both repeat once[0]. The bound keeps 2i + 2
    // inside half.
    for (std::size_t i = 0; i + 1 < once.size() / 2; ++i) {
        EXPECT_EQ(twice[i], once[2 * i + 1]) << i;
        EXPECT_EQ(half[2 * i + 1], once[i]) << i;
        EXPECT_EQ(half[2 * i + 2], once[i]) << i;
    }
    EXPECT_EQ(never, std::vector<float>(never.size(), -1.0f));
}

TEST(Noise, LowPassSmoothsTheRegister) {
    Mix mix(0.01f);
    mix.noise(0.0f, 0.01f, 0.0f, 0.25f, kHeld, 1.0f, false);
    // A constant -1 input approaches -1 by a quarter of the gap each sample.
    EXPECT_FLOAT_EQ(mix.samples[0], -0.25f);
    EXPECT_FLOAT_EQ(mix.samples[1], -0.4375f);
    EXPECT_FLOAT_EQ(mix.samples[2], -0.578125f);
}

TEST(Echo, ImpulseRepeatsEveryDelayScaledByTheFeedback) {
    Mix mix(0.05f);
    mix.samples[0] = 1.0f;
    Mix::echo(mix.samples, 0.01f, 0.5f);
    for (std::size_t i = 0; i < mix.samples.size(); ++i) {
        // The delay is 320 samples and each repeat feeds the next: 1, 0.5, 0.25, 0.125 and 0.0625
        // at 0, 320, 640, 960 and 1280. Powers of 0.5 are exact in a float, so plain equality
        // works.
        const float expected = i % 320 == 0 ? std::pow(0.5f, static_cast<float>(i / 320)) : 0.0f;
        EXPECT_EQ(mix.samples[i], expected) << i;
    }
    // A long comb rings at multiples of the repeat rate (100 Hz) and not between them.
    Mix comb(1.0f);
    comb.samples[0] = 1.0f;
    Mix::echo(comb.samples, 0.01f, 0.9f);
    EXPECT_GT(energy_at(comb.samples, 200.0), 100.0 * energy_at(comb.samples, 150.0));
    EXPECT_GT(energy_at(comb.samples, 300.0), 100.0 * energy_at(comb.samples, 250.0));
}

TEST(Echo, DelayOfZeroOrBeyondTheBuffer) {
    std::vector<float> x = {0.5f, -0.25f, 1.0f};
    Mix::echo(x, 0.0f, 0.5f);
    EXPECT_EQ(x, (std::vector<float>{0.75f, -0.375f, 1.5f}));
    // The tiny excess keeps rounding from turning 3 samples into 2; a delay equal to the buffer's
    // length leaves nothing to echo onto.
    Mix::echo(x, 3.0f / 32000.0f + 1e-7f, 0.5f);
    EXPECT_EQ(x, (std::vector<float>{0.75f, -0.375f, 1.5f}));
}

TEST(Render, ScalesTheLoudestSampleToThePeak) {
    struct Case {
        const char* name;
        std::vector<float> in;
        float peak;
        std::vector<std::int16_t> out;
    };
    // The factor is peak over loudest magnitude: 0.8 / 2 = 0.4 turns 0.5 into 6553.4, cut towards
    // zero to 6553, and -2 into -26213. Clamping is symmetric, so -1 ends at -32767. A silent
    // buffer has no loudest value to divide by and has to stay 0.
    const Case kCases[] = {
        {"one factor for all", {0.5f, -2.0f, 1.0f}, 0.8f, {6553, -26213, 13106}},
        {"peak above 1 clamps", {0.5f, 1.0f, -1.0f}, 2.0f, {32767, 32767, -32767}},
        {"NaN ignored, then 0", {kNaN, 0.25f}, 1.0f, {0, 32767}},
        {"silence stays silence", {0.0f, 0.0f}, 0.8f, {0, 0}},
        {"empty", {}, 0.8f, {}},
    };
    for (const auto& c : kCases) {
        Mix mix(0.0f);
        mix.samples = c.in;
        EXPECT_EQ(std::move(mix).render(c.peak).samples, c.out) << c.name;
    }
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(Wav, EmptySoundIsTheHeaderAlone) {
    const auto bytes = Pcm{}.wav();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(u32_at(bytes, 4), 36u);
    EXPECT_EQ(u32_at(bytes, 40), 0u);
}

TEST(Wav, ThreeSamplesByteForByte) {
    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', 42,  0,   0, 0,    'W',  'A', 'V',  'E',  'f',  'm',  't',  ' ',  16,
        0,   0,   0,   1,   0,   1,   0, 0x00, 0x7D, 0,   0,    0x00, 0xFA, 0,    0,    2,    0,
        16,  0,   'd', 'a', 't', 'a', 6, 0,    0,    0,   0x01, 0x00, 0xFE, 0xFF, 0xFF, 0x7F,
    };
    EXPECT_EQ((Pcm{{1, -2, 32767}}.wav()), expected);
}

TEST(HashUnit, FixedValuesInTenThousandths) {
    struct Case {
        std::uint32_t n;
        float value;
    };
    constexpr Case kCases[] = {{0, 0.026f}, {1, 0.868f}, {2, 0.4312f}, {1000, 0.0446f}, {2299, 0.9999f}};
    for (const auto& c : kCases) EXPECT_EQ(hash_unit(c.n), c.value) << c.n;
    float largest = 0.0f;
    for (std::uint32_t n = 0; n < 100000; ++n) largest = std::max(largest, hash_unit(n));
    EXPECT_EQ(largest, 0.9999f);
}

TEST(Layer, OffsetGainAndCutAtTheEnd) {
    Mix mix(0.02f);
    Mix layer(0.05f);
    std::fill(layer.samples.begin(), layer.samples.end(), 1.0f);
    // The layer begins at sample 320 and is 1600 long, but 320 samples remain in the mix; the
    // buffer must not grow to fit.
    add_layer(mix, std::move(layer), 0.01f, 0.5f);
    for (std::size_t i = 0; i < mix.samples.size(); ++i)
        EXPECT_EQ(mix.samples[i], i < 320 ? 0.0f : 0.5f) << i;
    add_layer(mix, Mix(0.01f), 0.5f, 1.0f);  // wholly past the end
    EXPECT_EQ(mix.samples.size(), 640u);
}

TEST(Layer, TremoloSwingsBetweenOneMinusDepthAndOne) {
    const auto shaped = [](float depth) {
        Mix layer(0.001f);
        std::fill(layer.samples.begin(), layer.samples.end(), 1.0f);
        // A 1000 Hz sine spans 32 samples and its absolute value dips twice in them, at 0 and 16,
        // so the gain falls back to 1 - depth twice per period.
        tremolo(layer, depth, 1000.0f);  // |sin| peaks at samples 8, 24, ...
        return layer.samples;
    };
    EXPECT_EQ(shaped(0.0f), std::vector<float>(32, 1.0f));
    const auto half = shaped(0.5f);
    EXPECT_FLOAT_EQ(half[0], 0.5f);
    EXPECT_FLOAT_EQ(half[8], 1.0f);
    EXPECT_NEAR(half[16], 0.5f, 1e-6f);
}

TEST(Chime, PingWithASofterOctaveThatDiesSooner) {
    Mix mix(0.3f);
    chime(mix, 0.0f, 1000.0f, 0.2f, 0.5f);
    const std::vector<float> early(mix.samples.begin(), mix.samples.begin() + 1600);
    const std::vector<float> late(mix.samples.begin() + 4000, mix.samples.begin() + 5600);
    // The ratio within one window cancels the overall fade, so its fall from the early to the late
    // window shows the octave decaying faster. Each window has 1600 samples, whole cycles of both
    // pitches, which limits how much one leaks into the other.
    const double octave_early = energy_at(early, 2000.0) / energy_at(early, 1000.0);
    const double octave_late = energy_at(late, 2000.0) / energy_at(late, 1000.0);
    EXPECT_GT(octave_early, 2.0 * octave_late);
    EXPECT_EQ(voice_samples(0.0f, {0.001f, 0.2f, 0.0f, 0.01f}), 6752u);
    EXPECT_EQ(mix.samples[6752], 0.0f);
}

}  // namespace
}  // namespace zorv_sound
