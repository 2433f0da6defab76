#pragma once
// The recipe notation in code, shared by the catalogue and the family files, and the shaping
// steps that are not a tremolo.

#include <cstddef>
#include <numbers>
#include <span>

#include "zorv_sound/lib.hpp"

namespace zorv_sound::recipe {

inline constexpr bool kShort = true;
inline constexpr bool kLong = false;
inline constexpr bool kVibrato = true;
inline constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

constexpr Wave pulse(float duty) { return Wave::pulse(duty); }
inline constexpr Wave tri = Wave::triangle();

inline float at(int k) { return static_cast<float>(k); }

// +1 from 0 up, -1 below.
inline float sgn(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// The recipe jitter for a fixed key plus a loop counter.
inline float jitter(std::uint32_t key, int k) { return hash_unit(key + static_cast<std::uint32_t>(k)); }

// Every sample i times floor + swing·|sin((i/32000)·rate)|, rate in radians per second: a
// swell that never inverts the layer.
void swell(Mix& layer, float floor, float swing, float rate);

// A row of noise bursts at fixed starts and clocks through one filter and envelope; the
// k-th burst's gain is gain(k).
struct Burst {
    float start, clock;
};
template <class Gain>
void bursts(Mix& m, std::span<const Burst> row, float filter, bool short_mode, const Envelope& e, Gain gain) {
    for (std::size_t k = 0; k < row.size(); ++k) {
        m.noise(row[k].start, 0.0f, row[k].clock, filter, e, gain(static_cast<int>(k)), short_mode);
    }
}

// Plays the layer backwards: what began its voices now ends it.
void reverse(Mix& layer);

}  // namespace zorv_sound::recipe
