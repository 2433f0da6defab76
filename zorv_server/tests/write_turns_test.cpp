// The order in which one process's writers get the write turn.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/write_turns.hpp"

namespace zorv_server::store {
namespace {

// Waits until `ready` holds. The bound is a generous hang guard, so a loaded machine that is
// slow to start the writers' threads never fails it.
template <class F>
bool until(F ready) {
    for (int i = 0; i < 120'000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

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
    ASSERT_TRUE(turns.enter(false));
    std::vector<std::jthread> writers;
    writers.push_back(writer(true));
    ASSERT_TRUE(until([&] { return turns.waiting(true) == 1; }));
    for (int i = 0; i < 8; ++i) writers.push_back(writer(false));
    ASSERT_TRUE(until([&] { return turns.waiting(false) == 8; }));
    turns.leave();
    writers.clear();
    EXPECT_EQ(order, "RRRRBRRRR");
}

TEST(WriteTurns, ABackgroundWriterAloneGoesAtOnceAndASecondWriteOnAThreadTakesNoTurn) {
    WriteTurns turns;
    ASSERT_TRUE(turns.enter(true));
    EXPECT_FALSE(turns.enter(false)) << "this thread holds the turn already";
    turns.leave();
    ASSERT_TRUE(turns.enter(false));
    turns.leave();
}

}  // namespace
}  // namespace zorv_server::store
