/*
 * These tests check the task pool and thread priorities from the outside. Promises and shared
 * futures act as gates that hold a job at a known point, so the outcomes don't depend on timing.
 * Results are fetched by calling poll() until it yields a value, and the Linux part compares
 * thread priorities before and after lowering one.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "engine/app.hpp"
#include "engine/thread_name.hpp"

namespace {

using namespace engine;

TEST(Tasks, APolledJobGivesItsResultOnceWithoutBlocking) {
    App app;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    Task<std::string> task = app.world().resource_mut<IoTaskPool>()->spawn([gate] {
        gate.wait();
        return std::string("read");
    });
    // The job can't get past the gate yet, so an empty result here is certain, not a matter of
    // luck.
    EXPECT_EQ(task.poll(), std::nullopt);
    EXPECT_TRUE(task.is_running());
    release.set_value();
    std::optional<std::string> result;
    while (!result) result = task.poll();
    EXPECT_EQ(*result, "read");
    EXPECT_TRUE(task.is_empty());
    EXPECT_EQ(task.poll(), std::nullopt);
}

TEST(Tasks, JobsRunOnSeveralThreads) {
    IoTaskPool pool(2);
    std::promise<void> both;
    std::shared_future<void> gate = both.get_future().share();
    std::promise<void> first_started;
    auto first = pool.spawn([&] {
        first_started.set_value();
        gate.wait();
        return 1;
    });
    // Waiting here makes sure the first job already occupies a thread before the second is
    // spawned.
    first_started.get_future().wait();
    // The second job runs while the first one still waits.
    auto second = pool.spawn([] { return 2; });
    std::optional<int> two;
    while (!two) two = second.poll();
    // The gate opens only after the second result is in; a pool running one job at a time would
    // spin forever in the loop above.
    both.set_value();
    std::optional<int> one;
    while (!one) one = first.poll();
    EXPECT_EQ(*one + *two, 3);
}

#ifdef __linux__
int own_priority() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(Tasks, LoweringAThreadsPriorityReachesTheThreadsItStartsAndNoOtherThread) {
    const int main_before = own_priority();
    // Linux caps the nice value at 19, so a start above 16 would leave less than the full 3 steps.
    if (main_before > 16) GTEST_SKIP() << "the tests run too near the lowest priority";
    int lowered = 0, started = 0;
    std::thread([&] {
        const int before = own_priority();
        thread::lower_priority(3);
        lowered = own_priority() - before;
        std::thread([&] { started = own_priority() - before; }).join();
    }).join();
    EXPECT_EQ(lowered, 3);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(own_priority(), main_before);
}
#endif

}  // namespace
