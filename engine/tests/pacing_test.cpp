// Frame pacing: the waits the runner computes from the last wake and the event time-outs the window is given;
// where a fixed frame is shown in the window.

#include <gtest/gtest.h>

#include <array>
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

TEST(Pacing, WaitsWhatIsLeftSinceTheLastWake) {
    struct Case {
        std::chrono::nanoseconds woke, now, left;
    };
    const Case cases[] = {
        {100ms, 100ms, 16'666'667ns},  // no work yet: the whole interval
        {100ms, 110ms, 6'666'667ns},   // ten of it spent on the frame
        {100ms, 116'666'666ns, 1ns},
        {100ms, 116'666'667ns, 0ns},  // exactly the interval
        {100ms, 190ms, 0ns},          // a slow frame: no wait at all
        {100ms, 90ms, 16'666'667ns},  // a clock that went back never waits longer
    };
    for (const auto& c : cases)
        EXPECT_EQ(window::wait_left(16'666'667ns, c.woke, c.now), c.left) << (c.now - c.woke).count();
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

TEST(FixedFrame, ShownWholeScaledToFitAndCentred) {
    struct Case {
        ui::Vec2 frame, drawable;
        window::ShownFrame shown;
    };
    const Case cases[] = {
        {{2560, 1440}, {2560, 1440}, {0, 0, 2560, 1440}},
        {{2560, 1440}, {1422, 800}, {0, 0.0625f, 1422, 799.875f}},  // a hair lower than the window
        {{96, 64}, {64, 32}, {8, 0, 48, 32}},                       // bars left and right
        {{96, 64}, {48, 64}, {0, 16, 48, 32}},                      // bars above and below
        {{0, 64}, {48, 64}, {0, 0, 48, 64}},                        // no frame: the whole window
    };
    for (const auto& c : cases) {
        const auto got = window::fit_frame(c.frame, c.drawable);
        EXPECT_EQ((std::array{got.x, got.y, got.width, got.height}),
                  (std::array{c.shown.x, c.shown.y, c.shown.width, c.shown.height}))
            << c.frame.x << "x" << c.frame.y << " in " << c.drawable.x << "x" << c.drawable.y;
    }
}

}  // namespace
