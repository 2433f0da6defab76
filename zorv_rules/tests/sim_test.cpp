#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "../tools/random_play.hpp"

namespace zorv_rules::sim {
namespace {

// Random legal play across maps, modes and squad counts: the match model's invariants hold
// after every step, every match ends, and a seed replays to the same final match.
TEST(RandomPlay, WholeMatchesKeepTheInvariantsAndReplay) {
    constexpr std::uint64_t kMatches = 150;
    std::map<Mode, int> modes;
    for (std::uint64_t seed = 1; seed <= kMatches; ++seed) {
        const PlayResult first = RandomPlay(seed).play();
        ASSERT_EQ(first.broken, "") << "seed " << seed << " after " << first.steps << " steps";
        const PlayResult again = RandomPlay(seed).play();
        ASSERT_TRUE(again.final_match == first.final_match) << "seed " << seed;
        EXPECT_EQ(again.events, first.events) << "seed " << seed;
        ++modes[first.final_match.mode];
    }
    EXPECT_EQ(modes.size(), 5u);  // every mode was played
}

}  // namespace
}  // namespace zorv_rules::sim
