#pragma once
// The one float-to-integer conversion of the program. A plain C++ cast is undefined out of
// range; this one truncates toward zero, clamps to the target's range and maps NaN to 0, so
// "clamped casts" in pictures, sounds and rules give the same result on every build.

#include <cmath>
#include <concepts>
#include <limits>

namespace engine {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) noexcept {
    if (value != value) return To{0};  // NaN
    constexpr auto lo = std::numeric_limits<To>::min();
    constexpr auto hi = std::numeric_limits<To>::max();
    // Compare in long double so the bounds of 64-bit targets are exact.
    const long double v = static_cast<long double>(value);
    if (v <= static_cast<long double>(lo)) return lo;
    if (v >= static_cast<long double>(hi)) return hi;
    return static_cast<To>(value);
}

}  // namespace engine
