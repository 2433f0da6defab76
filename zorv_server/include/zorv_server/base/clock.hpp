#pragma once
// Wall time as the server reads it. Every expiry and wait goes through a Clock, so tests move
// time by hand instead of waiting for it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace zorv_server {

using Time = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Time now() const = 0;
};

class SystemClock final : public Clock {
public:
    Time now() const override { return std::chrono::system_clock::now(); }
};

// A clock that moves only when told; safe to read from every thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Time start = Time(std::chrono::seconds(1'800'000'000))) : at_(start.time_since_epoch().count()) {}
    Time now() const override { return Time(Time::duration(at_.load())); }
    void advance(std::chrono::system_clock::duration by) { at_ += by.count(); }

private:
    std::atomic<Time::rep> at_;
};

// Whole seconds since 1970.
std::int64_t unix_seconds(Time t);
// Milliseconds since 1970.
std::int64_t unix_ms(Time t);
// RFC 3339 in UTC with milliseconds: "2026-12-16T22:59:30.123Z".
std::string rfc3339(Time t);

}  // namespace zorv_server
