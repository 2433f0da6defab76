// What several server instances share a database through: notifications, numbered live events
// and the timers one instance at a time holds. Written against a backend factory, so every
// backend runs the same cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store_backends.hpp"
#include "temp_folder.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {
namespace {

using test_support::Backend;

// Throws std::runtime_error when the store cannot be opened, so a test stops there instead of
// going on without a store.
std::shared_ptr<Store> opened(Backend backend, const std::string& where) {
    return test_support::opened_store(backend, where);
}

class SharedStore : public ::testing::TestWithParam<Backend> {
protected:
    // Each test gets a new empty place. It is kept in where because a test may open a second
    // instance on the same database.
    void SetUp() override {
        where = test_support::fresh_place(GetParam(), folder.path());
        store = opened(GetParam(), where);
    }

    // Runs work in one write transaction and commits after it returns. If work throws, commit is
    // skipped and the transaction is dropped, which the tests of failing writes rely on. A failed
    // ASSERT inside work only returns from it, so the commit still follows.
    template <class F>
    auto write(F&& work) {
        auto tx = store->begin(Mode::Write);
        // A void result cannot be held in a variable across the commit, so that case has its own
        // branch. In the other one the result reaches the caller only once the commit has
        // succeeded.
        if constexpr (std::is_void_v<decltype(work(*tx))>) {
            work(*tx);
            tx->commit();
        } else {
            auto out = work(*tx);
            tx->commit();
            return out;
        }
    }

    // Declared before store so that it is destroyed after it: members go in reverse order, and the
    // fixture lets go of its store before the folder holding a SQLite file goes.
    test_support::TempFolder folder{"zorv-shared-store"};
    std::string where;
    std::shared_ptr<Store> store;
};

// Notifications are delivered asynchronously on some backends: wait for a count, bounded.
struct Heard {
    // Guards payloads, since add() may run on a thread of the store's while the test reads.
    std::mutex mutex;
    std::vector<std::string> payloads;
    void add(std::string_view p) {
        std::lock_guard lock(mutex);
        payloads.emplace_back(p);
    }
    // Looks every 10 ms, up to 6000 times, so it gives up after about a minute. It then returns
    // what has arrived, so that the caller's comparison fails and prints it. The result can hold
    // more than n payloads, which lets a comparison catch extra ones.
    std::vector<std::string> wait_for(std::size_t n) {
        for (int guard = 0; guard < 6000; ++guard) {
            {
                // The lock ends with this inner block, before the sleep, so that add() can get in
                // between two looks.
                std::lock_guard lock(mutex);
                if (payloads.size() >= n) return payloads;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(mutex);
        return payloads;
    }
};

TEST_P(SharedStore, NotificationsReachEveryListenerOnlyOnCommitInOrder) {
    Heard one, two;
    const auto first = store->listen([&](std::string_view p) { one.add(p); });
    const auto second = store->listen([&](std::string_view p) { two.add(p); });
    {
        // Goes out of scope without a commit, so its notification must be missing from what both
        // listeners hear.
        auto dropped = store->begin(Mode::Write);
        dropped->notify("rolled back");
    }
    write([](Tx& tx) {
        tx.notify("match m1 version 1");
        tx.notify("match m1 version 2");
    });
    write([](Tx& tx) { tx.notify("lobby l1 version 7"); });
    const std::vector<std::string> expected{"match m1 version 1", "match m1 version 2", "lobby l1 version 7"};
    EXPECT_EQ(one.wait_for(3), expected);
    EXPECT_EQ(two.wait_for(3), expected);

    store->unlisten(first);
    write([](Tx& tx) { tx.notify("after"); });
    auto more = expected;
    more.push_back("after");
    // Waiting for the second listener first gives the notification time to be delivered before the
    // ended listener is checked; that one already holds three payloads, so its own wait returns at
    // once.
    EXPECT_EQ(two.wait_for(4), more);
    EXPECT_EQ(one.wait_for(3), expected) << "an ended listener hears nothing more";
    store->unlisten(second);
    // A read transaction has no commit to carry a notification, so asking for one is refused with
    // Failure.
    EXPECT_THROW(store->begin(Mode::Read)->notify("x"), Failure);
}

// Writers committing at once, whose commits may share one sync: each is heard once, in the
// order the commits were made, which the channel's sequence numbers show.
TEST_P(SharedStore, WritersAtOnceAreHeardInCommitOrder) {
    Heard heard;
    const auto handle = store->listen([&](std::string_view p) { heard.add(p); });
    // 8 writers with 25 writes each make 200 events on one channel. Each notification carries the
    // number its own transaction was given, so hearing "1" to "200" in sequence shows that
    // delivery followed the numbering.
    constexpr int kWriters = 8, kEach = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                with_write(*store, [](Tx& tx) { tx.notify(std::to_string(tx.append_event("order", "e", 1))); });
        });
    for (auto& writer : writers) writer.join();
    std::vector<std::string> expected;
    for (int n = 1; n <= kWriters * kEach; ++n) expected.push_back(std::to_string(n));
    EXPECT_EQ(heard.wait_for(expected.size()), expected);
    store->unlisten(handle);
}

// Among writers at once, a write refused after it wrote and notified is undone alone: none of
// its event or notification is kept, and the writes beside it, which on SQLite may share its
// commit, are all kept and heard once, in order.
TEST_P(SharedStore, AWriteRefusedAmongWritersAtOnceIsUndoneAlone) {
    Heard heard;
    const auto handle = store->listen([&](std::string_view p) { heard.add(p); });
    constexpr int kWriters = 8, kEach = 25;
    struct Refused {};
    // Atomic because all writer threads count into it.
    std::atomic<int> refused = 0;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                try {
                    with_write(*store, [&](Tx& tx) {
                        tx.notify(std::to_string(tx.append_event("order", "e", 1)));
                        // Thrown after the event and the notification were written, so there is
                        // something to undo. For each writer 5 of the 25 values of i match, for
                        // example 0, 5, 10, 15 and 20 for writer 0; that makes 40 refused writes
                        // and 160 kept.
                        if ((w + i) % 5 == 0) throw Refused{};
                    });
                } catch (const Refused&) {
                    ++refused;
                }
            }
        });
    for (auto& writer : writers) writer.join();
    const int kept = kWriters * kEach - refused.load();
    ASSERT_GT(refused.load(), 0);
    // The expected numbers have no gaps: a number given to a refused write has to be given out
    // again to a later one, or the list would skip it.
    std::vector<std::string> expected;
    for (int n = 1; n <= kept; ++n) expected.push_back(std::to_string(n));
    EXPECT_EQ(heard.wait_for(expected.size()), expected);
    auto tx = store->begin(Mode::Read);
    // Asks for 8 more than were kept, so that a refused event left behind would show up in the
    // size.
    EXPECT_EQ(tx->events("order", 0, kept + kWriters).size(), static_cast<std::size_t>(kept));
    store->unlisten(handle);
}

