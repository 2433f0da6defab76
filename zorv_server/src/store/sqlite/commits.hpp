#pragma once
// What SQLite's writers share beyond the write turn: the commits' sync and the checkpoints.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <iterator>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.hpp"
#include "store/sqlite/connection.hpp"
#include "store/write_turns.hpp"

namespace zorv_server::store::sqlite {

// Group commit. Writers commit in turn, and each then waits until the WAL holds its commit on
// disk: one waiter syncs while the others wait for that sync, or the next one, which covers
// every commit made before it began. Another transaction may read a commit before its sync
// ends; anything that depends on it is written after it and synced with it. The
// notifications of each commit go out once it is on disk, in commit order, one batch at a
// time.
//
// The writer holding the turn only counts its commit in and out, under a lock of their own.
// A waiter takes the right to sync without a lock, and the others sleep on the count of syncs
// ended, so the many woken as one ends queue neither for a lock the writer needs nor for one
// another.
class GroupSync {
public:
    using Deliver = std::function<void(const std::vector<std::string>&)>;

    // Under the write turn, just before COMMIT.
    std::uint64_t issue() {
        std::lock_guard lock(commits_mutex_);
        in_flight_.insert(++issued_);
        return issued_;
    }
    // The COMMIT of `ticket` ended, still under the write turn; `payloads` go out once it is
    // on disk (none when it failed).
    void made(std::uint64_t ticket, std::vector<std::string> payloads) {
        {
            std::lock_guard lock(commits_mutex_);
            in_flight_.erase(ticket);
            if (!payloads.empty()) pending_.emplace(ticket, std::move(payloads));
        }
        // Only a waiter that found nothing to sync waits for a commit; one that came after this
        // commit sees it. A sync under way wakes its waiters as it ends, and one starts the next.
        if (idle_waiters_.load() > 0) {
            std::lock_guard lock(mutex_);
            changed_.notify_all();
        }
    }
    // Returns once the commit of `ticket` is on disk, syncing through `connection` when no
    // other thread is syncing; the thread that syncs then delivers the notifications of the
    // commits its sync covered. A failed sync leaves no way to know what reached the disk, so
    // from then on every commit not synced before fails.
    void wait(std::uint64_t ticket, Connection& connection, const Deliver& deliver) {
        while (synced_.load() < ticket) {
            // Read before the flag: a sync that ends after it moves the count, and the sleep
            // returns at once.
            const std::uint32_t ended = syncs_ended_.load();
            if (syncing_.exchange(true)) {
                sleep_while(syncs_ended_, ended);
                continue;
            }
            // This thread syncs, unless there is nothing to sync or syncing failed before.
            std::unique_lock lock(mutex_);
            // Counted before looking, so a commit that ends meanwhile knows to wake this one.
            ++idle_waiters_;
            const std::uint64_t target = made_upto();
            if (broken_ || target <= synced_.load()) {
                // Nothing to sync, or nothing ever will be: whoever slept on the flag looks again.
                syncing_.store(false);
                end_sync();
                if (!broken_ && synced_.load() < ticket) changed_.wait(lock);
                --idle_waiters_;
                if (broken_) throw Failure("the database could not sync the write-ahead log earlier");
                continue;
            }
            --idle_waiters_;
            lock.unlock();
            std::exception_ptr fault;
            try {
                sync_wal(connection);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            if (fault) {
                broken_ = true;
                {
                    std::lock_guard commits(commits_mutex_);
                    pending_.clear();
                }
                syncing_.store(false);
                end_sync();
                std::rethrow_exception(fault);
            }
            synced_.store(target);
            std::vector<std::string> batch;
            {
                std::lock_guard commits(commits_mutex_);
                for (auto it = pending_.begin(); it != pending_.end() && it->first <= target; it = pending_.erase(it))
                    std::move(it->second.begin(), it->second.end(), std::back_inserter(batch));
            }
            const std::uint64_t turn = ++batches_;
            syncing_.store(false);
            end_sync();
            // The batches go out in the order their syncs ended, each whole before the next.
            changed_.wait(lock, [&] { return delivered_ + 1 == turn; });
            lock.unlock();
            std::exception_ptr fault_of_listener;
            try {
                deliver(batch);
            } catch (...) {
                fault_of_listener = std::current_exception();
            }
            lock.lock();
            ++delivered_;
            changed_.notify_all();
            if (fault_of_listener) std::rethrow_exception(fault_of_listener);
        }
    }

private:
    // Every ticket up to this one has ended its COMMIT.
    std::uint64_t made_upto() {
        std::lock_guard lock(commits_mutex_);
        return in_flight_.empty() ? issued_ : *in_flight_.begin() - 1;
    }
    // Under mutex_, once syncing_ is cleared: wakes the waiters of the sync that ended, and
    // those waiting to deliver.
    void end_sync() {
        syncs_ended_.fetch_add(1);
        wake_all(syncs_ended_);
        changed_.notify_all();
    }
    // A futex of its own rather than std::atomic::wait, which spins and yields the processor
    // several times before it sleeps: each of the tens of waiters of a sync would pass through
    // the scheduler for nothing.
    static void sleep_while(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    }
    static void wake_all(std::atomic<std::uint32_t>& word) {
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr,
                  0);
    }
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free);

