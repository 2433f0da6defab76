// The order in which one process's writers get the write turn.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/store/write_turns.hpp"

namespace zorv_server::store {
namespace {

// A request goes first, then a waiting background writer, turn about, and the requests left
// once no background writer waits.
TEST(WriteTurns, RequestsAndBackgroundWritersTakeTurnsAbout) {
    struct Case {
        int background, requests;
        std::string order;
    };
    const Case cases[] = {{1, 8, "RBRRRRRRR"}, {3, 4, "RBRBRBR"}, {3, 1, "RBBB"}, {0, 3, "RRR"}};
    for (const auto& c : cases) {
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
        for (int i = 0; i < c.background; ++i) writers.push_back(writer(true));
        turns.await_waiting(true, static_cast<unsigned>(c.background));
        for (int i = 0; i < c.requests; ++i) writers.push_back(writer(false));
        turns.await_waiting(false, static_cast<unsigned>(c.requests));
        turns.leave();
        writers.clear();
        EXPECT_EQ(order, c.order) << c.background << " background, " << c.requests << " requests";
    }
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
