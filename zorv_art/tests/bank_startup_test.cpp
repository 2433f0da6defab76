// The start-up list: every generator call of the sprite bank once, in step order, and the same
// bytes for any thread count.

#include <gtest/gtest.h>

#include <array>
#include <variant>

#include "slot_digest.hpp"
#include "zorv_art/bank.hpp"

using namespace zorv_art;
using bank::Step;

namespace {

TEST(StartupList, EveryCallOnceInStepOrder) {
    const std::vector<bank::Listed> list = bank::startup_list();
    // Indexed by the numeric value of the step, so each enumerator must be below kSteps.
    std::array<std::size_t, bank::kSteps> counts{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        ++counts[static_cast<std::size_t>(list[i].step)];
        if (i > 0) {
            // Equal neighbours are allowed, since a step usually holds several jobs; only a drop
            // back to an earlier step fails.
            EXPECT_LE(list[i - 1].step, list[i].step) << "job " << i << " out of step order";
        }
    }
    struct Want {
        Step step;
        std::size_t jobs;
    };
    // The 230 health bars match one bar for each current value from 0 to m, for maxima m from 1 to
    // 20: 210 + 20.
    const Want wants[] = {
        {Step::Robots, 39},      {Step::HealthBars, 230}, {Step::Smears, 1},      {Step::Creatures, 12},
        {Step::Maps, 4},         {Step::Overlays, 7},     {Step::Effects, 106},   {Step::Obstacles, 8},
        {Step::TileEffects, 14}, {Step::CaptureArea, 18}, {Step::Statuses, 4},    {Step::Items, 5},
        {Step::SquadArt, 4},     {Step::Wades, 4},        {Step::Falls, 10},      {Step::Sources, 8},
        {Step::Icons, 20},
    };
    std::size_t total = 0;
    for (const Want& w : wants) {
        EXPECT_EQ(counts[static_cast<std::size_t>(w.step)], w.jobs) << "step " << static_cast<int>(w.step);
        total += w.jobs;
    }
    // Catches jobs in a step the table does not name. The rows add up to 494, so such a job would
    // make the list longer than the total.
    EXPECT_EQ(list.size(), total);
}

TEST(StartupList, StreamSlotsByBiome) {
    // Slot i is stream kind i; tundra's two kinds come in slot order, water before ice.
    const std::array<std::array<bool, bank::kStreamSlots>, 4> flows = {{
        {false, true, false, false, false},
        {false, false, true, false, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
    }};
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t kind = 0; kind < bank::kStreamSlots; ++kind)
            EXPECT_EQ(bank::flows_in(biome, kind), flows[biome][kind]) << int(biome) << "," << int(kind);
    // Biome 3 has no sources even though the table above gives it a stream in slot 4, so one
    // cannot be derived from the other.
    EXPECT_FALSE(bank::has_sources(3));
    EXPECT_TRUE(bank::has_sources(2));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers slow the generators a great deal and each count repeats the whole list, so only the
// single-threaded and the smallest parallel run are kept.
constexpr unsigned kThreadCounts[] = {1, 2};
#else
constexpr unsigned kThreadCounts[] = {1, 2, 3, 8};
#endif

TEST(StartupList, SameBytesOnAnyThreadCount) {
    const std::vector<bank::Job<bank::Slot>> jobs = bank::jobs_of(bank::startup_list());
    std::vector<bank::Slot> plain;
    plain.reserve(jobs.size());
    for (const bank::Job<bank::Slot>& job : jobs) plain.push_back(job.make());
    // The reference comes from a plain loop that does not go through bank::run, so a fault shared
    // by all thread counts would still show.
    const std::uint64_t expected = slot_digest::of(plain);
    // Only the digest is needed from here on, so the reference slots are released before each run
    // builds a full set of its own.
    plain.clear();
    for (const unsigned threads : kThreadCounts) EXPECT_EQ(slot_digest::of(bank::run<bank::Slot>(jobs, threads)), expected) << threads;
}

// Valid biomes are 0 to 3, so 4 is the first bad one. The call must end the process with a message
// containing this text.
TEST(StartupListDeath, MapArtOfAnUnknownBiomeStops) { EXPECT_DEATH((void)bank::map_pictures(4), "biome 4"); }

}  // namespace