    std::mutex commits_mutex_;  // the turn's holder counts its commits under it
    std::uint64_t issued_ = 0;
    std::set<std::uint64_t> in_flight_;
    std::map<std::uint64_t, std::vector<std::string>> pending_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::uint64_t> synced_{0};
    std::atomic<std::uint32_t> syncs_ended_{0};
    std::atomic<unsigned> idle_waiters_{0};
    std::atomic<bool> syncing_{false};  // taken by the one waiter that syncs
    std::uint64_t batches_ = 0, delivered_ = 0;
    bool broken_ = false;
};

// Commits whose threads went on without waiting for their sync: a thread of its own waits for
// the newest of them, so their notifications go out once on disk even when no commit follows.
// Commits that do follow sync them along, and it only waits.
class LateSyncs {
public:
    using WaitFor = std::function<void(std::uint64_t ticket)>;
    explicit LateSyncs(WaitFor wait_for) : wait_for_(std::move(wait_for)) {}
    // Waits for every ticket owed, then ends its thread.
    ~LateSyncs() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    LateSyncs(const LateSyncs&) = delete;
    LateSyncs& operator=(const LateSyncs&) = delete;

    void owe(std::uint64_t ticket) {
        {
            std::lock_guard lock(mutex_);
            if (ticket <= owed_) return;
            owed_ = ticket;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }
    // Returns once every ticket owed before the call is on disk and its notifications heard.
    void await() {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = owed_;
        changed_.wait(lock, [&] { return covered_ >= target; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || owed_ > covered_; });
            if (owed_ <= covered_) return;
            const std::uint64_t ticket = owed_;
            lock.unlock();
            try {
                wait_for_(ticket);
            } catch (const std::exception& e) {
                // A failed sync fails every commit after it: the next one says so.
                engine::log::error("zorv_server::store", "commits left to sync later could not be synced: {}", e.what());
            }
            lock.lock();
            covered_ = ticket;
            changed_.notify_all();
        }
    }

    const WaitFor wait_for_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t owed_ = 0, covered_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

// Moves the WAL's pages into the database on a thread of its own. SQLite's own checkpoint
// runs inside the COMMIT that fills the WAL past its mark, two fsyncs long, while that writer
// still holds the write turn and every other writer waits; a passive checkpoint beside them
// takes no write lock. Commits past the mark wake it (the WAL hook, which replaces the
// automatic checkpoint on every connection that has it).
//
// The WAL starts again from its beginning only after a checkpoint that reached its end, which
// writers appending beside it never let a passive one do: it would grow without end, and every
// read look through more of it. Past kRestartPages a checkpoint takes a write turn and restarts
// it, when what is left to copy is small (a passive checkpoint beside the writers copied the
// rest just before). The length that decides is the one the last commit left: a checkpoint
// right after a restart still counts the WAL before it, until a writer starts it again.
class Checkpointer {
public:
    static constexpr int kMarkPages = 1000;  // SQLite's own default mark
    static constexpr int kRestartPages = 16'000;  // some 64 MB
    static constexpr int kRestartWaitMs = 20;

    Checkpointer(std::filesystem::path file, WriteTurns& turns) : file_(std::move(file)), turns_(turns) {}
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void watch(Connection& connection) { sqlite3_wal_hook(connection.db(), &Checkpointer::committed, this); }

private:
    static int committed(void* self, sqlite3*, const char*, int pages) {
        static_cast<Checkpointer*>(self)->wal_pages_.store(pages, std::memory_order_relaxed);
        if (pages >= kMarkPages) static_cast<Checkpointer*>(self)->ask();
        return SQLITE_OK;
    }
    void ask() {
        {
            std::lock_guard lock(mutex_);
            asked_ = true;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }
    void run() {
        std::unique_ptr<Connection> connection;
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            changed_.wait(lock, [&] { return asked_ || stopping_; });
            if (stopping_) break;
            asked_ = false;
            lock.unlock();
            try {
                if (connection == nullptr) {
                    connection = Connection::open(file_);
                    // The restart waits for readers under the write turn: never for long.
                    sqlite3_busy_timeout(connection->db(), kRestartWaitMs);
                }
                // Busy (a reader still on old pages) leaves the rest to the next one.
                int pages = 0, copied = 0;
                int rc = sqlite3_wal_checkpoint_v2(connection->db(), "main", SQLITE_CHECKPOINT_PASSIVE, &pages,
                                                   &copied);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail(connection->db(), rc, "checkpoint the WAL");
                // Only with little left to copy: the other writers wait for all of it.
                if (rc == SQLITE_OK && pages >= kRestartPages && pages - copied <= kMarkPages &&
                    wal_pages_.load(std::memory_order_relaxed) >= kRestartPages) {
                    // Behind the requests, as the matches' own writes are; the readers still on
                    // the WAL end within the busy wait.
                    const BackgroundWrites background;
                    HeldTurn turn;
                    turn.take(turns_);
                    rc = sqlite3_wal_checkpoint_v2(connection->db(), "main", SQLITE_CHECKPOINT_RESTART, nullptr,
                                                   nullptr);
                    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail(connection->db(), rc, "restart the WAL");
                    if (rc == SQLITE_OK) wal_pages_.store(0, std::memory_order_relaxed);
                }
            } catch (const std::exception& e) {
                engine::log::error("zorv_server::store", "the WAL could not be checkpointed: {}", e.what());
                connection.reset();
            }
            lock.lock();
        }
    }

    std::filesystem::path file_;
    WriteTurns& turns_;  // the writers of this process
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false, stopping_ = false;
    std::atomic<int> wal_pages_{0};  // the WAL's length after the last commit, 0 once restarted
    std::thread thread_;
};

}  // namespace zorv_server::store::sqlite
