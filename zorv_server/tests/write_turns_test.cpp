// The order in which one process's writers get the write turn.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/store/write_turns.hpp"

namespace zorv_server::store {
namespace {

TEST(WriteTurns, RequestsGoFirstButAWaitingBackgroundWriterGetsEveryFifthTurn) {
    WriteTurns turns;
    std::mutex mutex;
    std::string order;
    const auto writer = [&](bool background) {
        return std::jthread([&, background] {
            ASSERT_TRUE(turns.enter(background));
            {
                std::lock_guard lock(mutex);
                order += background ? 'B' : 'R';
            }
            turns.leave();
        });
    };
    // Held while the writers start, so that they queue up behind this thread; this turn itself
    // adds no letter to the order.
    ASSERT_TRUE(turns.enter(false));
    std::vector<std::jthread> writers;
    writers.push_back(writer(true));
    turns.await_waiting(true, 1);
    for (int i = 0; i < 8; ++i) writers.push_back(writer(false));
    turns.await_waiting(false, 8);
    turns.leave();
    // Destroying each jthread joins it, so the string is complete and can be read without the
    // mutex.
    writers.clear();
    // Four of the eight requests pass, the background writer takes the fifth turn, then the other
    // four follow.
    EXPECT_EQ(order, "RRRRBRRRR");
}

TEST(WriteTurns, ABackgroundWriterAloneGoesAtOnceAndASecondWriteOnAThreadTakesNoTurn) {
    WriteTurns turns;
    ASSERT_TRUE(turns.enter(true));
    EXPECT_FALSE(turns.enter(false)) << "this thread holds the turn already";
    // One leave ends the turn, since the enter that returned false took none to give back.
    turns.leave();
    ASSERT_TRUE(turns.enter(false));
    turns.leave();
}

}  // namespace
}  // namespace zorv_server::store
