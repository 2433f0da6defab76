#include "think.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zorv_load {
namespace {

using std::chrono::milliseconds;

// Players who asked for their matches in the same second must not all move in the same
// moment after: their first pauses spread over the whole range, as every later one does.
TEST(ThinkTimes, EveryPlayersFirstPauseSpreadsOverTheRange) {
    constexpr int kPlayers = 500;
    for (int draw = 0; draw < 3; ++draw) {
        SCOPED_TRACE(draw);
        std::vector<int> tenths(10);
        for (int i = 0; i < kPlayers; ++i) {
            ThinkTimes think(i, milliseconds(1000));
            for (int skipped = 0; skipped < draw; ++skipped) think.next();
            const auto pause = think.next().count();
            ASSERT_GE(pause, 500);
            ASSERT_LE(pause, 1500);
            ++tenths[std::min<int>(9, (pause - 500) / 100)];
        }
        // Some 50 a tenth; a run whose first pauses bunch leaves most tenths empty.
        for (int tenth = 0; tenth < 10; ++tenth) EXPECT_GE(tenths[tenth], 25) << "tenth " << tenth;
    }
}

TEST(ThinkTimes, APlayersPausesAreTheSameEachRunAndNoneWithoutThinking) {
    ThinkTimes a(7, milliseconds(50)), b(7, milliseconds(50)), other(8, milliseconds(50));
    std::vector<long> first, again, others;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.next().count());
        again.push_back(b.next().count());
        others.push_back(other.next().count());
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, others);
    ThinkTimes none(7, milliseconds(0));
    EXPECT_EQ(none.next(), milliseconds(0));
}

}  // namespace
}  // namespace zorv_load
