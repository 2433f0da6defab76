/*
 * Moves a world's clocks on by one step and ticks timers by given steps. update_time() takes the
 * step from TimeStep when that is set by hand, otherwise from the steady clock, and gives it
 * unchanged to RealTime, then paused or scaled to Time. Clocks add up whole nanoseconds and derive
 * float seconds afresh from the total, so float rounding does not pile up.
 */
#include "engine/time.hpp"

#include <cmath>

#include "engine/check.hpp"
#include "engine/world.hpp"

namespace engine {

float seconds_f32(Duration d) {
    // Seconds and remainder are converted apart: 1'500'000'000 ns gives 1 + 0.5.
    const auto whole = d.count() / 1'000'000'000;
    const auto nanos = d.count() % 1'000'000'000;
    return static_cast<float>(whole) + static_cast<float>(nanos) / 1e9f;
}

Duration from_seconds(double seconds) {
    ensure(std::isfinite(seconds) && seconds >= 0.0, "a duration must be finite and not negative");
    return Duration(std::llround(seconds * 1e9));
}

void Clock::advance(Duration delta) {
    delta_ = delta;
    elapsed_ += delta;
    delta_secs_ = seconds_f32(delta_);
    elapsed_secs_ = seconds_f32(elapsed_);
}

void Time::set_relative_speed(float speed) {
    ensure(std::isfinite(speed) && speed >= 0.0f, "the clock speed must be finite and not negative");
    relative_speed_ = speed;
}

void Time::advance_scaled(Duration real_delta) {
    if (paused_) {
        // Advancing by zero clears the previous delta, which would otherwise be read again while
        // paused.
        advance(Duration{0});
        return;
    }
    const double scaled = static_cast<double>(real_delta.count()) * static_cast<double>(relative_speed_);
    advance(Duration(std::llround(scaled)));
}

void update_time(World& world) {
    auto real = world.resource_mut<RealTime>();
    const auto* step = world.get_resource<TimeStep>();
    Duration delta{0};
    if (step != nullptr && step->manual) {
        delta = *step->manual;
    } else {
        const auto now = std::chrono::steady_clock::now();
        // The first reading has nothing to compare with, so its delta stays zero.
        if (real->last_update) delta = std::chrono::duration_cast<Duration>(now - *real->last_update);
        real->last_update = now;
    }
    real->advance(delta);
    real.mark_changed();
    auto time = world.resource_mut<Time>();
    time->advance_scaled(delta);
    time.mark_changed();
}

Timer Timer::from_seconds(float seconds, TimerMode mode) {
    return Timer(engine::from_seconds(static_cast<double>(seconds)), mode);
}

Timer& Timer::tick(Duration delta) {
    if (paused_) {
        times_finished_this_tick_ = 0;
        if (mode_ == TimerMode::Repeating) finished_ = false;
        return *this;
    }
    // A timer that does not repeat stays finished, but the finish is counted in one tick only.
    if (mode_ != TimerMode::Repeating && finished_) {
        times_finished_this_tick_ = 0;
        return *this;
    }
    elapsed_ += delta;
    if (elapsed_ >= duration_) {
        if (mode_ == TimerMode::Repeating) {
            if (duration_.count() == 0) {
                times_finished_this_tick_ = 1;
                elapsed_ = Duration{0};
            } else {
                // A long step can finish several laps: 7 s elapsed on a 2 s timer counts 3 and
                // leaves 1 s. The count is capped at what 32 bits hold.
                const auto laps = elapsed_ / duration_;
                times_finished_this_tick_ =
                    laps > 0xffff'ffff ? 0xffff'ffffu : static_cast<std::uint32_t>(laps);
                elapsed_ %= duration_;
            }
        } else {
            times_finished_this_tick_ = 1;
            elapsed_ = duration_;
        }
        finished_ = true;
    } else {
        times_finished_this_tick_ = 0;
        finished_ = false;
    }
    return *this;
}

float Timer::fraction() const {
    // A zero duration counts as complete, which also avoids dividing by zero.
    if (duration_.count() == 0) return 1.0f;
    return static_cast<float>(static_cast<double>(elapsed_.count()) /
                              static_cast<double>(duration_.count()));
}

void Timer::reset() {
    elapsed_ = Duration{0};
    finished_ = false;
    times_finished_this_tick_ = 0;
}

}  // namespace engine
