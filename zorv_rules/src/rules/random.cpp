/*
 * Gives each kind of draw its own stream by mixing a constant for that purpose into the match
 * seed, while main_stream takes the seed as it is. Repeated draws also mix in a counter or round.
 * Reusing a seed repeats the draws.
 */
#include "zorv_rules/rules/random.hpp"

#include "engine/check.hpp"

namespace zorv_rules::rules {

// The remainder lies in 0 to n - 1: a raw 13 with n = 5 gives 3.
std::uint64_t SplitMix64::below(std::uint64_t n) {
    engine::ensure(n != 0, "a draw modulo 0");
    return next() % n;
}

SplitMix64 base_placement_stream(std::uint64_t seed) { return {seed ^ streams::base_placement}; }

SplitMix64 capture_area_stream(std::uint64_t seed, std::uint32_t draw) {
    return {(std::uint64_t{draw} * streams::golden) ^ seed ^ streams::capture_area};
}

SplitMix64 stream_switch_stream(std::uint64_t seed) { return {seed ^ streams::stream_switch}; }

SplitMix64 stream_layout_stream(std::uint64_t seed) { return {seed ^ streams::stream_layout}; }

SplitMix64 main_stream(std::uint64_t seed) { return {seed}; }

SplitMix64 creature_kind_stream(std::uint64_t seed) { return {seed ^ streams::creature_kinds}; }

SplitMix64 payload_stream(std::uint64_t seed) { return {seed ^ streams::payload_drop}; }

SplitMix64 creature_plan_stream(std::uint64_t seed, std::uint32_t round) {
    return {seed ^ (std::uint64_t{round} * streams::creature_plans)};
}

}  // namespace zorv_rules::rules
