// The voice functions and timing facts of the tundra, volcanic, void, forest and status sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../src/voices.hpp"
#include "recipe_tables.hpp"
#include "zorv_sound/forest.hpp"
#include "zorv_sound/tundra.hpp"
#include "zorv_sound/void_stage.hpp"
#include "zorv_sound/volcanic.hpp"

namespace zorv_sound {
namespace {

// The exact compare counts -0.0 as silence and a NaN as sound, and a mix with no samples is
// silent.
bool silent(const Mix& m) {
    for (float v : m.samples) {
        if (v != 0.0f) return false;
    }
    return true;
}

using Fragment = void (*)(Mix&, float start);

// A fragment started 0.05 s before the end of a short mix is cut there and otherwise equals
// the same fragment in a long mix; started past the end it adds nothing.
TEST(CreatureVoices, RoarAndCroakAreCutAtTheEndOfTheMix) {
    struct Case {
        const char* name;
        Fragment add;
    };
    // Each lambda fixes everything but the mix and the start. As they capture nothing, they
    // convert to the plain function pointer Fragment.
    const Case cases[] = {
        {"roar", [](Mix& m, float s) { tundra::roar(m, s, 0.38f, 120.0f, 88.0f, 27.0f, 1.0f); }},
        {"croak", [](Mix& m, float s) { volcanic::croak(m, s, 0.5f, 220.0f, 132.0f, 22.0f, 0.7f); }},
    };
    for (const auto& c : cases) {
        // One second holds either fragment in full: they take 0.43 s and 0.55 s.
        Mix whole(1.0f);
        c.add(whole, 0.0f);
        // This mix has 3200 samples and the start of 0.05 s is sample 1600, so the first half must
        // stay zero and the second half must repeat the first 1600 samples of the long mix.
        Mix tail(0.1f);
        c.add(tail, 0.05f);
        ASSERT_EQ(tail.samples.size(), 3200u);
        for (std::size_t i = 0; i < 1600; ++i) {
            EXPECT_EQ(tail.samples[i], 0.0f) << c.name << " " << i;
            // Equality is exact, so a fragment's samples may depend on the time since its own
            // start but not on its place in the mix.
            EXPECT_EQ(tail.samples[1600 + i], whole.samples[i]) << c.name << " " << i;
        }
        // A start of 0.1 s is sample 3200, one past the last index 3199, and 5 s lies far beyond
        // it.
        Mix past(0.1f);
        c.add(past, 0.1f);
        c.add(past, 5.0f);
        EXPECT_TRUE(silent(past)) << c.name;
    }
    // Their private buffers are 0.05 s longer than the duration.
    EXPECT_EQ(Mix(0.05f + 0.38f).samples.size(), 13760u);
    EXPECT_EQ(Mix(0.05f + 0.5f).samples.size(), 17600u);
}

TEST(CreatureVoices, CroakGateLeavesExactlyMinusPointThree) {
    EXPECT_FALSE(volcanic::croak_stifles(-0.3f));
    // nextafter gives the closest float below -0.3f, so this and the line above pin the gate as a
    // strict less-than.
    EXPECT_TRUE(volcanic::croak_stifles(std::nextafter(-0.3f, -1.0f)));
    EXPECT_FALSE(volcanic::croak_stifles(0.0f));
    // The phase shade's gate quiets the sine at 0, sample 0 included.
    EXPECT_EQ(void_stage::shade_gate(0), 0.35f);
    EXPECT_EQ(void_stage::shade_gate(10), 1.0f);
}

TEST(CreatureVoices, SizzleCracklesFallInsideTheirSlots) {
    for (std::uint32_t i = 0; i < 8; ++i) {
        // A slot is 0.35 / 8 = 0.04375 s wide and a crackle starts in its first 80 percent. Slot 0
        // allows 0.15 to 0.185 s and slot 1 opens at 0.19375 s, so starts stay in order and at
        // least 0.00875 s apart.
        const float start = volcanic::sizzle_start(0.15f, 0.35f, 8, i);
        EXPECT_GE(start, 0.15f + 0.35f * static_cast<float>(i) / 8.0f) << i;
        EXPECT_LT(start, 0.15f + 0.35f * (static_cast<float>(i) + 0.8f) / 8.0f) << i;
    }
}

// Count fragments: no voices for 0, something for 1, and each further count adds more.
TEST(CreatureVoices, CountFragmentsAddNothingForZero) {
    struct Case {
        const char* name;
        void (*add)(Mix&, std::uint32_t);
    };
    const Case cases[] = {
        {"sizzle", [](Mix& m, std::uint32_t n) { volcanic::sizzle(m, 0.0f, 0.35f, n, 0.22f); }},
        {"chitter", [](Mix& m, std::uint32_t n) { void_stage::chitter(m, 0.0f, n, 0.5f); }},
        {"rattle", [](Mix& m, std::uint32_t n) { forest::rattle(m, 0.0f, n, 0.4f); }},
    };
    for (const auto& c : cases) {
        // Fragments add to what a mix already holds, so each count gets its own empty mix.
        Mix none(0.5f), one(0.5f), two(0.5f);
        c.add(none, 0);
        c.add(one, 1);
        c.add(two, 2);
        EXPECT_TRUE(silent(none)) << c.name;
        EXPECT_FALSE(silent(one)) << c.name;
        EXPECT_NE(one.samples, two.samples) << c.name;
    }
    // rattle with one click is one tone and one noise.
    Mix one(0.2f), by_hand(0.2f);
    forest::rattle(one, 0.0f, 1, 0.4f);
    // The start, the pitch and the noise each draw from their own hash key (2000, 2010, 2020). The
    // level 0.4 scales both voices, giving 0.2 for the tone and 0.18 for the noise.
    const float t = 0.0f + 0.006f * hash_unit(2000);
    const float f = 900.0f + 600.0f * hash_unit(2010);
    by_hand.tone(t, 0.0f, f, 0.7f * f, Wave::triangle(), {0.001f, 0.01f, 0.0f, 0.01f}, 0.5f * 0.4f);
    by_hand.noise(t, 0.0f, 7000.0f + 6000.0f * hash_unit(2020), 1.0f, {0.001f, 0.006f, 0.0f, 0.005f}, 0.45f * 0.4f, true);
    EXPECT_EQ(one.samples, by_hand.samples);
}

TEST(CreatureVoices, GlassCrackIsTwoVoicesAndFourGrains) {
    Mix crack(0.3f), by_hand(0.3f);
    void_stage::glass_crack(crack, 0.0f, 1620, 0.45f);
    by_hand.noise(0.0f, 0.0f, 22000.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.01f}, 0.45f, false);
    by_hand.tone(0.0f, 0.0f, 280.0f, 100.0f, Wave::triangle(), {0.001f, 0.08f, 0.0f, 0.01f}, 0.9f * 0.45f);
    // Float sums depend on their order, so the voices are added here in the order that reproduces
    // the crack exactly. Grain 3 starts between 0.064 and 0.072 s at a gain of 0.225 * 0.46 =
    // 0.1035.
    for (std::uint32_t j = 0; j < 4; ++j) {
        by_hand.noise(0.01f + 0.018f * static_cast<float>(j) + 0.008f * hash_unit(1620 + j), 0.0f,
                      15000.0f + 8000.0f * hash_unit(1630 + j), 1.0f, {0.001f, 0.01f, 0.0f, 0.005f},
                      0.5f * 0.45f * (1.0f - 0.18f * static_cast<float>(j)), true);
    }
    EXPECT_EQ(crack.samples, by_hand.samples);
}

TEST(FmPing, LengthFollowsTheSumAndSustainZeroFallsSilent) {
    // 0.722 s at 32000 samples a second would be 23104, but the float sum falls just short and the
    // count is cut down to 23103.
    EXPECT_EQ(void_stage::fm_ping_samples({0.002f, 0.7f, 0.0f, 0.02f}), 23103u);  // third shardback ping
    EXPECT_EQ(void_stage::fm_ping_samples({0.003f, 0.12f, 0.0f, 0.03f}), 4896u);

    std::vector<float> out(8000, 0.0f);
    void_stage::fm_ping(out, 0.0f, 554.3653f, 2.0f, 1.3f, {0.003f, 0.12f, 0.0f, 0.03f}, 0.35f);
    // The attack and decay end at 0.123 s, near sample 3936. With a sustain of 0 the release has
    // nothing left to fade, so the rest is zero. The loop below skips the boundary sample itself.
    const std::size_t on = sample_index(0.003f + 0.12f);
    bool sounds = false;
    for (std::size_t i = 0; i < on; ++i) sounds = sounds || out[i] != 0.0f;
    EXPECT_TRUE(sounds);
    for (std::size_t i = on + 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // At a steady level of 1 every sample is one of 65 levels k/31.5, k from -32 to 32.
    std::vector<float> steady(3200, 0.0f);
    // No attack, a sustain of 1 and no release keep the envelope flat for all 3200 samples, so
    // only the stepping of the levels shows.
    void_stage::fm_ping(steady, 0.0f, 830.6094f, 3.5f, 2.2f, {0.0f, 0.1f, 1.0f, 0.0f}, 1.0f);
    for (float v : steady) {
        const float k = v * 31.5f;
        ASSERT_NEAR(k, std::round(k), 1e-3f) << v;
        ASSERT_LE(std::fabs(k), 32.0f + 1e-3f) << v;
    }
    // A ping past its buffer is cut there: the layer ping of the phase shade keeps 3840 samples.
    std::vector<float> layer(7680, 0.0f);
    void_stage::fm_ping(layer, 0.12f, 391.99542f, 2.0f, 1.3f, {0.003f, 0.12f, 0.0f, 0.03f}, 0.35f);
    // The ping starts at sample 3840 and its decay lasts about 3936 samples, longer than the 3840
    // left, so it still sounds at the cut.
    EXPECT_NE(layer[7679], 0.0f);
    // The last three lurker pings run past its 1.5 s buffer.
    const std::size_t lurker = void_stage::fm_ping_samples({0.002f, 0.35f, 0.0f, 0.02f});
    for (int k = 0; k < 8; ++k) {
        // A ping takes about 11904 samples, so it fits only if it starts by about sample 36096, or
        // 1.128 s.
        EXPECT_EQ(sample_index(void_stage::lurker_ping_start(k)) + lurker > 48000, k >= 5) << k;
    }
}

TEST(CreatureSounds, JitterFacts) {
    EXPECT_NEAR(hash_unit(0), 0.026f, 1e-6f);
    EXPECT_NEAR(hash_unit(1), 0.868f, 1e-6f);
    EXPECT_NEAR(hash_unit(60), 0.518f, 1e-6f);
    EXPECT_EQ(volcanic::pebble_start(0), 0.2f + 0.04f * hash_unit(60));
    EXPECT_NEAR(volcanic::pebble_start(0), 0.2f + 0.04f * 0.518f, 1e-6f);
    EXPECT_NEAR(tundra::ice_shard_start(0), 0.04f + 0.03f * 0.8592f, 1e-6f);
    for (int i = 0; i < 18; ++i) EXPECT_LE(tundra::sparkle_step(i), 6u) << i;
}

TEST(CreatureSounds, VoiceStartsLandOnTheirSamples) {
    // 0.33 s would be sample 10560, but the float sum 0.26f + 0.07f lies just below it and lands
    // on 10559.
    const Start starts[] = {
        {"puffcap_destroyed last spore", forest::puffcap_spore(15), 30640},
        {"paralyzed_cleared second note", 0.26f + 0.07f, 10559},
        {"lava_form bubble 0", statuses::lava_bubble_start(0), 10445},
        {"lava_form bubble 5", statuses::lava_bubble_start(5), 24240},
    };
    expect_starts(starts);
}

TEST(CreatureSounds, VoiceExtents) {
    // A voice lasts for the longer of its hold (the second field) and its attack plus decay, and
    // then for its release. angry_up holds 0.25 s against 0.23 s and adds 0.08 s, while
    // care_package_pickup has 0.203 s against 0.06 s and adds 0.2 s.
    constexpr Extent kExtents[] = {
        {"quillhog_fling note", 0.0f, {0.002f, 0.05f, 0.0f, 0.02f}, 2304},
        {"quillhog_destroyed note", 0.0f, {0.002f, 0.08f, 0.0f, 0.02f}, 3264},
        {"quillhog_strike bend, 0.303 s and its release", 0.0f, {0.003f, 0.3f, 0.0f, 0.02f}, 10336},
        {"angry_up bend", 0.25f, {0.15f, 0.08f, 0.7f, 0.08f}, 10559},
        {"ice_form bend", 0.4f, {0.1f, 0.2f, 0.4f, 0.1f}, 16000},
        {"frozen_cleared bend", 0.22f, {0.04f, 0.15f, 0.6f, 0.03f}, 8000},
        {"lava_form bubble (the last ends at 26319)", 0.0f, {0.005f, 0.04f, 0.3f, 0.02f}, 2080},
        {"care_package_pickup note", 0.06f, {0.003f, 0.2f, 0.25f, 0.2f}, 12896},
    };
    expect_extents(kExtents);
}

TEST(CreatureSounds, ParalysisChopMutesItsSegments) {
    std::vector<std::size_t> muted;
    for (std::size_t q = 0; q < 19; ++q) {
        if (statuses::chopped(q)) muted.push_back(q);
    }
    // Segments 8 and 9, and 13 and 14, are neighbours, so two of the gaps are twice as long. The
    // loop collects in ascending order, and the list must match that order.
    EXPECT_EQ(muted, (std::vector<std::size_t>{0, 5, 8, 9, 11, 13, 14, 16, 18}));
}

}  // namespace
}  // namespace zorv_sound
