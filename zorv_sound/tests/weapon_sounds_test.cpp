// The timing and pitch facts of the weapon, stream and capture-area recipes: where their
// voices start and how long they write, in the 32-bit arithmetic the recipes use.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../src/recipe.hpp"
#include "../src/voices.hpp"
#include "recipe_tables.hpp"
#include "zorv_sound/lib.hpp"

namespace zorv_sound {
namespace {

// The cases cover an odd length, whose middle sample stays put, an even length, one sample and
// none. Swapping over the whole length instead of half would undo every swap and return the input.
TEST(Reverse, SwapsEachSampleWithItsMirrorOnce) {
    struct Case {
        std::vector<float> in, out;
    };
    // With float elements, {7} is a list holding the value 7, not a vector of seven samples.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        {{1, 2, 3, 4}, {4, 3, 2, 1}},
        {{7}, {7}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The mix starts empty and takes the case's samples directly, so no voice is involved.
        Mix m(0.0f);
        m.samples = c.in;
        recipe::reverse(m);
        EXPECT_EQ(m.samples, c.out) << c.in.size() << " samples";
    }
}

TEST(Recipes, SgnCountsZeroAsPositive) {
    EXPECT_EQ(recipe::sgn(0.0f), 1.0f);
    // Negative zero does not compare below zero, so it counts as positive; a version that read the
    // sign bit would return -1 here.
    EXPECT_EQ(recipe::sgn(-0.0f), 1.0f);
    EXPECT_EQ(recipe::sgn(-1e-30f), -1.0f);
    // The taser bends start on their upper pitch because the sine of 0 is not negative.
    EXPECT_EQ(pitch::taser_attack(0.0f), 180.0f);
    EXPECT_EQ(pitch::taser_strike(0.0f), 240.0f);
}

// The first sample at which a 50 % pulse voice alone goes negative: half a period of its
// starting pitch.
std::size_t first_low(float (*f)(float)) {
    // The buffer is 1600 samples, far more than the half period of 89 samples at 180 Hz, so the
    // first low falls well inside it.
    Mix m(0.05f);
    // Full sustain keeps the pulse from fading out, so its sign follows the waveform alone.
    m.bend(0.0f, 0.04f, f, Wave::pulse(0.5f), {0.001f, 0.01f, 1.0f, 0.0f}, 1.0f);
    std::size_t i = 0;
    while (i < m.samples.size() && m.samples[i] >= 0.0f) ++i;
    // If no sample goes negative, the result is the buffer's size, which is far outside the
    // tolerance of the callers.
    return i;
}

TEST(Recipes, TaserBendsStartOnTheirUpperPitch) {
    // 32000 / 180 / 2 is 88.9 samples, and 66.7 at 240 Hz. A voice that began on a lower pitch
    // would turn negative later than the 1.5 samples allowed.
    EXPECT_NEAR(static_cast<double>(first_low(pitch::taser_attack)), 32000.0 / 180 / 2, 1.5);
    EXPECT_NEAR(static_cast<double>(first_low(pitch::taser_strike)), 32000.0 / 240 / 2, 1.5);
}

TEST(Recipes, BendPitchesStayPositiveOverTheirVoices) {
    struct Case {
        const char* name;
        float (*f)(float);
        float duration;
        Envelope envelope;
        // In Hz, and a strict bound: a pitch equal to it fails.
        float lowest_above;  // the pitch never falls below this
    };
    const Case cases[] = {
        {"yoyo_attack", pitch::yoyo_spin, 0.5f, {0.03f, 0.1f, 0.8f, 0.06f}, 130.0f},
        {"chain_lightning_leap", pitch::leap_buzz, 0.1f, {0.002f, 0.04f, 0.5f, 0.04f}, 350.0f},
        {"chain_lightning_attack", pitch::lightning_charge, 0.2f, {0.03f, 0.1f, 0.7f, 0.02f}, 170.0f},
        {"siphon_attack", pitch::siphon_draw, 0.38f, {0.03f, 0.1f, 0.7f, 0.1f}, 60.0f},
        {"shockwave_attack", pitch::shockwave_sweep, 0.32f, {0.01f, 0.12f, 0.5f, 0.1f}, 500.0f},
        {"shield_mortar_attack", pitch::mortar_whistle, 0.42f, {0.04f, 0.1f, 0.7f, 0.12f}, 500.0f},
        {"shield_mortar_attack octave", pitch::mortar_octave, 0.42f, {0.04f, 0.1f, 0.5f, 0.12f}, 1000.0f},
    };
    for (const auto& c : cases) {
        // The scan covers the release too, since the pitch function is still read after note-off.
        // The leap voice, for one, runs 0.1 + 0.04 = 0.14 s, which is 4480 samples.
        const std::size_t n = voice_samples(c.duration, c.envelope);
        float lowest = 1e9f;
        for (std::size_t i = 0; i < n; ++i) lowest = std::fmin(lowest, c.f(static_cast<float>(i) / 32000.0f));
        EXPECT_GT(lowest, c.lowest_above) << c.name;
    }
    // The lowest of them ends near 360 Hz.
    EXPECT_NEAR(pitch::leap_buzz(0.14f - 1.0f / 32000.0f), 360.0f, 5.0f);
}

TEST(Recipes, VoiceStartsLandOnTheirSamples) {
    const std::vector<float> reel = hooks::ratchet_clicks();
    // The count is checked first because reel[0] is read below, and the later loop indexes a table
    // of 13 times by reel.size().
    ASSERT_EQ(reel.size(), 13u);
    // Expected values are exact sample indices, cut down rather than rounded: 0.06f * 3.0f falls
    // just under 0.18 s and gives 5759, not 5760. Rewriting such a product as a literal can move a
    // voice by a sample.
    const Start starts[] = {
        {"splash droplet 0", stream::droplet_start(0), 4548},
        {"lava_bomb_attack pop 0", arsenal::lava_pop_start(0), 2507},
        {"lava_bomb_attack pop 1", arsenal::lava_pop_start(1), 5142},
        {"lava_bomb_attack pop 2", arsenal::lava_pop_start(2), 7950},
        {"lava_bomb_attack pop 3", arsenal::lava_pop_start(3), 10505},
        {"burn_cleared hiss 3", 0.06f * 3.0f, 5759},
        {"swap_attack layer", 0.02f, 640},
        {"area ding 2", 0.09f, 2880},
        {"sparkle 0", tactics::sparkle_start(0), 17920},
        {"sparkle 1", tactics::sparkle_start(1), 19520},
        {"sparkle 2", tactics::sparkle_start(2), 21120},
        {"sparkle 3", tactics::sparkle_start(3), 22720},
        {"grapple reel click 0", reel[0], 1600},
    };
    expect_starts(starts);

    // Clicks are 0.024 s, or 768 samples, apart from 0.05 s on. The fourth and seventh land on
    // 3903 and 6207, one short of the even spacing, again from float rounding.
    const std::size_t clicks[] = {1600, 2368, 3136, 3903, 4672, 5440, 6207, 6976, 7744};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(sample_index(hooks::grapple_click(k)), clicks[k]) << "grapple_fire click " << k;

    // The gaps shrink by a factor of about 0.88, from 0.035 s to 0.0308 s and on, until they
    // settle at 0.014 s for the last clicks.
    const float reel_times[] = {0.05f,   0.085f,  0.1158f, 0.1429f, 0.1668f, 0.1877f, 0.2062f,
                                0.2225f, 0.2368f, 0.2508f, 0.2648f, 0.2788f, 0.2928f};
    for (std::size_t k = 0; k < reel.size(); ++k) EXPECT_NEAR(reel[k], reel_times[k], 0.0001f) << "reel click " << k;
    EXPECT_NEAR(hash_unit(200), 0.7379f, 1e-6f);
}

TEST(Recipes, VoiceExtents) {
    // Each length is the later of the note's duration and attack plus decay, with the release
    // added. The storm_strike bend is on for 0.07 s but needs 0.071 s to decay, so it runs 0.101
    // s, 3232 samples; the swap_attack bend keeps its 0.18 s and runs 0.2 s, 6400 samples.
    constexpr Extent kExtents[] = {
        {"swap_attack bend", 0.18f, {0.01f, 0.05f, 0.6f, 0.02f}, 6400},
        {"swap_attack layer noise (cut at 5760)", 0.0f, {0.001f, 0.18f, 0.0f, 0.01f}, 6112},
        {"swap_attack layer tone (cut at 5760)", 0.18f, {0.005f, 0.05f, 0.7f, 0.02f}, 6400},
        {"lava_bomb_attack pop", 0.0f, {0.005f, 0.04f, 0.3f, 0.02f}, 2080},
        {"storm_strike bend", 0.07f, {0.001f, 0.07f, 0.3f, 0.03f}, 3232},
        {"care_package_call drone", 0.3f, {0.2f, 0.1f, 0.8f, 0.15f}, 14400},
        {"capture ding", 0.0f, {0.002f, 0.25f, 0.2f, 0.18f}, 13824},
        {"area_point_win sparkle", 0.0f, {0.002f, 0.08f, 0.1f, 0.06f}, 4543},
        {"boulder_throw bend", 0.26f, {0.02f, 0.2f, 0.7f, 0.04f}, 9599},
        {"smack_attack bend", 0.16f, {0.003f, 0.15f, 0.5f, 0.05f}, 6720},
        {"wind_tunnel_attack whistle", 0.3f, {0.06f, 0.1f, 0.8f, 0.06f}, 11520},
    };
    expect_extents(kExtents);
    // Both layer voices above would run longer than this buffer, so its size decides where the
    // layer ends.
    EXPECT_EQ(Mix(0.18f).samples.size(), 5760u);  // the swap layer
}

}  // namespace
}  // namespace zorv_sound
