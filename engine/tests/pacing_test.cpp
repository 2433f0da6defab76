// Frame pacing: the waits the runner computes and the event time-outs the window is given.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "engine/window.hpp"

namespace {

using namespace engine;
using namespace std::chrono_literals;

TEST(Pacing, WaitsFollowFocus) {
    const window::FramePacing standard;
    EXPECT_EQ(standard.wait(true), 16'666'667ns);
    EXPECT_EQ(standard.wait(false), 33'333'333ns);
}

TEST(Pacing, TimeoutsNeverPassTheWait) {
    struct Case {
        std::chrono::nanoseconds wait;
        std::chrono::milliseconds timeout;
    };
    const Case cases[] = {
        {16'666'667ns, 16ms}, {33'333'333ns, 33ms}, {20ms, 20ms},           {999'999ns, 0ms},
        {0ns, 0ms},           {-5ms, 0ms},          {std::chrono::hours(10'000), std::chrono::milliseconds(INT_MAX)},
    };
    for (const auto& c : cases) EXPECT_EQ(window::event_timeout(c.wait), c.timeout) << c.wait.count();
}

}  // namespace
