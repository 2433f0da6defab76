/*
 * Checks a channel's two ends: how each learns that the other is gone, that items keep their
 * order, and that two sending threads lose nothing. An end is closed by moving it into a variable
 * in an inner block, which destroys it there.
 */
#include "engine/channel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace engine {
namespace {

TEST(Channel, EndsSeeEachOtherGo) {
    {
        auto [tx, rx] = channel<int>();
        EXPECT_TRUE(tx.send(1));
        { auto gone = std::move(rx); }
        EXPECT_FALSE(tx.send(2));
    }
    {
        auto [tx, rx] = channel<std::string>();
        auto copy = tx;
        EXPECT_TRUE(copy.send("a"));
        { auto gone = std::move(tx); }
        { auto gone = std::move(copy); }
        // What was sent before the last sender left still arrives, then "closed".
        EXPECT_EQ(rx.recv(), "a");
        EXPECT_EQ(rx.recv(), std::nullopt);
        EXPECT_EQ(rx.try_recv(), std::nullopt);
    }
}

TEST(Channel, TryRecvAndDrainKeepOrder) {
    auto [tx, rx] = channel<int>();
    // An open but empty channel gives nullopt too, so try_recv alone cannot tell empty from
    // closed.
    EXPECT_EQ(rx.try_recv(), std::nullopt);
    for (int i = 0; i < 4; ++i) tx.send(i);
    EXPECT_EQ(rx.try_recv(), 0);
    EXPECT_EQ(rx.drain(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(rx.drain().empty());
}

TEST(Channel, TwoThreadsArriveCompleteInPerSenderOrder) {
    constexpr int kEach = 5000;
    auto [tx, rx] = channel<std::pair<int, int>>();
    auto produce = [](Sender<std::pair<int, int>> out, int who) {
        for (int i = 0; i < kEach; ++i) out.send({who, i});
    };
    std::thread a(produce, tx, 0);
    std::thread b(produce, tx, 1);
    { auto gone = std::move(tx); }
    int next[2] = {0, 0};
    int total = 0;
    // Ends only when every sender is gone: both threads' copies and the original dropped above.
    // Order is checked per sender, since the two may interleave.
    while (auto item = rx.recv()) {
        ASSERT_EQ(item->second, next[item->first]);
        ++next[item->first];
        ++total;
    }
    a.join();
    b.join();
    EXPECT_EQ(total, 2 * kEach);
}

}  // namespace
}  // namespace engine
