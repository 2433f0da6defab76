#pragma once
// Clocks and timers. `Time` is the virtual clock the game runs on: each frame it advances by
// the real frame time times its relative speed. `RealTime` follows the wall regardless of
// speed. Both are resources updated at the start of every frame (the First stage); `TimeStep`
// chooses between the steady clock and a fixed step per frame (tests, recordings).

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

using Duration = std::chrono::nanoseconds;

// Seconds of a duration in single precision: whole seconds plus the fraction, each rounded
// once, so long runs keep their sub-second precision.
float seconds_f32(Duration d);
// A duration from seconds; stops the program for a negative or non-finite value.
Duration from_seconds(double seconds);

class Clock {
public:
    Duration delta() const { return delta_; }
    Duration elapsed() const { return elapsed_; }
    float delta_secs() const { return delta_secs_; }
    float elapsed_secs() const { return elapsed_secs_; }
    double elapsed_secs_f64() const { return static_cast<double>(elapsed_.count()) / 1e9; }

    void advance(Duration delta);

private:
    Duration delta_{0};
    Duration elapsed_{0};
    float delta_secs_ = 0.0f;
    float elapsed_secs_ = 0.0f;
};

struct RealTime : Clock {
    // The steady-clock instant of the last update, none before the first.
    std::optional<std::chrono::steady_clock::time_point> last_update;
};

class Time : public Clock {
public:
    float relative_speed() const { return relative_speed_; }
    // Stops the program for a negative or non-finite speed.
    void set_relative_speed(float speed);
    bool is_paused() const { return paused_; }
    void pause() { paused_ = true; }
    void unpause() { paused_ = false; }

    // Advances by the real frame time scaled by the relative speed (nothing while paused).
    void advance_scaled(Duration real_delta);

private:
    float relative_speed_ = 1.0f;
    bool paused_ = false;
};

// How the clocks advance each frame: by the steady clock (the first frame then has a zero
// delta), or by a fixed real step every frame.
struct TimeStep {
    std::optional<Duration> manual;
};

class World;
// The First-stage system that advances RealTime and Time.
void update_time(World& world);

enum class TimerMode : std::uint8_t { Once, Repeating };

// Counts up to a duration. A one-shot timer stops at its duration and stays finished; a
// repeating one wraps and is finished only in the tick that wrapped.
class Timer {
public:
    Timer() = default;
    Timer(Duration duration, TimerMode mode) : duration_(duration), mode_(mode) {}
    static Timer from_seconds(float seconds, TimerMode mode);

    Timer& tick(Duration delta);

    bool finished() const { return finished_; }
    bool just_finished() const { return times_finished_this_tick_ > 0; }
    // How many times the timer reached its duration in the last tick (a repeating timer can
    // pass it several times in one long tick).
    std::uint32_t times_finished_this_tick() const { return times_finished_this_tick_; }

    Duration duration() const { return duration_; }
    Duration elapsed() const { return elapsed_; }
    float elapsed_secs() const { return seconds_f32(elapsed_); }
    Duration remaining() const { return duration_ - elapsed_; }
    // Elapsed over duration, from 0 to 1; 1 for a zero-length timer.
    float fraction() const;
    TimerMode mode() const { return mode_; }
    bool is_paused() const { return paused_; }

    void pause() { paused_ = true; }
    void unpause() { paused_ = false; }
    void reset();
    void set_duration(Duration duration) { duration_ = duration; }
    void set_elapsed(Duration elapsed) { elapsed_ = elapsed; }

    friend bool operator==(const Timer&, const Timer&) = default;

private:
    Duration duration_{0};
    Duration elapsed_{0};
    TimerMode mode_ = TimerMode::Once;
    bool finished_ = false;
    bool paused_ = false;
    std::uint32_t times_finished_this_tick_ = 0;
};

}  // namespace engine
