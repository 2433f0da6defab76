#pragma once
// What SQLite's writers share beyond the write turn: the commits' sync and the checkpoints.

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
class GroupSync {
public:
    using Deliver = std::function<void(const std::vector<std::string>&)>;

    // Under the write turn, just before COMMIT.
    std::uint64_t issue() {
        std::lock_guard lock(mutex_);
        in_flight_.insert(++issued_);
        return issued_;
    }
    // The COMMIT of `ticket` ended, still under the write turn; `payloads` go out once it is
    // on disk (none when it failed).
    void made(std::uint64_t ticket, std::vector<std::string> payloads) {
        bool idle = false;
        {
            std::lock_guard lock(mutex_);
            in_flight_.erase(ticket);
            if (!payloads.empty()) pending_.emplace(ticket, std::move(payloads));
            idle = !syncing_;
        }
        // A sync under way wakes every waiter when it ends, and one of them starts the next.
        if (idle) changed_.notify_all();
    }
    // Returns once the commit of `ticket` is on disk, syncing through `connection` when no
    // other thread is syncing; the thread that syncs then delivers the notifications of the
    // commits its sync covered. A failed sync leaves no way to know what reached the disk, so
    // from then on every commit not synced before fails.
    void wait(std::uint64_t ticket, Connection& connection, const Deliver& deliver) {
        std::unique_lock lock(mutex_);
        while (synced_ < ticket) {
            if (broken_) throw Failure("the database could not sync the write-ahead log earlier");
            if (syncing_ || made_upto() <= synced_) {
                changed_.wait(lock);
                continue;
            }
            syncing_ = true;
            const std::uint64_t target = made_upto();
            lock.unlock();
            std::exception_ptr fault;
            try {
                sync_wal(connection);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            syncing_ = false;
            if (fault) {
                broken_ = true;
                pending_.clear();
                changed_.notify_all();
                std::rethrow_exception(fault);
            }
            synced_ = target;
            std::vector<std::string> batch;
            for (auto it = pending_.begin(); it != pending_.end() && it->first <= target; it = pending_.erase(it))
                std::move(it->second.begin(), it->second.end(), std::back_inserter(batch));
            const std::uint64_t turn = ++batches_;
            changed_.notify_all();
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
    std::uint64_t made_upto() const { return in_flight_.empty() ? issued_ : *in_flight_.begin() - 1; }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t issued_ = 0, synced_ = 0;
    std::uint64_t batches_ = 0, delivered_ = 0;
    bool syncing_ = false, broken_ = false;
    std::set<std::uint64_t> in_flight_;
    std::map<std::uint64_t, std::vector<std::string>> pending_;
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
// rest just before).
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
                if (rc == SQLITE_OK && pages >= kRestartPages && pages - copied <= kMarkPages) {
                    // Behind the requests, as the matches' own writes are; the readers still on
                    // the WAL end within the busy wait.
                    const BackgroundWrites background;
                    HeldTurn turn;
                    turn.take(turns_);
                    rc = sqlite3_wal_checkpoint_v2(connection->db(), "main", SQLITE_CHECKPOINT_RESTART, nullptr,
                                                   nullptr);
                    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail(connection->db(), rc, "restart the WAL");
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
    std::thread thread_;
};

}  // namespace zorv_server::store::sqlite
