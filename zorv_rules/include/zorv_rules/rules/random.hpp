#pragma once
// The one source of randomness in the rules: SplitMix64 steps on a 64-bit state. Every purpose
// starts its own state from the match seed and a constant of its own, so a draw for one purpose
// never shifts the draws of another, and client and server draw the same numbers.

#include <cstdint>

namespace zorv_rules::rules {

struct SplitMix64 {
    std::uint64_t state = 0;

    // Advances the state by one step and returns the mixed value.
    constexpr std::uint64_t next() noexcept {
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // One draw modulo n; n must not be 0.
    std::uint64_t below(std::uint64_t n);

    friend bool operator==(const SplitMix64&, const SplitMix64&) = default;
};

// The constant each purpose combines with the match seed.
namespace streams {
inline constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;
inline constexpr std::uint64_t base_placement = 0xbb67ae8584caa73bULL;
inline constexpr std::uint64_t capture_area = 0x3c6ef372fe94f82bULL;
inline constexpr std::uint64_t stream_switch = 0x510e527fade682d1ULL;
inline constexpr std::uint64_t stream_layout = 0x6a09e667f3bcc909ULL;
inline constexpr std::uint64_t creature_kinds = 0x5deece66d1ce4e5bULL;
inline constexpr std::uint64_t payload_drop = 0x1f83d9abfb41bd6bULL;
inline constexpr std::uint64_t creature_plans = 0xd1b54a32d192ed03ULL;
}  // namespace streams

// Flag bases and towers: one state for the whole of preparing a mode.
SplitMix64 base_placement_stream(std::uint64_t seed);
// The capture area for draw number `draw`: exactly one draw is made from it.
SplitMix64 capture_area_stream(std::uint64_t seed, std::uint32_t draw);
// Whether a "random" stream choice lays a stream: one draw.
SplitMix64 stream_switch_stream(std::uint64_t seed);
// The stream's orientation, lane and bends.
SplitMix64 stream_layout_stream(std::uint64_t seed);
// Obstacles, the seat shuffle, creature positions and the item of a generated board.
SplitMix64 main_stream(std::uint64_t seed);
// The kinds of the creatures of a generated board.
SplitMix64 creature_kind_stream(std::uint64_t seed);
// Where a payload dropped without a usable tile goes.
SplitMix64 payload_stream(std::uint64_t seed);
// The creatures' plans of a round, shared by all creatures of that round.
SplitMix64 creature_plan_stream(std::uint64_t seed, std::uint32_t round);

}  // namespace zorv_rules::rules