// Commits that leave their sync for later are kept and heard in order once it is waited for;
// on SQLite, whose notifications follow the sync, none is heard before.
TEST_P(SharedStore, DeferredSyncsAreHeardInOrderOnceWaitedFor) {
    Heard heard;
    const auto handle = store->listen([&](std::string_view p) { heard.add(p); });
    {
        // Covers the commits made in this block: write() commits as usual, but the wait for the
        // disk is put off until done().
        DeferredSyncs deferred(*store);
        for (const char* note : {"a", "b", "c"}) write([&](Tx& tx) { tx.notify(note); });
        if (GetParam() == Backend::Sqlite) {
            // The lock is confined to this block and released before done(), because delivering a
            // notification calls add(), which takes the same mutex.
            std::lock_guard lock(heard.mutex);
            EXPECT_TRUE(heard.payloads.empty()) << "heard before its commit was on disk";
        }
        deferred.done();
    }
    EXPECT_EQ(heard.wait_for(3), (std::vector<std::string>{"a", "b", "c"}));
    write([](Tx& tx) { tx.notify("d"); });
    EXPECT_EQ(heard.wait_for(4), (std::vector<std::string>{"a", "b", "c", "d"})) << "a plain commit waits as before";
    store->unlisten(handle);
}

// Commits left to the store go out once on disk, in order, without their thread waiting: the
// listener here holds its delivery until leave() has returned, which a thread that synced and
// delivered them itself would never do.
TEST_P(SharedStore, DeferredSyncsLeftToTheStoreAreHeardWithoutTheirThreadWaiting) {
    if (GetParam() != Backend::Sqlite) GTEST_SKIP() << "PostgreSQL's thread waits for its flush";
    Heard heard;
    std::mutex gate_mutex;
    std::condition_variable gate_opened;
    bool open = false, held_in_vain = false;
    // The listener stands at a gate that the test opens only after leave() has returned. If
    // leave() delivered on the calling thread, the gate could not open in time; the wait would run
    // out after 10 seconds and set held_in_vain, so the test fails instead of hanging.
    const auto handle = store->listen([&](std::string_view p) {
        std::unique_lock lock(gate_mutex);
        // Waiting lets go of gate_mutex, so the test can set open meanwhile. With the condition
        // checked first, a delivery that comes after the opening passes straight through.
        if (!gate_opened.wait_for(lock, std::chrono::seconds(10), [&] { return open; })) held_in_vain = true;
        heard.add(p);
    });
    {
        DeferredSyncs deferred(*store);
        for (const char* note : {"a", "b", "c"}) write([&](Tx& tx) { tx.notify(note); });
        deferred.leave();
    }
    {
        // open is changed under the mutex that the listener checks it under; otherwise the change
        // could fall between its check and its wait, and the wake-up would be missed.
        std::lock_guard lock(gate_mutex);
        open = true;
    }
    gate_opened.notify_all();
    // Must not return before all three deliveries are over. That is why payloads is compared
    // directly below, without the polling of wait_for(), and why held_in_vain can be read after
    // it.
    store->await_deferred();
    {
        std::lock_guard lock(heard.mutex);
        EXPECT_EQ(heard.payloads, (std::vector<std::string>{"a", "b", "c"})) << "await_deferred returned before";
    }
    EXPECT_FALSE(held_in_vain) << "leave() waited for the delivery";
    store->unlisten(handle);
}

