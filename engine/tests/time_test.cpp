/*
 * Game time, real time and timers are tested here with fixed steps instead of waiting. Inserting
 * TimeStep makes an app update advance by a set amount, so deltas and totals can be compared with
 * known numbers. The timer tests need no app: they tick a timer by hand and read its state after
 * the tick.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/app.hpp"

namespace {

using namespace engine;
using namespace std::chrono_literals;

TEST(Time, TheVirtualClockRunsAtItsRelativeSpeed) {
    struct Case {
        float speed;
        float delta;
        float elapsed;
    };
    // At speed 2, a 100 ms step counts as 0.2 s, and five updates add up to 1 s.
    const Case cases[] = {{1.0f, 0.1f, 0.5f}, {2.0f, 0.2f, 1.0f}, {4.0f, 0.4f, 2.0f}};
    for (const auto& c : cases) {
        App app;
        app.insert_resource(TimeStep{100ms});
        app.world().resource_mut<Time>()->set_relative_speed(c.speed);
        for (int i = 0; i < 5; ++i) app.update();
        const Time& time = app.world().resource<Time>();
        const RealTime& real = app.world().resource<RealTime>();
        EXPECT_FLOAT_EQ(time.delta_secs(), c.delta) << c.speed;
        EXPECT_FLOAT_EQ(time.elapsed_secs(), c.elapsed) << c.speed;
        EXPECT_EQ(time.elapsed(), std::chrono::duration_cast<Duration>(500ms * c.speed)) << c.speed;
        // Real time ignores the relative speed: five steps of 100 ms are 0.5 s in each case.
        EXPECT_FLOAT_EQ(real.elapsed_secs(), 0.5f) << c.speed;
    }
}

TEST(Time, ASpeedChangeTakesEffectOnTheNextFrame) {
    App app;
    app.insert_resource(TimeStep{250ms});
    std::vector<float> deltas;
    // The Local counter keeps its value between runs of the system, so it numbers the frames from
    // 1.
    app.add_systems(Update, [&deltas](ResMut<Time> time, Local<int> frame) {
        deltas.push_back(time->delta_secs());
        if (++*frame == 2) time->set_relative_speed(2.0f);
        if (*frame == 3) time->pause();
    });
    for (int i = 0; i < 4; ++i) app.update();
    // The speed set during frame 2 first shows in frame 3, as 0.5, and the pause set in frame 3
    // makes frame 4 zero; the frame that makes a change keeps the delta it began with.
    EXPECT_EQ(deltas, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.0f}));
}

TEST(Time, TheSteadyClockStartsWithAZeroDelta) {
    App app;
    app.update();
    // No TimeStep is inserted here, and the first update has no earlier moment to measure from, so
    // its delta is zero.
    EXPECT_EQ(app.world().resource<Time>().delta(), Duration{0});
    app.update();
    EXPECT_GE(app.world().resource<RealTime>().elapsed(), Duration{0});
}

struct TickCase {
    Duration delta;
    bool finished;
    bool just_finished;
    float fraction;
};

TEST(Timer, OneShotStopsAtItsDurationAndStaysFinished) {
    Timer timer = Timer::from_seconds(0.5f, TimerMode::Once);
    // The third tick would reach 600 ms but is held at 500. The fourth leaves the timer finished,
    // while just_finished goes back to false because the end was passed one tick earlier.
    const TickCase ticks[] = {
        {200ms, false, false, 0.4f},
        {200ms, false, false, 0.8f},
        {200ms, true, true, 1.0f},
        {200ms, true, false, 1.0f},
    };
    for (const auto& t : ticks) {
        timer.tick(t.delta);
        EXPECT_EQ(timer.finished(), t.finished) << timer.elapsed_secs();
        EXPECT_EQ(timer.just_finished(), t.just_finished) << timer.elapsed_secs();
        EXPECT_FLOAT_EQ(timer.fraction(), t.fraction);
    }
    EXPECT_EQ(timer.elapsed(), 500ms);
    timer.reset();
    EXPECT_FALSE(timer.finished());
    EXPECT_EQ(timer.elapsed(), Duration{0});
}

TEST(Timer, RepeatingWrapsAndCountsLaps) {
    Timer timer(300ms, TimerMode::Repeating);
    struct Lap {
        Duration delta;
        std::uint32_t laps;
        Duration elapsed;
    };
    // Time past the end carries over: 200 + 200 ms is one lap with 100 left. In the last row, 200
    // + 700 ms makes exactly three laps with nothing left.
    const Lap laps[] = {{200ms, 0, 200ms}, {200ms, 1, 100ms}, {100ms, 0, 200ms}, {700ms, 3, 0ms}};
    for (const auto& l : laps) {
        timer.tick(l.delta);
        EXPECT_EQ(timer.times_finished_this_tick(), l.laps) << l.delta.count();
        EXPECT_EQ(timer.just_finished(), l.laps > 0);
        // Unlike a one-shot timer, a repeating one reports finished only for a tick that completed
        // a lap.
        EXPECT_EQ(timer.finished(), l.laps > 0);
        EXPECT_EQ(timer.elapsed(), l.elapsed);
    }
}

TEST(Timer, ZeroLengthAndPausedTimers) {
    Timer zero(Duration{0}, TimerMode::Once);
    // A zero duration counts as complete, where dividing elapsed by duration would be 0/0.
    EXPECT_FLOAT_EQ(zero.fraction(), 1.0f);
    zero.tick(Duration{0});
    // Even a tick of no time finishes a zero-length timer.
    EXPECT_TRUE(zero.just_finished());

    Timer paused = Timer::from_seconds(1.0f, TimerMode::Once);
    paused.pause();
    paused.tick(2s);
    EXPECT_FALSE(paused.finished());
    EXPECT_EQ(paused.elapsed(), Duration{0});
}

TEST(Time, SecondsInSinglePrecisionKeepTheFraction) {
    EXPECT_FLOAT_EQ(seconds_f32(1500ms), 1.5f);
    // Near 360000 a float has steps of 1/32, so the quarter second can be held exactly and the
    // test may ask for strict equality.
    EXPECT_EQ(seconds_f32(std::chrono::hours(100) + 250ms), 360000.25f);
    EXPECT_EQ(from_seconds(0.9), 900ms);
}

}  // namespace
