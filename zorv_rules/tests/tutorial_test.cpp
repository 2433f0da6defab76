// The tutorial script: every step applies in order, and progress is found from the match alone.

#include <gtest/gtest.h>

#include "zorv_rules/tutorial.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::tutorial {
namespace {

using rules::Match;
using rules::Phase;

TEST(Tutorial, EveryStepAppliesInOrderAndReportsItsProgress) {
    Match m = start();
    EXPECT_EQ(m.phase, Phase::Deploy);
    EXPECT_EQ(m.seed, 0u);
    for (std::size_t k = 0; k < kSteps; ++k) {
        ASSERT_EQ(progress(m), k);
        ASSERT_EQ(next(m), script()[k]);
        if (k == 12) {
            EXPECT_EQ(m.phase, Phase::AwaitAct);
        }
        ASSERT_TRUE(script()[k].apply(m)) << "step " << k;
    }
    EXPECT_EQ(progress(m), kSteps);
    EXPECT_EQ(next(m), std::nullopt);
}

// A tutorial played online arrives as the server's state, which drops board-generation
// settings; its progress must still be found at every step.
TEST(Tutorial, ProgressHoldsForTheMatchReadBackFromItsState) {
    Match m = start();
    for (std::size_t k = 0; k < kSteps; ++k) {
        const auto back = wire::from_state(wire::to_state(m));
        ASSERT_TRUE(back.has_value()) << back.error();
        ASSERT_EQ(progress(*back), k);
        ASSERT_TRUE(script()[k].apply(m)) << "step " << k;
    }
}

TEST(Tutorial, AMatchOffTheScriptHasNoProgress) {
    Match m = start();
    for (std::size_t k = 0; k < 8; ++k) ASSERT_TRUE(script()[k].apply(m));
    m.robots[0].hp += 1;
    EXPECT_EQ(progress(m), std::nullopt);
    EXPECT_EQ(next(m), std::nullopt);
}

TEST(Tutorial, StepsOutOfTurnAreRefused) {
    Match m = start();
    const Match before = m;
    EXPECT_FALSE(script()[12].apply(m));  // the act before any order
    EXPECT_FALSE(script()[14].apply(m));  // the next round during deployment
    EXPECT_FALSE(script()[13].apply(m));  // an upgrade without energy or upgrade phase
    EXPECT_EQ(m, before);
}

}  // namespace
}  // namespace zorv_rules::tutorial
