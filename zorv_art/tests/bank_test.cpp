/*
 * Checks the job runner of the sprite bank: each job runs once, and results come back in list
 * order however the work was spread over threads. Synthetic jobs of very uneven length stress the
 * scheduling, and a few real generators then confirm that the art is the same as in a plain loop.
 * Dispatch order is tested apart from result order, since jobs start by cost but are returned by
 * position. The remaining tests cover the default thread count and empty job lists.
 */
#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#endif

#include <atomic>
#include <cstdint>
#include <vector>

#include "digest.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/effects.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/terrain.hpp"

using namespace zorv_art;

namespace {

// Busy work whose length grows with n and whose result depends on every step.
std::uint64_t spin(std::uint64_t n) {
    std::uint64_t h = 1469598103934665603ull;
    // Each round feeds the previous h into the next, so the rounds cannot be skipped or reordered.
    // The multiplication is unsigned and simply wraps.
    for (std::uint64_t i = 0; i < n; ++i) h = (h ^ i) * 1099511628211ull;
    return h;
}

TEST(BankRun, EachJobOnceResultsInListOrder) {
    // Lengths spread over four orders of magnitude, costs unrelated to list order.
    const std::uint64_t lengths[] = {10, 200000, 3, 40000, 1, 900000, 77, 5000, 123456, 2, 60000, 8};
    // Atomic because jobs on different threads add to it. The vector is sized up front, since
    // atomics can be neither copied nor moved into place.
    std::vector<std::atomic<int>> runs(std::size(lengths));
    std::vector<bank::Job<bank::Slot>> jobs;
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        // Dividing by 1000 gives costs such as 900 and 200 but also several ties at 0. The index
        // is captured by value because the loop variable is gone when the job runs; the arrays are
        // captured by reference and must outlive every run.
        jobs.push_back({static_cast<std::uint32_t>(lengths[i] / 1000), [&, i] {
                            runs[i] += 1;
                            Image image = Image::blank(1, 1);
                            const std::uint64_t h = spin(lengths[i]);
                            image.set(0, 0, {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(h), 0, 255});
                            if (i % 3 == 0) return bank::Slot{image};
                            // Here i % 3 is 1 or 2, so the vector is never empty and front() below
                            // is valid.
                            return bank::Slot{std::vector<Image>(i % 3, image)};
                        }});
    }
    const std::vector<bank::Slot> one = bank::run<bank::Slot>(jobs, 1);
    for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
        // The counters still hold the runs of the previous pass, at first those of the
        // single-threaded baseline.
        for (auto& r : runs) r = 0;
        const std::vector<bank::Slot> got = bank::run<bank::Slot>(jobs, threads);
        ASSERT_EQ(got.size(), jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "job " << i << " on " << threads << " threads";
            const Image& first = i % 3 == 0 ? std::get<Image>(got[i]) : std::get<std::vector<Image>>(got[i]).front();
            // The first channel holds the job's own index, so a result stored in the wrong place
            // is noticed.
            EXPECT_EQ(first.at(0, 0)[0], i) << threads;
        }
        EXPECT_EQ(got, one) << threads;
    }
}

TEST(BankRun, LongestFirstTiesInListOrder) {
    const std::uint32_t costs[] = {3, 9, 3, 0, 9, 5};
    // The two 9s come first as 1 and 4, then the 5, then the two 3s as 0 and 2, and the 0 last.
    EXPECT_EQ(bank::dispatch_order(costs), (std::vector<std::size_t>{1, 4, 5, 0, 2, 3}));
    EXPECT_TRUE(bank::dispatch_order(std::span<const std::uint32_t>{}).empty());
    // With one thread the jobs run on the calling thread in dispatch order.
    std::vector<std::size_t> seen;
    // Appending without a lock is fine only because a thread count of 1 keeps the calls on this
    // thread.
    bank::for_each(bank::dispatch_order(costs), 1, [&](std::size_t i) { seen.push_back(i); });
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 4, 5, 0, 2, 3}));
    EXPECT_GE(bank::default_threads(), 1u);
}

#ifdef __linux__
TEST(BankRun, DefaultThreadsAreTheProcessorsThisThreadMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor already allowed, as processor 0 may be outside this thread's mask.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Kept in a variable so that the full mask is restored before any check can fail. The second
    // call then shows that the count follows the mask and is not remembered.
    const unsigned held = bank::default_threads();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(bank::default_threads(), static_cast<unsigned>(CPU_COUNT(&before)));
}
#endif

// A handful of real generators of each slot type: the same slots on any thread count as in a
// plain loop.
TEST(BankRun, RealGeneratorsSameOnAnyThreadCount) {
    const std::vector<bank::Job<bank::Slot>> jobs = {
        {1, [] { return bank::Slot{shockwave_frames()}; }},
        {2, [] { return bank::Slot{lowland_image(2)}; }},
        {9, [] { return bank::Slot{robot::Robot::layers({14})}; }},
        {3, [] { return bank::Slot{preview::map_preview_image(3)}; }},
        {4, [] {
             const std::optional<Layers> art = creature_art(39);
             // Stops with a message if the creature has no art, before the optional is
             // dereferenced.
             engine::ensure(art.has_value(), "a creature has creature art");
             return bank::Slot{*art};
         }},
    };
    std::vector<bank::Slot> plain;
    for (const bank::Job<bank::Slot>& j : jobs) plain.push_back(j.make());
    for (const unsigned threads : {1u, 2u, 8u}) EXPECT_EQ(bank::run<bank::Slot>(jobs, threads), plain) << threads;
}

TEST(BankRun, NoJobsNoThreads) {
    EXPECT_TRUE(bank::run<Image>(std::span<const bank::Job<Image>>{}, 8).empty());
    // A thread count of 0 must also be accepted when there is nothing to render.
    EXPECT_TRUE(chassis::render_all({}, 0).empty());
}

}  // namespace
