// Requests' writes that arrive while another is written share one transaction, and a fault
// of one of them stays its own.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/store/grouped_writes.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"

namespace zorv_server::store {
namespace {

using test_support::Backend;

class Grouped : public ::testing::TestWithParam<Backend> {};

Account account_of(const std::string& name) {
    return {"id-" + name, name + "@example.com", name + "@example.com", "hash", "2026-01-01T00:00:00Z"};
}

struct Refused {};

TEST_P(Grouped, WritesThatWaitTogetherAreKeptTogetherEachFaultItsOwn) {
    test_support::TempFolder folder;
    const auto store = test_support::fresh_store(GetParam(), folder.path());
    GroupedWrites grouped(*store);

    std::mutex mutex;
    std::condition_variable changed;
    bool first_began = false, released = false;
    std::map<std::string, int> runs;
    bool same_key_saw_the_other_kept = false;
    const auto ran = [&](const std::string& name) {
        std::lock_guard lock(mutex);
        ++runs[name];
    };

    struct Writer {
        std::string name, key;
        bool refuses = false;
    };
    // Queued in this order while the first one holds its transaction open.
    const std::vector<Writer> writers = {
        {"second", ""}, {"same-a", "one player"}, {"refused", "", true}, {"same-b", "one player"}, {"last", ""}};
    std::vector<bool> refused(writers.size(), false);

    std::thread first([&] {
        grouped.write("", [&](Tx& tx) {
            ran("first");
            ASSERT_TRUE(tx.insert_account(account_of("first")));
            std::unique_lock lock(mutex);
            first_began = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return first_began; });
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        threads.emplace_back([&, i] {
            const Writer& w = writers[i];
            try {
                grouped.write(w.key, [&](Tx& tx) {
                    ran(w.name);
                    if (w.name == "same-b") {
                        auto other = store->begin(Mode::Read);
                        same_key_saw_the_other_kept = other->account_by_email_key("same-a@example.com").has_value();
                    }
                    ASSERT_TRUE(tx.insert_account(account_of(w.name)));
                    if (w.refuses) throw Refused{};
                });
            } catch (const Refused&) {
                refused[i] = true;
            }
        });
        // Bounded: each writer joins the queue within moments, even on a busy machine.
        for (int tries = 0; grouped.waiting() < i + 1 && tries < 30000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(grouped.waiting(), i + 1);
    }
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    first.join();
    for (auto& t : threads) t.join();

    EXPECT_EQ(refused, (std::vector<bool>{false, false, true, false, false}));
    auto tx = store->begin(Mode::Read);
    for (const char* kept : {"first", "second", "same-a", "same-b", "last"})
        EXPECT_TRUE(tx->account_by_email_key(std::string(kept) + "@example.com")) << kept;
    EXPECT_FALSE(tx->account_by_email_key("refused@example.com"));
    // The batch behind the first failed on the refusal and was written again one by one; the
    // second write of one key waited for a transaction of its own, after the first was kept.
    EXPECT_EQ(runs["first"], 1);
    EXPECT_EQ(runs["second"], 2);
    EXPECT_EQ(runs["refused"], 2);
    EXPECT_TRUE(same_key_saw_the_other_kept);
}

ON_BOTH_BACKENDS(Grouped);

}  // namespace
}  // namespace zorv_server::store
