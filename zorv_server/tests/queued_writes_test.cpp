// Requests' writes that wait while another is written are written by the thread writing and
// committed together; a fault stays its own unless it undid the turn, and background work still
// gets its turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../src/store/queued_writes.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"

namespace zorv_server::store {
namespace {

using test_support::Backend;

Account account_named(const std::string& name) {
    return {"id-" + name, name + "@example.com", name + "@example.com", "hash", "2026-01-01T00:00:00Z"};
}

struct RefusedWrite {};
struct LostTurn {};

// A line of writes on a real store, the first held open until released.
struct Line {
    // At most `most` writes a thread.
    explicit Line(std::size_t most)
        : queued(
              turns,
              // In the line's turn: the store writes it at once, each in a commit of its own.
              [this](Mode mode, WriteWork work) {
                  if (++calls == undoes_at) {
                      written_in_turn = 0;
                      throw TurnUndone{std::make_exception_ptr(LostTurn{})};
                  }
                  store->write(mode, work);
                  ++written_in_turn;
              },
              // The turn's commit: one ticket for its writes.
              [this] {
                  commits.push_back(std::exchange(written_in_turn, 0));
                  return ++tickets;
              },
              most) {}

    test_support::TempFolder folder;
    std::shared_ptr<Store> store = test_support::fresh_store(Backend::Sqlite, folder.path());
    WriteTurns turns;
    std::uint64_t tickets = 0;
    std::size_t written_in_turn = 0;
    std::vector<std::size_t> commits;  // the writes each commit kept
    std::size_t calls = 0;
    std::size_t undoes_at = 0;  // the write, counted from 1, that fails and undoes its turn's before it
    QueuedWrites queued;

    std::mutex mutex;
    std::condition_variable changed;
    bool first_began = false, released = false;
    std::map<std::string, std::thread::id> ran_on;
    std::vector<std::string> order;
    // Called in each write's transaction, under the lock.
    std::function<void(const std::string&, std::unique_lock<std::mutex>&)> during;

    void ran(const std::string& name) {
        std::lock_guard lock(mutex);
        ran_on[name] = std::this_thread::get_id();
        order.push_back(name);
    }
    // Writes `name`'s account; the first waits for release().
    std::uint64_t write(const std::string& name, bool refuses = false) {
        const auto work = [&](Tx& tx) {
            ran(name);
            ASSERT_TRUE(tx.insert_account(account_named(name)));
            std::unique_lock lock(mutex);
            if (during) during(name, lock);
            if (refuses) throw RefusedWrite{};
            if (first_began) return;
            first_began = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        };
        return queued.write(Mode::Write, WriteWork(work));
    }
    void await_first() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return first_began; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    // Bounded: a writer joins the line within moments, even on a busy machine.
    void await_waiting(const std::function<bool()>& done) {
        for (int tries = 0; !done() && tries < 30000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(done());
    }
};

TEST(QueuedWrites, WritesThatWaitAreWrittenByTheWritingThreadAndCommittedTogether) {
    Line line(3);
    std::map<std::string, std::uint64_t> tickets;
    std::map<std::string, bool> refused;
    std::vector<std::string> returned, returned_while_refused;  // under the line's lock
    line.during = [&](const std::string& name, std::unique_lock<std::mutex>& lock) {
        // Gives the second's thread time to go on, were it told before the turn is let go.
        if (name == "refused") {
            line.changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return !returned.empty(); });
            returned_while_refused = returned;
        }
    };
    std::mutex results;
    std::vector<std::thread> threads;
    const auto writer = [&](const std::string& name, bool refuses = false) {
        threads.emplace_back([&, name, refuses] {
            try {
                const auto ticket = line.write(name, refuses);
                std::lock_guard lock(results);
                tickets[name] = ticket;
            } catch (const RefusedWrite&) {
                std::lock_guard lock(results);
                refused[name] = true;
            }
            std::lock_guard lock(line.mutex);
            returned.push_back(name);
            line.changed.notify_all();
        });
    };
    writer("first");
    line.await_first();
    // Queued in this order while the first holds its transaction open; three a thread.
    std::size_t queued = 0;
    for (const auto& [name, refuses] : std::vector<std::pair<std::string, bool>>{
             {"second", false}, {"refused", true}, {"fourth", false}, {"fifth", false}}) {
        writer(name, refuses);
        ++queued;
        line.await_waiting([&] { return line.queued.waiting() == queued; });
    }
    line.release();
    for (auto& t : threads) t.join();

