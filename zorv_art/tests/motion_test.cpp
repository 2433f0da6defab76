/*
 * Checks the attack motion tables of the 51 performers and the functions that read them. A unit
 * kind is mapped to a performer number, which selects a pose table, a travel table and the sound
 * and release delays. Lookup is stepped, not blended: the latest key whose time has been reached
 * is returned as stored. The structural tests establish what that lookup relies on, namely a
 * resting first key and strictly rising times. Later tests probe exact key times, shared tables
 * and the delays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "zorv_art/motion.hpp"

using zorv_rules::rules::CreatureKind;
using zorv_rules::rules::Kind;
using zorv_rules::rules::UnitKind;

namespace zorv_art::motion {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Taking an int lets the loops and tables below pass plain numbers. The cast is needed because
// braces do not allow the narrowing.
Performer performer(int p) { return Performer{static_cast<std::uint8_t>(p)}; }

TEST(Performer, ComesFromTheUnitKind) {
    for (std::uint8_t k = 0; k < 39; ++k) EXPECT_EQ(Performer::from(UnitKind::of(Kind{k})).value, k);
    // Creatures follow the 39 ordinary kinds, so creature 11 becomes performer 39 + 11 = 50, the
    // highest number. A unit kind of 51 must abort.
    for (std::uint8_t c = 0; c < 12; ++c) EXPECT_EQ(Performer::from(UnitKind::of(CreatureKind{c})).value, 39 + c);
    EXPECT_EQ(Performer::from(UnitKind::of(CreatureKind::Shardback)).value, 50);
    EXPECT_EQ(Performer::from(UnitKind::of(Kind::Yoyo)).value, 38);
    EXPECT_DEATH(Performer::from(UnitKind{51}), "0 to 50");
}

TEST(PoseTables, KeyCountsPerPerformer) {
    constexpr std::size_t kCounts[kPerformers] = {
        7, 6, 6, 7, 6, 7, 6, 7, 8, 9,     // 0 ... 9
        9, 7, 9, 9, 12, 8, 10, 7, 9, 8,   // 10 ... 19
        6, 7, 9, 7, 6, 7, 8, 12, 6, 7,    // 20 ... 29
        6, 6, 7, 5, 7, 9, 9, 8, 8,        // 30 ... 38
        9, 8, 8, 10, 7, 8, 8, 7, 9, 9, 10, 5,  // 39 ... 50
    };
    for (int p = 0; p < kPerformers; ++p) EXPECT_EQ(performer(p).poses().size(), kCounts[p]) << p;
    struct Travel { int performer; std::size_t keys; };
    // Performers 0 and 50 stand for the common travel table of 10 keys. The first four have tables
    // of their own.
    constexpr Travel kTravels[] = {{12, 11}, {23, 8}, {41, 10}, {48, 10}, {0, 10}, {50, 10}};
    for (const auto& t : kTravels) EXPECT_EQ(performer(t.performer).travels().size(), t.keys) << t.performer;
}

TEST(PoseTables, StartAtRestRiseInTimeAndEndAtRest) {
    for (int p = 0; p < kPerformers; ++p) {
        const auto poses = performer(p).poses();
        // The first key doubles as the answer for times before the start, so it must be the
        // resting pose.
        EXPECT_EQ(poses.front(), (PoseKey{0, 0, 1, 1})) << p;
        EXPECT_EQ(poses.back().reach, 0.0f) << p;
        EXPECT_EQ(poses.back().scale_x, 1.0f) << p;
        EXPECT_EQ(poses.back().scale_y, 1.0f) << p;
        // Times must rise strictly: of two keys with equal times, one could never be shown.
        for (std::size_t i = 1; i < poses.size(); ++i) EXPECT_LT(poses[i - 1].time, poses[i].time) << p << " key " << i;
        const auto travels = performer(p).travels();
        EXPECT_EQ(travels.front(), (TravelKey{0, 0, 0, 1, 1})) << p;
        EXPECT_EQ(travels.back().progress, 1.0f) << p;
        EXPECT_EQ(travels.back().lift, 0.0f) << p;
        for (std::size_t i = 1; i < travels.size(); ++i) EXPECT_LT(travels[i - 1].time, travels[i].time) << p;
    }
}

TEST(PoseAt, StepsWithoutBlendingAndFallsBackToTheFirstKey) {
    // 0.3 lies between the keys at 0.25 and 0.34, and the earlier key comes back unmixed, with its
    // own time.
    EXPECT_EQ(performer(0).pose_at(0.3f), (PoseKey{0.25f, 10, 1.08f, 0.96f}));
    EXPECT_EQ(performer(0).pose_at(0.34f), (PoseKey{0.34f, 13, 1.06f, 0.98f}));  // key times are inclusive
    EXPECT_EQ(performer(0).pose_at(std::nextafter(0.34f, 0.0f)), (PoseKey{0.25f, 10, 1.08f, 0.96f}));
    for (int p = 0; p < kPerformers; ++p) {
        const Performer who = performer(p);
        // No key time is at or below a negative number, and NaN compares false with each of them.
        // With no key reached, the first one is returned.
        for (float t : {0.0f, -1.0f, kNaN, -std::numeric_limits<float>::infinity()}) {
            EXPECT_EQ(who.pose_at(t), (PoseKey{0, 0, 1, 1})) << p << " at " << t;
            EXPECT_EQ(who.travel_at(t), (TravelKey{0, 0, 0, 1, 1})) << p << " at " << t;
        }
        // Past the end the last key is held, with no looping back to the start.
        EXPECT_EQ(who.pose_at(100.0f), who.poses().back()) << p;
        EXPECT_EQ(who.travel_at(100.0f), who.travels().back()) << p;
    }
}

TEST(PoseAt, PerformersSharingATableAgreeEverywhere) {
    constexpr int kPairs[][2] = {{1, 24}, {5, 25}, {19, 26}, {14, 27}, {4, 28}, {3, 29}, {6, 30}};
    for (const auto& pair : kPairs) {
        const Performer a = performer(pair[0]), b = performer(pair[1]);
        // Comparing the data pointers shows that both performers read the same storage, not just
        // equal copies.
        EXPECT_EQ(a.poses().data(), b.poses().data()) << pair[0] << "/" << pair[1];
        // The times run from -0.12 to 1.2, so the fallback before the first key is compared as
        // well.
        for (int i = -12; i <= 120; ++i) {
            const float t = static_cast<float>(i) / 100.0f;
            EXPECT_EQ(a.pose_at(t), b.pose_at(t)) << pair[0] << "/" << pair[1] << " at " << t;
        }
    }
    // Performers with a table of their own do not share it.
    EXPECT_NE(performer(0).poses().data(), performer(23).poses().data());
}

TEST(PoseAt, KeysStoredAFloatStepOffShowFromTheirStoredTime) {
    struct Case { int performer; float written; float reach; float reach_before; };
    constexpr Case kCases[] = {{38, 0.46f, 5, 4}, {38, 0.72f, -3, 5}, {38, 0.8f, 0, -3}};
    for (const auto& c : kCases) {
        // These keys are stored one float below the written number. The key near 0.46 must already
        // show reach 5 at its stored time and still show 4 one float earlier.
        const float stored = std::nextafter(c.written, 0.0f);
        const Performer who = performer(c.performer);
        EXPECT_EQ(who.pose_at(stored).time, stored) << c.written;
        EXPECT_EQ(who.pose_at(stored).reach, c.reach) << c.written;
        EXPECT_EQ(who.pose_at(std::nextafter(stored, 0.0f)).reach, c.reach_before) << c.written;
    }
    // The grapple's landing key sits one step above 0.7, so 0.7 itself still shows the key before.
    const Performer grapple = performer(12);
    EXPECT_EQ(grapple.travel_at(0.7f), (TravelKey{0.65f, 0.9f, 3, 1.06f, 0.95f}));
    EXPECT_EQ(grapple.travel_at(std::nextafter(0.7f, 1.0f)),
              (TravelKey{std::nextafter(0.7f, 1.0f), 1, 0, 1.14f, 0.88f}));
}

TEST(TravelAt, OwnTablesAndTheCommonOne) {
    EXPECT_EQ(performer(48).travel_at(0.28f), (TravelKey{0.28f, 0.52f, 30, 0.96f, 1.04f}));
    const Performer yeti = performer(41);
    // Progress may pass 1: it reaches 1.12 at 0.45 and settles on exactly 1 from 0.6 onwards.
    // Clamping it would lose the overshoot.
    EXPECT_EQ(yeti.travel_at(0.45f).progress, 1.12f);  // the overshoot stays
    EXPECT_NE(yeti.travel_at(std::nextafter(0.6f, 0.0f)).progress, 1.0f);
    for (float t : {0.6f, 0.75f, 3.0f}) EXPECT_EQ(yeti.travel_at(t).progress, 1.0f) << t;
    EXPECT_EQ(performer(23).travel_at(0.36f), (TravelKey{0.36f, 1.06f, 0, 1.08f, 0.94f}));
    // Every performer without a table of its own shares the common one.
    for (int p : {0, 11, 13, 40, 47, 50}) {
        // As with the poses, equal pointers mean one shared table, so editing it changes the
        // travel of every performer that uses it.
        EXPECT_EQ(performer(p).travels().data(), performer(0).travels().data()) << p;
    }
    EXPECT_EQ(performer(50).travel_at(0.25f), (TravelKey{0.25f, 0.6f, 9, 0.9f, 1.12f}));
    for (int p : {12, 23, 41, 48}) EXPECT_NE(performer(p).travels().data(), performer(0).travels().data()) << p;
}

TEST(Delays, SoundFollowsTheReleaseExceptWhereItStartsWithTheAttack) {
    struct Case { int performer; float sound, release; };
    constexpr Case kCases[] = {
        {13, 0.0f, 0.3f}, {14, 0.0f, 0.36f}, {50, 0.0f, 0.0f},
        {0, 0.25f, 0.25f}, {19, 0.14f, 0.14f}, {27, 0.36f, 0.36f}, {38, 0.2f, 0.2f}, {49, 0.26f, 0.26f},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(performer(c.performer).sound_seconds(), c.sound) << c.performer;
        EXPECT_EQ(performer(c.performer).release_seconds(), c.release) << c.performer;
    }
    for (int p = 0; p < kPerformers; ++p) {
        // Performers 13 and 14 sound at 0 but release at 0.3 and 0.36. Performer 50 also sounds at
        // 0, yet it releases then too, so it needs no exception.
        if (p == 13 || p == 14) continue;
        EXPECT_EQ(performer(p).sound_seconds(), performer(p).release_seconds()) << p;
    }
}

}  // namespace
}  // namespace zorv_art::motion