TEST_P(SharedStore, AnotherInstanceHearsEveryCommitInCommitOrder) {
    if (GetParam() == Backend::Sqlite) GTEST_SKIP() << "one Store per file is SQLite's set-up";
    // A second instance on the same database, with a listener of its own; each instance has to
    // hear its own commits as well as the other's.
    const auto other = opened(GetParam(), where);
    Heard here, there;
    const auto a = store->listen([&](std::string_view p) { here.add(p); });
    const auto b = other->listen([&](std::string_view p) { there.add(p); });
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        // Even numbers are sent through store and odd ones through other. Each commit ends before
        // the next transaction begins, so the commit order is exactly 0 to 19. write() is not used
        // here because it writes through store alone.
        auto& sender = i % 2 == 0 ? *store : *other;
        auto tx = sender.begin(Mode::Write);
        tx->notify(std::to_string(i));
        tx->commit();
        expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(here.wait_for(expected.size()), expected);
    EXPECT_EQ(there.wait_for(expected.size()), expected);
    store->unlisten(a);
    other->unlisten(b);
}

// A dropped listening connection is opened again; what was sent while it was down is lost.
TEST_P(SharedStore, ListeningResumesAfterTheConnectionIsLost) {
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a file has no connection to lose";
    Heard heard;
    const auto handle = store->listen([&](std::string_view p) { heard.add(p); });
    // The listener registered above is not registered again, so the store itself has to restore it
    // on a new connection.
    test_support::drop_postgres_connections();
    bool back = false;
    for (int guard = 0; guard < 600 && !back; ++guard) {
        // Sends a new ping each round, since one sent while the connection is down is lost and a
        // single ping might not be heard at all. 600 rounds of 100 ms bound the wait to about a
        // minute.
        write([](Tx& tx) { tx.notify("ping"); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Taken after the sleep and held only to the end of the round, so the listener can add a
        // payload in between.
        std::lock_guard lock(heard.mutex);
        back = !heard.payloads.empty();
    }
    EXPECT_TRUE(back);
    store->unlisten(handle);
}

TEST_P(SharedStore, LiveEventsCountPerChannelAndKeepCountingPastDeletion) {
    write([](Tx& tx) {
        EXPECT_EQ(tx.append_event("match/m1", "a", 1'000), 1);
        EXPECT_EQ(tx.append_event("match/m1", "b", 2'000), 2);
        EXPECT_EQ(tx.append_event("lobby/l1", "x", 2'000), 1);
        EXPECT_EQ(tx.append_event("match/m1", "c", 3'000), 3);
    });
    {
        auto dropped = store->begin(Mode::Write);
        // Would have been number 4. As it is rolled back, 4 must stay free: the last append of
        // this test expects to get it.
        dropped->append_event("match/m1", "never", 3'000);
    }
    {
        auto tx = store->begin(Mode::Read);
        // The second argument is exclusive: reading after 1 starts at event 2, and reading after 0
        // starts at the first event.
        EXPECT_EQ(tx->events("match/m1", 1, 3), (std::vector<EventRow>{{2, "b"}, {3, "c"}}));
        EXPECT_EQ(tx->events("match/m1", 0, 1), (std::vector<EventRow>{{1, "a"}}));
        EXPECT_EQ(tx->events("lobby/l1", 0, 9), (std::vector<EventRow>{{1, "x"}}));
    }
    // Events are deleted by their time, not their number: those at 1'000 and 2'000 go, and the one
    // at 3'000 stays.
    write([](Tx& tx) { tx.delete_events_before(2'500); });
    EXPECT_EQ(store->begin(Mode::Read)->events("match/m1", 0, 9), (std::vector<EventRow>{{3, "c"}}));
    // Leaves the channel without a single event, and yet the next append has to return 4. The
    // count therefore cannot be derived from the rows that remain.
    write([](Tx& tx) { tx.delete_events_before(10'000); });
    EXPECT_EQ(write([](Tx& tx) { return tx.append_event("match/m1", "d", 11'000); }), 4)
        << "a sequence is never used twice, so a reader never takes a new event for an old one";
}

// A command's event names its row: it reads back as the command and state stored, in its
// channel's order among the events that carry their own text, on every channel it went to.
TEST_P(SharedStore, ACommandsEventReadsBackAsItsStoredRow) {
    const std::string command = R"({"kind":"pass","sequence":1})";
    const std::string state = R"({"phase":"command","robots":[]})";
    write([&](Tx& tx) {
        MatchRow row;
        row.id = "m1";
        row.record = row.runtime = "{}";
        ASSERT_TRUE(tx.insert_match(row, "{}", {}));
        tx.append_event("match/m1", "started", 1'000);
        // The command row is written in the same transaction as the events that name it, as their
        // text is put together from it when they are read.
        tx.store_command("m1", {1, command, state});
        tx.keep_command_event("match/m1", "m1", 1, command, state, 1'000, "live ");
        tx.keep_command_event("lobby/l1", "m1", 1, command, state, 1'000, "live ");
        tx.append_event("match/m1", "turn", 1'000);
    });
    // Checked against literal text first, so that the reads below are held to these exact bytes
    // and not merely to whatever the helper returns.
    const std::string told = command_event_text(command, state, 1);
    EXPECT_EQ(told, R"({"command":{"kind":"pass","sequence":1},"state":{"phase":"command","robots":[]},)"
                    R"("type":"match_command","version":1})");
    auto tx = store->begin(Mode::Read);
    // The command's event is number 2 here and number 1 in the lobby: one stored command, numbered
    // separately by each channel it went to.
    EXPECT_EQ(tx->events("match/m1", 0, 9), (std::vector<EventRow>{{1, "started"}, {2, told}, {3, "turn"}}));
    EXPECT_EQ(tx->events("lobby/l1", 0, 9), (std::vector<EventRow>{{1, told}}));
}

// A row and a record's event that name their state keep it once: they read back whole, with the
// first state at version 0 and the state of the version's command after it, beside a row kept
// whole; one whose state storage does not hold fails rather than reads back short.
TEST_P(SharedStore, ARowAndAnEventThatNameTheirStateReadBackWhole) {
    const std::string first = R"({"phase":"deploy"})";
    const std::string later = R"({"phase":"command","robots":[1]})";
    const auto record = [](const std::string& state) { return R"({"id":"m1","state":)" + state + R"(,"v":1})"; };
    // A place is an offset and a size within the record. The text before the state is 19
    // characters and the first state 18, so this is {19, 18}; the later state starts at the same
    // offset and is 32 long.
    const StatePlace at_first{std::string(R"({"id":"m1","state":)").size(), first.size()};
    const StatePlace at_later{at_first.at, later.size()};
    const MatchRow made{"m1", false, 0, record(first), "{}", at_first};
    const MatchRow moved{"m1", false, 1, record(later), R"({"undo":[]})", at_later};
    const auto event = [](const MatchRow& row) { return R"({"match":)" + row.record + R"(,"type":"match_ready"})"; };
    // In an event the record follows {"match":, which is 9 characters, so the state's place moves
    // from 19 to 28 while its size stays the same. A change to the event's prefix has to change
    // this 9 too.
    const auto in_event = [](StatePlace place) { return StatePlace{place.at + 9, place.size}; };
    write([&](Tx& tx) {
        ASSERT_TRUE(tx.insert_match(made, first, {}));
        tx.keep_record_event("match/m1", "m1", 0, event(made), in_event(at_first), 1'000, "live ");
        // The row was inserted without being committed, so the state has to be found among the
        // transaction's own writes.
        EXPECT_EQ(tx.lock_match("m1"), made) << "in the transaction that wrote it";
    });
    EXPECT_EQ(store->begin(Mode::Read)->match("m1"), made);
    write([&](Tx& tx) {
        // Holds the state that version 1 names. Without this command the row stored next could not
        // be read back, as the version 2 case below shows.
        tx.store_command("m1", {1, R"({"kind":"pass"})", later});
        // The second argument is the version the stored row must still have, here 0 before it
        // becomes 1.
        tx.store_match(moved, 0);
        tx.keep_record_event("match/m1", "m1", 1, event(moved), in_event(at_later), 1'000, "live ");
        tx.keep_record_event("lobby/l1", "m1", 1, event(moved), in_event(at_later), 1'000, "live ");
    });
    {
        auto tx = store->begin(Mode::Read);
        EXPECT_EQ(tx->match("m1"), moved);
        // Event 1 still reads back with the first state although the match has moved on: an event
        // takes the state of its own version, not the row's current one.
        EXPECT_EQ(tx->events("match/m1", 0, 9), (std::vector<EventRow>{{1, event(made)}, {2, event(moved)}}));
        EXPECT_EQ(tx->events("lobby/l1", 0, 9), (std::vector<EventRow>{{1, event(moved)}}));
    }
    const MatchRow whole{"m1", false, 1, record(later), "{}", std::nullopt};
    write([&](Tx& tx) { tx.store_match(whole, 1); });
    EXPECT_EQ(store->begin(Mode::Read)->match("m1"), whole) << "a row kept whole, as one stored before";

    MatchRow unstored = moved;
    unstored.version = 2;
    // Storing succeeds, as nothing looks for the named state at this point; it is the read that
    // finds it missing and throws.
    write([&](Tx& tx) { tx.store_match(unstored, 1); });
    EXPECT_THROW(store->begin(Mode::Read)->match("m1"), Failure) << "version 2 has no command";
    write([&](Tx& tx) { tx.keep_record_event("match/m1", "m1", 2, event(moved), in_event(at_later), 1'000, "live "); });
    // The bad event is number 3 on this channel, so reading after 2 takes in that event alone and
    // leaves the two good ones out.
    EXPECT_THROW(store->begin(Mode::Read)->events("match/m1", 2, 9), Failure);
}

// A row is held only as it reads back: any field that differs, or a state named at another place,
// is another row; in a write the row is locked as lock_match locks it.
TEST_P(SharedStore, AMatchRowIsHeldOnlyAsItReadsBack) {
    const std::string state = R"({"phase":"command"})";
    const MatchRow named{"m1", false, 1, R"({"id":"m1","state":)" + state + "}", R"({"undo":[]})",
                         StatePlace{std::string(R"({"id":"m1","state":)").size(), state.size()}};
    const MatchRow whole{"m2", false, 0, R"({"id":"m2"})", "{}", std::nullopt};
    write([&](Tx& tx) {
        // The match begins at version 0 with a plain row, then moves to version 1 with the command
        // whose state the named row refers to.
        ASSERT_TRUE(tx.insert_match({"m1", false, 0, "{}", "{}", std::nullopt}, "{}", {}));
        tx.store_command("m1", {1, "{}", state});
        tx.store_match(named, 0);
        ASSERT_TRUE(tx.insert_match(whole, "{}", {}));
    });
    // Copies the stored row and changes a single field, so each refusal below can be put down to
    // that field alone.
    const auto changed = [&](auto change) {
        MatchRow row = named;
        change(row);
        return row;
    };
    struct Case {
        const char* what;
        MatchRow row;
        bool held;
    };
    // The changed record turns "id" into "xd": the length stays the same and the named state is
    // untouched, so only a comparison of the text itself can tell. Where the state is not named,
    // the text is identical and only the place is absent.
    const Case kCases[] = {
        {"as stored", named, true},
        {"kept whole", whole, true},
        {"another version", changed([](MatchRow& r) { r.version = 2; }), false},
        {"finished", changed([](MatchRow& r) { r.finished = true; }), false},
        {"another runtime", changed([](MatchRow& r) { r.runtime = "{}"; }), false},
        {"another record", changed([](MatchRow& r) { r.record[2] = 'x'; }), false},
        {"its state not named", changed([](MatchRow& r) { r.state.reset(); }), false},
        {"an unknown match", changed([](MatchRow& r) { r.id = "m3"; }), false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(store->begin(Mode::Read)->holds_match(c.row), c.held) << c.what;
        EXPECT_EQ(write([&](Tx& tx) { return tx.holds_match(c.row); }), c.held) << c.what << ", in a write";
    }
    // The same compare decides whether a row replaces it; nothing is written where it fails.
    for (const auto& c : kCases) {
        // Differs from the case's row in its runtime, so holds_match() afterwards tells whether
        // the replacement was written.
        MatchRow next = c.row;
        next.runtime = R"({"undo":[1]})";
        EXPECT_EQ(write([&](Tx& tx) { return tx.replace_match(next, c.row); }), c.held) << c.what << ", replaced";
        EXPECT_EQ(store->begin(Mode::Read)->holds_match(next), c.held) << c.what << ", replaced";
        if (c.held) {
            // Puts the row back so that the following cases, and the finishing check after the
            // loop, again start from the row as first stored.
            EXPECT_TRUE(write([&](Tx& tx) { return tx.replace_match(c.row, next); })) << c.what << ", back";
        }
    }
    MatchRow ended = named;
    ended.finished = true;
    ended.runtime = "{}";
    EXPECT_TRUE(write([&](Tx& tx) { return tx.replace_match(ended, named); })) << "a row that finishes";
    EXPECT_TRUE(store->begin(Mode::Read)->holds_match(ended));
    // The expected row is the right one here, so the refusal comes from the match being finished
    // and not from a mismatch.
    EXPECT_FALSE(write([&](Tx& tx) { return tx.replace_match(named, ended); })) << "a finished match stays finished";
}

TEST_P(SharedStore, ADueTimerGoesToOneOwnerAndToAnotherOnceItsLeaseEnds) {
    write([](Tx& tx) {
        tx.schedule_timer("t1", 100);
        tx.schedule_timer("t2", 200);
        tx.schedule_timer("t3", 1'000);
    });
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 100);
    // claim_timers takes the owner, the present time, the end of the lease and a limit. At 150
    // only t1 is due, and A holds it until 1'150; the row returned carries the due time and the
    // generation.
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("A", 150, 1'150, 10); }),
              (std::vector<TimerRow>{{"t1", 100, 1}}));
    EXPECT_TRUE(write([](Tx& tx) { return tx.claim_timers("B", 150, 1'150, 10); }).empty()) << "held by A";
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("B", 250, 5'000, 10); }),
              (std::vector<TimerRow>{{"t2", 200, 1}}));
    // A held timer counts by the end of its lease and a free one by its due time: the earliest of
    // 1'150 for t1, 5'000 for t2 and 1'000 for t3 is t3.
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 1'000);
    // Moves the end of t1's lease from 1'150 to 2'000. Otherwise B's claim at 1'500 would take t1
    // along with t3.
    EXPECT_EQ(write([](Tx& tx) { return tx.renew_leases("A", 2'000); }), 1u);
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("B", 1'500, 2'500, 10); }),
              (std::vector<TimerRow>{{"t3", 1'000, 1}}))
        << "A renewed its lease: only the timer nobody holds";
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 2'000) << "A's lease ends first";
    // A stops renewing: its timer is B's once the lease is over, and A can no longer hand it back.
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("B", 2'000, 3'000, 10); }),
              (std::vector<TimerRow>{{"t1", 100, 1}}));
    // The generation is still 1, since changing hands does not raise it, so it is the owner that
    // makes this finish fail.
    EXPECT_FALSE(write([](Tx& tx) { return tx.finish_timer("t1", "A", 1, std::nullopt); }));
    EXPECT_TRUE(write([](Tx& tx) { return tx.finish_timer("t1", "B", 1, std::nullopt); }));
    EXPECT_EQ(write([](Tx& tx) { return tx.renew_leases("B", 4'000); }), 2u) << "t2 and t3";
    // Without this, B's leases would run until 4'000 and A's claim at 2'000 would find nothing.
    write([](Tx& tx) { tx.release_timers("B"); });
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("A", 2'000, 3'000, 1); }),
              (std::vector<TimerRow>{{"t2", 200, 1}}))
        << "let go: due at once, soonest first, at most the limit";
}

TEST_P(SharedStore, AClaimTakesLapsedAndFreeTimersTogetherSoonestFirstUpToItsLimit) {
    write([](Tx& tx) {
        for (const auto& [name, due] : {std::pair{"t1", 100}, {"t2", 200}, {"t3", 300}, {"t4", 400}})
            tx.schedule_timer(name, due);
    });
    // t1, t2 and t3 are due by 350 and t4 is not; the three are leased until 1'000.
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("A", 350, 1'000, 10).size(); }), 3u);
    // Moved on while held: it counts from its new due time, not from its lease.
    write([](Tx& tx) { tx.schedule_timer("t1", 5'000); });
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 400) << "t4, free";
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("B", 1'500, 2'500, 2); }),
              (std::vector<TimerRow>{{"t2", 200, 1}, {"t3", 300, 1}}))
        << "A's lapsed timers and the free one in one line: t1 is not due";
    // The limit of 2 left t4 behind in the claim before; t2 and t3 are now held by B, so it is the
    // only one left that is due.
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("B", 1'500, 2'500, 2); }),
              (std::vector<TimerRow>{{"t4", 400, 1}}));
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 2'500) << "B's leases end before t1 is due";
}

TEST_P(SharedStore, OneTimerIsScheduledNowAndClaimedByNameOnlyWhenFree) {
    write([](Tx& tx) {
        tx.schedule_timer("t", 5'000);
        tx.schedule_timer("other", 50);
    });
    // Wakes a timer at now with a lease of 1'000. The generation rises by one each time, whoever
    // holds the timer, while the lease goes to the caller only when the timer is free or its lease
    // is over.
    const auto wake = [&](const char* name, const char* owner, std::int64_t now) {
        return write([&](Tx& tx) { return tx.schedule_and_claim(name, owner, now, now + 1'000); });
    };
    using enum TimerHold;
    EXPECT_EQ(wake("t", "A", 100), (WokenTimer{{"t", 100, 2}, Claimed})) << "moved to now, so due";
    // A's lease runs to 1'100, so B does not get the timer at 500, but the due time and the
    // generation move on regardless.
    EXPECT_EQ(wake("t", "B", 500), (WokenTimer{{"t", 500, 3}, Other})) << "A holds it, moved on all the same";
    EXPECT_EQ(wake("t", "A", 600), (WokenTimer{{"t", 600, 4}, Owner})) << "A's claim runs on";
    EXPECT_TRUE(write([](Tx& tx) { return tx.finish_timer("t", "A", 4, 9'000); }))
        << "A finishes it at the generation its own wake gave it";
    EXPECT_EQ(wake("t", "B", 700), (WokenTimer{{"t", 700, 5}, Claimed})) << "free again";
    // B's lease was taken at 700 and ends at 1'700; a lease counts as over at that very moment.
    EXPECT_EQ(wake("t", "A", 1'700), (WokenTimer{{"t", 1'700, 6}, Claimed})) << "B's lease is over";
    EXPECT_EQ(wake("gone", "A", 5'000), (WokenTimer{{"gone", 5'000, 1}, Claimed})) << "made and claimed";
    EXPECT_EQ(write([](Tx& tx) { return tx.claim_timers("C", 1'100, 2'000, 10); }),
              (std::vector<TimerRow>{{"other", 50, 1}}))
        << "the other timer was left alone";
}

TEST_P(SharedStore, FinishingATimerRespectsAMoveMadeWhileItWasHeld) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> moved_to;  // scheduled again while held
        std::optional<std::int64_t> next;
        std::optional<std::int64_t> after;  // next_timer_at once finished
    };
    // In the last case the timer is moved to the time it already had. Comparing due times would
    // miss that, so only the generation can show it was scheduled again.
    const Case kCases[] = {
        {"done, nothing next", std::nullopt, std::nullopt, std::nullopt},
        {"done, due again later", std::nullopt, 5'000, 5'000},
        {"moved meanwhile: the move stands", 300, 5'000, 300},
        {"moved meanwhile, nothing next: the move stands", 300, std::nullopt, 300},
        {"scheduled again at the very time it was due: still a move", 100, 5'000, 100},
    };
    for (const auto& c : kCases) {
        write([](Tx& tx) { tx.schedule_timer("t", 100); });
        const auto claimed = write([](Tx& tx) { return tx.claim_timers("A", 200, 10'000, 10); });
        ASSERT_EQ(claimed.size(), 1u) << c.what;
        if (c.moved_to) write([&](Tx& tx) { tx.schedule_timer("t", *c.moved_to); });
        // Finishes with the generation from the claim. It succeeds even after a move, but then the
        // newer due time is kept and c.next is ignored.
        EXPECT_TRUE(write([&](Tx& tx) { return tx.finish_timer("t", "A", claimed[0].generation, c.next); }))
            << c.what;
        EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), c.after) << c.what;
        // Clears the timer so that the next case begins without a leftover due time or lease.
        write([](Tx& tx) { tx.cancel_timer("t"); });
    }
}

TEST_P(SharedStore, InstancesClaimingAtOnceNeverShareATimer) {
    constexpr int kTimers = 300;
    write([](Tx& tx) {
        // Due times run from 0 to 299 and the claims are made at 300, so all timers are due from
        // the start; the lease ends far beyond that, so none lapses during the test.
        for (int i = 0; i < kTimers; ++i) tx.schedule_timer("t" + std::to_string(i), i);
    });
    // One list for each thread, so the threads can add to their own without a lock.
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> instances;
    for (std::size_t n = 0; n < got.size(); ++n)
        instances.emplace_back([&, n] {
            const std::string owner = "instance" + std::to_string(n);
            // Bounded: every round either claims something or finds nothing left.
            for (int round = 0; round < kTimers; ++round) {
                std::vector<TimerRow> claimed;
                try {
                    claimed = write([&](Tx& tx) { return tx.claim_timers(owner, kTimers, 1'000'000, 7); });
                } catch (const Busy&) {
                    // A claim that met Busy has returned no rows, so nothing is recorded and the
                    // next round tries again.
                    continue;
                }
                if (claimed.empty()) return;
                for (auto& t : claimed) got[n].push_back(t.name);
            }
        });
    for (auto& t : instances) t.join();
    // A multiset keeps duplicates: 300 entries here and 300 in the set built from it together mean
    // that each timer was claimed exactly once.
    std::multiset<std::string> all;
    for (const auto& names : got) all.insert(names.begin(), names.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kTimers));
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), static_cast<std::size_t>(kTimers))
        << "no timer claimed twice";
}

TEST_P(SharedStore, ALockedMatchReadsAsStored) {
    const MatchRow row{"m1", false, 3, R"({"id":"m1"})", "{}", std::nullopt};
    write([&](Tx& tx) { ASSERT_TRUE(tx.insert_match(row, "{}", {})); });
    EXPECT_EQ(write([](Tx& tx) { return tx.lock_match("m1"); }), row);
    EXPECT_EQ(write([](Tx& tx) { return tx.lock_match("m2"); }), std::nullopt);
}

// The writes of a locked match send no answer back: later statements of the transaction see
// them, and one that finds the match overtaken undoes the whole transaction, timer included.
TEST_P(SharedStore, AStoredCommandIsSeenAtOnceAndAnOvertakenOneUndoesItsTransaction) {
    const MatchRow row{"m1", false, 3, R"({"id":"m1"})", "{}", std::nullopt};
    write([&](Tx& tx) { ASSERT_TRUE(tx.insert_match(row, "{}", {})); });
    write([&](Tx& tx) {
        ASSERT_EQ(tx.lock_match("m1"), row);
        tx.store_command("m1", {4, "c4", "s4"});
        tx.store_match({"m1", false, 4, "r4", "{}", std::nullopt}, 3);
        tx.schedule_timer("match m1", 500);
        // Both reads run before the commit, so they show that the writes above have already taken
        // effect within the transaction.
        EXPECT_EQ(tx.next_timer_at(), 500);
        EXPECT_EQ(tx.commands("m1"), (std::vector<CommandRow>{{4, "c4", "s4"}}));
    });
    struct Case {
        const char* what;
        CommandRow command;
        std::int64_t expected_version;
    };
    // Each case breaks one rule only. The first has a free sequence, 5, but expects version 3
    // where the row is at 4; the second expects the right version, 4, but reuses sequence 4.
    const Case kCases[] = {
        {"stored against a version that moved on", {5, "c5", "s5"}, 3},
        {"a command of that sequence is there already", {4, "again", "s"}, 4},
    };
    for (const auto& c : kCases) {
        // The whole transaction is wrapped, so the test leaves open which call raises the failure,
        // the commit included.
        EXPECT_THROW(write([&](Tx& tx) {
                         ASSERT_TRUE(tx.lock_match("m1"));
                         tx.schedule_timer("match m1", 900);
                         tx.store_command("m1", c.command);
                         tx.store_match({"m1", false, c.command.sequence, "r", "{}", std::nullopt}, c.expected_version);
                     }),
                     Failure)
            << c.what;
        auto tx = store->begin(Mode::Read);
        EXPECT_EQ(tx->match("m1"), (MatchRow{"m1", false, 4, "r4", "{}", std::nullopt})) << c.what;
        EXPECT_EQ(tx->commands("m1").size(), 1u) << c.what;
        EXPECT_EQ(tx->next_timer_at(), 500) << c.what << ": the timer moved in the undone transaction";
    }
    // 50 is earlier than the 500 still stored, so next_timer_at() changes only if this write was
    // really kept.
    write([](Tx& tx) { tx.schedule_timer("after", 50); });
    EXPECT_EQ(store->begin(Mode::Read)->next_timer_at(), 50) << "the store writes on afterwards";
}

// A kept event counts with the appended ones, and its notification keeps its place among the
// transaction's others.
TEST_P(SharedStore, AKeptEventIsNumberedAndToldInTheOrderAskedFor) {
    Heard heard;
    const auto handle = store->listen([&](std::string_view p) { heard.add(p); });
    write([](Tx& tx) {
        tx.notify("first");
        EXPECT_EQ(tx.append_event("match/m1", "a", 1'000), 1);
        // Returns no number; that it took 2 shows in the append below getting 3. Its notification
        // is the given prefix followed by the number and the channel, as in "live 2 match/m1".
        tx.keep_event("match/m1", "b", 1'000, "live ");
        tx.notify("between");
        tx.keep_event("lobby/l1", "x", 1'000, "live ");
        EXPECT_EQ(tx.append_event("match/m1", "c", 1'000), 3);
    });
    write([](Tx& tx) {
        // Asked for before the transaction has written anything, and it still has to be heard
        // ahead of the kept event's own notification.
        tx.notify("before any statement");
        tx.keep_event("match/m1", "d", 2'000, "live ");
    });
    EXPECT_EQ(heard.wait_for(6), (std::vector<std::string>{"first", "live 2 match/m1", "between", "live 1 lobby/l1",
                                                            "before any statement", "live 4 match/m1"}));
    EXPECT_EQ(store->begin(Mode::Read)->events("match/m1", 0, 9),
              (std::vector<EventRow>{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}));
    store->unlisten(handle);
}

// Runs each case above once on SQLite and once on PostgreSQL; those that suit only one of them
// skip themselves through GetParam().
ON_BOTH_BACKENDS(SharedStore);

}  // namespace
}  // namespace zorv_server::store