    EXPECT_EQ(line.order, (std::vector<std::string>{"first", "second", "refused", "fourth", "fifth"}));
    EXPECT_EQ(line.ran_on["second"], line.ran_on["first"]);
    EXPECT_EQ(line.ran_on["refused"], line.ran_on["first"]);
    // Past three, the next in line writes the rest on its own thread.
    EXPECT_NE(line.ran_on["fourth"], line.ran_on["first"]);
    EXPECT_EQ(line.ran_on["fifth"], line.ran_on["fourth"]);
    // A write's thread goes on only once its writer has let the turn go: the second's did not
    // while the first's thread still wrote the refused one.
    EXPECT_EQ(returned_while_refused, std::vector<std::string>{});
    EXPECT_EQ(refused, (std::map<std::string, bool>{{"refused", true}}));
    // A turn's writes share its commit, the refused one undone alone.
    EXPECT_EQ(tickets, (std::map<std::string, std::uint64_t>{{"first", 1}, {"second", 1}, {"fourth", 2}, {"fifth", 2}}));
    EXPECT_EQ(line.commits, (std::vector<std::size_t>{2, 2}));
    auto tx = line.store->begin(Mode::Read);
    for (const char* kept : {"first", "second", "fourth", "fifth"})
        EXPECT_TRUE(tx->account_by_email_key(std::string(kept) + "@example.com")) << kept;
    EXPECT_FALSE(tx->account_by_email_key("refused@example.com"));
}

TEST(QueuedWrites, AWriteThatUndoesItsTurnTakesTheWritesBeforeItWithIt) {
    Line line(8);
    line.undoes_at = 3;
    std::map<std::string, std::string> outcome;  // the ticket, or what the write met
    std::mutex results;
    std::vector<std::thread> threads;
    const auto writer = [&](const std::string& name) {
        threads.emplace_back([&, name] {
            std::string met;
            try {
                met = std::to_string(line.write(name));
            } catch (const LostTurn&) {
                met = "lost";
            }
            std::lock_guard lock(results);
            outcome[name] = met;
        });
    };
    writer("first");
    line.await_first();
    std::size_t queued = 0;
    for (const char* name : {"second", "third", "fourth"}) {
        writer(name);
        ++queued;
        line.await_waiting([&] { return line.queued.waiting() == queued; });
    }
    line.release();
    for (auto& t : threads) t.join();
    // The third's fault undid the two before it; the fourth went on in the turn and was kept.
    EXPECT_EQ(outcome, (std::map<std::string, std::string>{
                           {"first", "lost"}, {"second", "lost"}, {"third", "lost"}, {"fourth", "1"}}));
    EXPECT_EQ(line.commits, std::vector<std::size_t>{1});
}

TEST(QueuedWrites, ABackgroundWriterWaitingGetsEveryFifthTurnOfTheLine) {
    Line line(16);
    std::vector<std::thread> threads;
    threads.emplace_back([&] { line.write("r0"); });
    line.await_first();
    threads.emplace_back([&] {
        ASSERT_TRUE(line.turns.enter(true));
        line.ran("background");
        line.turns.leave();
    });
    line.turns.await_waiting(true, 1);
    for (int i = 1; i <= 6; ++i) {
        threads.emplace_back([&, i] { line.write("r" + std::to_string(i)); });
        line.await_waiting([&] { return line.queued.waiting() == static_cast<std::size_t>(i); });
    }
    line.release();
    for (auto& t : threads) t.join();
    EXPECT_EQ(line.order, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "background", "r5", "r6"}));
}

TEST(QueuedWrites, ARequestWaitingOutsideTheLineIsNotHeldBehindIt) {
    Line line(16);
    std::vector<std::thread> threads;
    threads.emplace_back([&] { line.write("r0"); });
    line.await_first();
    for (int i = 1; i <= 4; ++i) {
        threads.emplace_back([&, i] { line.write("r" + std::to_string(i)); });
        line.await_waiting([&] { return line.queued.waiting() == static_cast<std::size_t>(i); });
    }
    threads.emplace_back([&] {
        ASSERT_TRUE(line.turns.enter(false));
        line.ran("outside");
        line.turns.leave();
    });
    line.turns.await_waiting(false, 1);
    line.release();
    for (auto& t : threads) t.join();
    // While the one outside waits, whoever holds the line writes only its own and gives the
    // turn up; the next in line and the one outside then meet at the turn as equals, so which
    // goes first is the scheduler's. Once it has written, the next in line writes the rest.
    ASSERT_EQ(line.order.size(), 6u);
    const auto outside = std::find(line.order.begin(), line.order.end(), "outside") - line.order.begin();
    ASSERT_GE(outside, 1);
    std::vector<std::thread::id> before;
    for (std::ptrdiff_t i = 0; i < outside; ++i) before.push_back(line.ran_on[line.order[i]]);
    std::sort(before.begin(), before.end());
    EXPECT_EQ(std::adjacent_find(before.begin(), before.end()), before.end()) << "outside at " << outside;
    for (auto i = static_cast<std::size_t>(outside) + 2; i < line.order.size(); ++i)
        EXPECT_EQ(line.ran_on[line.order[i]], line.ran_on[line.order[outside + 1]]) << line.order[i];
}

TEST(QueuedWrites, AWriteInsideAWriteIsBusyRatherThanWaitingForItself) {
    test_support::TempFolder folder;
    const auto store = test_support::fresh_store(Backend::Sqlite, folder.path());
    bool inner_busy = false;
    with_write(*store, [&](Tx& tx) {
        ASSERT_TRUE(tx.insert_account(account_named("outer")));
        const auto inner = [&](Tx& inner_tx) { ASSERT_TRUE(inner_tx.insert_account(account_named("inner"))); };
        try {
            store->write(Mode::Write, WriteWork(inner));
        } catch (const Busy&) {
            inner_busy = true;
        }
    });
    EXPECT_TRUE(inner_busy);
    auto tx = store->begin(Mode::Read);
    EXPECT_TRUE(tx->account_by_email_key("outer@example.com"));
    EXPECT_FALSE(tx->account_by_email_key("inner@example.com"));
}

}  // namespace
}  // namespace zorv_server::store
