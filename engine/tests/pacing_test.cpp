// Frame pacing: the waits the runner computes from the last wake and the event time-outs the window is given;
// where a fixed frame is shown in the window.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <vector>

#include "engine/window.hpp"

namespace {

using namespace engine;
using namespace std::chrono_literals;

// The runner's step to the next frame on a clock that moves only when told: the event wait for
// what is left of the interval since the last frame was due, in whole milliseconds, then (unless
// `rest` is off) the rest of it; then it works out when this frame was due.
void wake(std::chrono::nanoseconds& now, std::chrono::nanoseconds& due, bool rest = true) {
    now += window::event_timeout(window::wait_left(16'666'667ns, due, now));
    if (rest) now += window::wait_left(16'666'667ns, due, now);
    due = window::due_at(due, 16'666'667ns, now);
}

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

TEST(Pacing, AFrameIsHeldUntilTheTimeByWhichNineInTenRecentFramesWereReady) {
    struct Case {
        const char* what;
        std::vector<std::chrono::nanoseconds> recent;
        std::chrono::nanoseconds took, wait, held;
    };
    const auto times = [](std::size_t n, std::chrono::nanoseconds each, std::size_t m = 0, std::chrono::nanoseconds then = {}) {
        std::vector<std::chrono::nanoseconds> out(n, each);
        out.insert(out.end(), m, then);
        return out;
    };
    const Case cases[] = {
        {"no frames yet", {}, 4ms, 16'666'667ns, 0ns},
        {"one frame", {10ms}, 4ms, 16'666'667ns, 6ms},
        {"ready later than the recent ones", times(60, 10ms), 14ms, 16'666'667ns, 0ns},
        {"six slow frames in sixty are left out", times(54, 8ms, 6, 30ms), 5ms, 16'666'667ns, 3ms},
        {"seven are not", times(53, 8ms, 7, 30ms), 5ms, 16'666'667ns, 7'500'000ns},
        {"at most three quarters of the wait", times(60, 20ms), 5ms, 16'666'667ns, 7'500'000ns},
        {"unfocused", times(60, 20ms), 5ms, 33'333'333ns, 15ms},
        {"only the last sixty count", times(60, 30ms, 60, 9ms), 2ms, 16'666'667ns, 7ms},
        {"a pacing without waits", times(60, 9ms), 2ms, 0ns, 0ns},
    };
    for (const auto& c : cases) {
        window::SteadyShow show;
        for (const auto took : c.recent) show.hold(took, c.wait);
        EXPECT_EQ(show.hold(c.took, c.wait), c.held) << c.what;
    }
}

// The runner's loop on a clock: a frame wakes when what was left of the last interval has passed,
// works, is held, and is shown. Work that differs from frame to frame reaches the screen evenly.
TEST(Pacing, FramesWhoseWorkDiffersAreShownEvenlySpaced) {
    const std::chrono::nanoseconds work[] = {4ms, 5ms, 11ms, 4ms, 10ms, 6ms, 4ms, 12ms, 5ms, 4ms};
    const auto shows = [&](bool held) {
        window::SteadyShow show;
        std::vector<std::chrono::nanoseconds> at;
        std::chrono::nanoseconds now{0}, due{0};
        for (std::size_t f = 0; f < 200; ++f) {
            if (f > 0) wake(now, due);
            now += work[f % std::size(work)];
            if (held) now += show.hold(now - due, 16'666'667ns);
            at.push_back(now);
        }
        // The widest difference from the interval once sixty frames have been seen.
        std::chrono::nanoseconds widest{0};
        for (std::size_t f = 61; f < at.size(); ++f)
            widest = std::max(widest, std::chrono::abs(at[f] - at[f - 1] - 16'666'667ns));
        return widest;
    };
    EXPECT_EQ(shows(false), 8ms);  // shown when ready: 12 ms of work after 4 comes 24.7 ms later
    EXPECT_LE(shows(true), 1ms);    // only the one frame later than nine in ten moves
}

TEST(Pacing, AWakeIsDueOneWaitAfterTheLastWasDue) {
    struct Case {
        const char* what;
        std::chrono::nanoseconds woke, due;
    };
    const Case cases[] = {
        {"on time", 116'666'667ns, 116'666'667ns},
        {"late: due on time", 125ms, 116'666'667ns},
        {"early, on an event", 105ms, 105ms},
        {"late by a whole wait", 133'333'334ns, 116'666'667ns},
        {"later than that starts anew", 133'333'335ns, 133'333'335ns},
    };
    for (const auto& c : cases) EXPECT_EQ(window::due_at(100ms, 16'666'667ns, c.woke), c.due) << c.what;
}

// Frames that run late now and then, on a clock: the ones after them wait less, so the frames
// keep their rate while their work is under the interval on the whole. A stall is not made up.
TEST(Pacing, LateFramesAreMadeUpButAStallIsNot) {
    const auto wakes = [](const std::vector<std::chrono::nanoseconds>& work, std::size_t frames) {
        std::vector<std::chrono::nanoseconds> at;
        std::chrono::nanoseconds now{0}, due{0};
        for (std::size_t f = 0; f < frames; ++f) {
            if (f > 0) wake(now, due);
            at.push_back(now);
            now += work[f % work.size()];
        }
        return at;
    };
    // 22 and 10 ms in turn: 16 on the whole. Counted from each wake, a frame pair took 38.7 ms.
    const auto uneven = wakes({22ms, 10ms}, 121);
    EXPECT_EQ(uneven.back() - uneven.front(), 120 * 16'666'667ns);
    // One frame of 100 ms among short ones: the next starts at once, then one wait apart again.
    std::vector<std::chrono::nanoseconds> stall(30, 5ms);
    stall[10] = 100ms;
    const auto after = wakes(stall, 20);
    EXPECT_EQ(after[11] - after[10], 100ms);
    for (std::size_t f = 12; f < after.size(); ++f) EXPECT_EQ(after[f] - after[f - 1], 16'666'667ns) << f;
}

// Frames whose work leaves a wait that is not whole milliseconds: woken by the event wait alone,
// each takes its early wake as its due time and the frames come 61.4 a second; waiting the rest,
// they keep to the interval exactly.
TEST(Pacing, FramesComeOneIntervalApartNotAtTheEventWaitsWholeMilliseconds) {
    const auto span = [](bool rest) {
        std::chrono::nanoseconds now{0}, due{0};
        for (std::size_t f = 0; f < 600; ++f) {
            if (f > 0) wake(now, due, rest);
            now += f % 3 == 0 ? 4'300'000ns : 7'900'000ns;
        }
        return due;
    };
    EXPECT_LT(span(false), 599 * 16'666'667ns - 100ms);
    EXPECT_EQ(span(true), 599 * 16'666'667ns);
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
