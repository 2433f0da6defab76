/*
 * Pins the exact numbers the SplitMix64 generator draws and the starting state each stream derives
 * from a seed, so that a changed constant or formula fails here.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "zorv_rules/rules/random.hpp"

namespace {

using zorv_rules::rules::SplitMix64;

TEST(SplitMix64, KnownValuesFromStateZero) {
    SplitMix64 rng{0};
    EXPECT_EQ(rng.next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(rng.next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(rng.state, 2 * 0x9e3779b97f4a7c15ULL);
}

TEST(SplitMix64, BelowIsTheDrawModuloN) {
    SplitMix64 a{12345}, b{12345};
    // Both generators share a seed, so below(n) must use exactly one draw per call to stay in
    // step, even for n = 1, where the result can only be 0.
    for (std::uint64_t n : {1ULL, 2ULL, 3ULL, 7ULL, 1000000007ULL}) EXPECT_EQ(a.below(n), b.next() % n) << n;
}

TEST(Streams, EachPurposeStartsFromItsOwnConstant) {
    namespace r = zorv_rules::rules;
    const std::uint64_t seed = 0x0123456789abcdefULL;
    EXPECT_EQ(r::main_stream(seed).state, seed);
    EXPECT_EQ(r::base_placement_stream(seed).state, seed ^ 0xbb67ae8584caa73bULL);
    EXPECT_EQ(r::stream_switch_stream(seed).state, seed ^ 0x510e527fade682d1ULL);
    EXPECT_EQ(r::stream_layout_stream(seed).state, seed ^ 0x6a09e667f3bcc909ULL);
    EXPECT_EQ(r::creature_kind_stream(seed).state, seed ^ 0x5deece66d1ce4e5bULL);
    EXPECT_EQ(r::payload_stream(seed).state, seed ^ 0x1f83d9abfb41bd6bULL);
    // Draw numbers and rounds multiply with wrapping.
    EXPECT_EQ(r::capture_area_stream(seed, 3).state, (3 * 0x9e3779b97f4a7c15ULL) ^ seed ^ 0x3c6ef372fe94f82bULL);
    // The largest 32-bit number is widened before the multiply; a product cut to 32 bits would
    // give another state.
    EXPECT_EQ(r::creature_plan_stream(seed, 0xffffffffu).state, seed ^ (0xffffffffULL * 0xd1b54a32d192ed03ULL));
}

}  // namespace
