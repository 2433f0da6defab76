// The SQLite backend: one database file in WAL mode, a pool of connections (one per open
// transaction), and every statement a constant text prepared once per connection. The shared
// store (SqlTx) runs the statements; this file holds what only SQLite does: one writer at a
// time behind WriteTurns, the commits' shared sync, and the file's own lock.

#include <fcntl.h>
#include <sys/file.h>
#include <fmt/core.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "store/lease.hpp"
#include "store/listeners.hpp"
#include "store/queued_writes.hpp"
#include "store/sql_tx.hpp"
#include "store/sqlite/commits.hpp"
#include "store/sqlite/connection.hpp"
#include "store/sqlite/schema.hpp"
#include "store/statements.hpp"
#include "store/write_turns.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {
namespace {

using sqlite::CodedFailure;
using sqlite::Connection;
using sqlite::Query;
using sql::kCancelTimer;

constexpr Sql kBeginRead{"BEGIN", "begin a transaction"};
constexpr Sql kBeginWrite{"BEGIN IMMEDIATE", "begin a transaction"};
constexpr Sql kCommit{"COMMIT", "commit a transaction"};
constexpr Sql kRollback{"ROLLBACK", "roll back a transaction"};
// The line's writes of one turn share its transaction, each after the first in a savepoint.
constexpr Sql kBeginPart{"SAVEPOINT line_write", "begin a write of the turn"};
constexpr Sql kEndPart{"RELEASE line_write", "end a write of the turn"};
constexpr Sql kUndoPart{"ROLLBACK TO line_write", "undo a write of the turn"};

constexpr Sql kWalMode{"PRAGMA journal_mode = WAL", "switch the database to WAL"};
// Pages freed by pruning go back to the system, not only to later rows: a file made before the
// mode was set is rewritten once to take it.
constexpr Sql kVacuumMode{"PRAGMA auto_vacuum", "read the vacuum mode"};
constexpr Sql kIncrementalMode{"PRAGMA auto_vacuum = INCREMENTAL", "set the vacuum mode", true};
constexpr Sql kVacuum{"VACUUM", "compact the database", true};
constexpr Sql kFreePages{"PRAGMA incremental_vacuum", "give back the pages of pruned events", true};

// A live event takes the number after its channel's last. Writers take turns at the file's one
// write lock, so the last is its channel's newest event, or, once pruning took them all, the
// number pruning left in live_channels: a read, where counting in live_channels would write a
// page of it with every event.
constexpr Sql kNextSequence{
    "SELECT max(coalesce((SELECT max(sequence) FROM live_events WHERE channel = ?1), 0), "
    "coalesce((SELECT last_sequence FROM live_channels WHERE channel = ?1), 0)) + 1",
    "number a live event"};
// Events are pruned in the order their rows were made, which is the order of their times: up to
// the first one young enough to keep. Each channel pruned keeps its last number.
constexpr Sql kFirstKeptEvent{
    "SELECT coalesce((SELECT rowid FROM live_events WHERE made_at >= ?1 ORDER BY rowid LIMIT 1), "
    "(SELECT max(rowid) FROM live_events) + 1, 0)",
    "find the first live event to keep"};
constexpr Sql kKeepLastSequences{
    "INSERT INTO live_channels (channel, last_sequence) "
    "SELECT channel, max(sequence) FROM live_events WHERE rowid < ?2 AND made_at < ?1 GROUP BY channel "
    "ON CONFLICT (channel) DO UPDATE SET last_sequence = max(last_sequence, excluded.last_sequence)",
    "keep the last numbers of pruned channels", true};
constexpr Sql kPruneEvents{"DELETE FROM live_events WHERE rowid < ?2 AND made_at < ?1", "delete old live events",
                           true};
constexpr Sql kInsertEvent{"INSERT INTO live_events (channel, sequence, text, made_at) VALUES (?1, ?2, ?3, ?4)",
                           "keep a live event", true};
constexpr Sql kInsertCommandEvent{
    "INSERT INTO live_events (channel, sequence, text, made_at, match_id, command_sequence) "
    "VALUES (?1, ?2, '', ?3, ?4, ?5)",
    "keep a live event", true};
constexpr Sql kInsertRecordEvent{
    "INSERT INTO live_events (channel, sequence, text, made_at, match_id, state_version, state_place) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "keep a live event", true};
constexpr Sql kTimerHolder{"SELECT owner, generation FROM timers WHERE name = ?1", "read a timer"};
constexpr Sql kRescheduleFinished{
    "UPDATE timers SET due_at = ?2, owner = NULL, lease_until = NULL WHERE name = ?1", "move a timer on", true};
constexpr Sql kReleaseTimer{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE name = ?1",
                            "let go of a timer", true};
constexpr Sql kFreeTimers{"UPDATE timers SET owner = NULL, lease_until = NULL WHERE owner IS NOT NULL",
                          "free the timers of a process gone", true};

// ---- connections --------------------------------------------------------------------------

// Who hears the notifications committed through this Store. A single server process is the
// supported SQLite set-up, so the listeners of this one object are every listener there is. The
// thread whose sync covered a batch of commits delivers their notifications (GroupSync), so
// deliveries keep commit order and never overlap.
using Listeners = ListenerSet;
using sqlite::GroupSync;
using sqlite::Checkpointer;

// The file and its idle connections.
class Pool {
public:
    WriteTurns& gate() { return gate_; }
    Listeners& listeners() { return listeners_; }
    GroupSync& syncs() { return syncs_; }

    Pool(std::filesystem::path file, bool sole)
        : file_(std::move(file)), checkpoints_(file_, gate_), remembered_(sole) {}
    Remembered& remembered() { return remembered_; }

    // A writer takes the connection the last writer gave back: SQLite keeps a connection's
    // cached pages only while no other connection commits, and writers take turns.
    std::unique_ptr<Connection> take(bool writes = false) {
        {
            std::lock_guard lock(mutex_);
            auto& idle = writes && !idle_writers_.empty() ? idle_writers_ : idle_;
            if (!idle.empty()) {
                auto connection = std::move(idle.back());
                idle.pop_back();
                return connection;
            }
        }
        auto connection = Connection::open(file_);
        checkpoints_.watch(*connection);
        return connection;
    }
    // Also takes in a connection opened elsewhere. One still inside a transaction could not be
    // rolled back: it is closed, which drops what it held, rather than handed to the next caller.
    void give_back(std::unique_ptr<Connection> connection, bool writes = false) {
        if (connection->in_transaction()) return;
        checkpoints_.watch(*connection);
        std::lock_guard lock(mutex_);
        (writes ? idle_writers_ : idle_).push_back(std::move(connection));
    }
    // The connection the commits' syncs go through, so a writer's own goes back at its COMMIT:
    // one whose WAL is open (a sync through it covers the file, whoever wrote).
    void keep_for_syncs(std::unique_ptr<Connection> connection) { syncing_ = std::move(connection); }
    Connection& syncing() { return *syncing_; }

private:
    std::filesystem::path file_;
    // This process's writers take turns here rather than in SQLite's busy handler, which sleeps
    // up to 100 ms between tries; other processes on the same file still meet that wait. Before
    // the checkpoints, which take turns too.
    WriteTurns gate_;
    // Before the connections, which point at it, so it outlives them.
    Checkpointer checkpoints_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_, idle_writers_;
    std::unique_ptr<Connection> syncing_;
    Listeners listeners_;
    GroupSync syncs_;
    Remembered remembered_;
};

using Lease = store::Lease<Pool>;

// ---- transactions -------------------------------------------------------------------------

// Runs a statement that undoes, never throwing: whether it ran to its end.
bool step_quietly(Connection& connection, const Sql& sql) noexcept {
    try {
        sqlite3_stmt* statement = connection.statement(sql);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc == SQLITE_DONE;
    } catch (const Failure&) {
        return false;
    }
}

// Commits the connection's transaction, counted in `syncs`: the ticket its sync is waited for by.
// `notifications` go out once it is on disk; a COMMIT that fails is counted out with none.
std::uint64_t commit_counted(GroupSync& syncs, Connection& connection, std::vector<std::string>& notifications) {
    const std::uint64_t ticket = syncs.issue();
    try {
        Query(connection, kCommit).run();
    } catch (...) {
        syncs.made(ticket, {});
        throw;
    }
    syncs.made(ticket, std::exchange(notifications, {}));
    return ticket;
}

// The line's writes of one turn (QueuedWrites): one transaction, each write after the first in a
// savepoint of its own, undone alone when it fails, and one COMMIT for them all, so the pages
// they share go to the WAL once. The first needs no savepoint: undoing it undoes the transaction,
// which holds nothing else, and a savepoint copies each page it changes first. Only the thread
// holding the turn uses it.
class TurnWrites {
public:
    explicit TurnWrites(std::shared_ptr<Pool> pool) : pool_(std::move(pool)) {}
    ~TurnWrites() { abandon(); }
    TurnWrites(const TurnWrites&) = delete;
    TurnWrites& operator=(const TurnWrites&) = delete;

    // The turn's transaction, begun at its first write.
    Connection& open() {
        if (!lease_) {
            lease_.emplace(pool_, true);
            try {
                Query(**lease_, kBeginWrite).run();
            } catch (...) {
                lease_.reset();
                throw;
            }
        }
        return **lease_;
    }
    Connection& connection() { return **lease_; }
    // Whether a write of the turn was kept in its transaction: the next one needs a savepoint.
    bool holds_writes() const { return kept_ > 0; }

    // What a write's part leaves to the commit: its notifications, in order, and the sign-ins
    // it revoked, forgotten once the commit ended.
    void keep(std::vector<std::string>& notifications) {
        std::move(notifications.begin(), notifications.end(), std::back_inserter(notifications_));
        notifications.clear();
        ++kept_;
    }
    void keep_revoked(std::span<const std::string> sign_in_ids) {
        revoked_.insert(revoked_.end(), sign_in_ids.begin(), sign_in_ids.end());
    }

    // A write's part could not be undone alone: the transaction, and every write in it, goes.
    void lose() noexcept {
        abandon();
        lost_ = true;
    }
    // Whether the turn's writes were lost since last asked.
    bool lost() { return std::exchange(lost_, false); }

    // Commits the turn's writes: the ticket of their sync, none when nothing was written.
    std::uint64_t commit() {
        if (!lease_) return 0;
        std::uint64_t ticket = 0;
        try {
            ticket = commit_counted(pool_->syncs(), **lease_, notifications_);
        } catch (...) {
            abandon();
            throw;
        }
        // Back before the turn goes, for the next writer, with its pages still cached.
        lease_.reset();
        kept_ = 0;
        forget();
        return ticket;
    }

    // Rolls the transaction back, and what it kept goes. Never throws: a connection a failed
    // rollback leaves in a transaction is closed by its pool.
    void abandon() noexcept {
        notifications_.clear();
        kept_ = 0;
        if (lease_ && (**lease_).in_transaction()) step_quietly(**lease_, kRollback);
        lease_.reset();
        forget();
    }

private:
    void forget() noexcept {
        if (revoked_.empty()) return;
        pool_->remembered().revoked(revoked_);
        revoked_.clear();
    }

    std::shared_ptr<Pool> pool_;
    std::optional<Lease> lease_;
    std::vector<std::string> notifications_;
    std::vector<std::string> revoked_;
    std::size_t kept_ = 0;  // the writes kept in the open transaction
    bool lost_ = false;
};

// The last commit the calling thread left unsynced (DeferredSyncs), and whose syncs cover it.
struct OwedSync {
    GroupSync* syncs = nullptr;
    std::uint64_t ticket = 0;
};
thread_local OwedSync owed_syncs;

class SqliteTx final : public SqlTx {
public:
    SqliteTx(std::shared_ptr<Pool> pool, Mode mode) : SqliteTx(*pool, mode, nullptr) {
        if (mode != Mode::Read) turn_.take(pool->gate());
        // After the turn: the writer before gives its connection back when it passes the turn.
        lease_.emplace(pool, mode != Mode::Read);
        Query(**lease_, mode != Mode::Read ? kBeginWrite : kBeginRead).run();
        open_ = true;
    }
    // One write of the turn's transaction, in a savepoint of its own there unless it is the
    // first.
    SqliteTx(Pool& pool, Mode mode, TurnWrites& turn) : SqliteTx(pool, mode, &turn) {
        Connection& connection = turn.open();
        if (turn.holds_writes()) {
            Query(connection, kBeginPart).run();
            savepoint_ = true;
        }
        open_ = true;
    }
    ~SqliteTx() override {
        end();
        if (lease_) lease_->give_back();
        turn_.leave();
    }

    void commit_open() override {
        if (mode_ == Mode::Read) {
            Query(**lease_, kCommit).run();
            open_ = false;
            return;
        }
        if (part_of_) {
            if (savepoint_) Query(connection(), kEndPart).run();
            open_ = false;
            part_of_->keep(notifications_);
            return;
        }
        // The next writer may begin as soon as this COMMIT is made; the reply waits for the sync.
        const std::uint64_t ticket = commit_counted(syncs_, **lease_, notifications_);
        open_ = false;
        // Back before the turn goes, for the next writer, with its pages still cached.
        lease_->give_back();
        turn_.leave();
        if (syncs_deferred()) {
            owed_syncs = {&syncs_, ticket};
            return;
        }
        // Its sync covers every commit of this thread before it.
        if (owed_syncs.syncs == &syncs_) owed_syncs = {};
        syncs_.wait(ticket, syncing_, [this](const std::vector<std::string>& batch) { listeners_.deliver(batch); });
    }

    void notify(std::string_view payload) override {
        if (!open_) throw Failure("cannot notify in a transaction that has ended");
        if (mode_ == Mode::Read) throw Failure("a read transaction cannot notify");
        notifications_.emplace_back(payload);
    }
    std::int64_t append_event(std::string_view channel, std::string_view text, std::int64_t at) override {
        const std::int64_t sequence = next_sequence(channel);
        write(kInsertEvent, channel, sequence, text, at).finish();
        return sequence;
    }
    void keep_command_event(std::string_view channel, std::string_view match_id, std::int64_t command,
                            std::string_view, std::string_view, std::int64_t at,
                            std::string_view note_prefix) override {
        const std::int64_t sequence = next_sequence(channel);
        write(kInsertCommandEvent, channel, sequence, at, match_id, command).finish();
        notify(std::string(note_prefix) + std::to_string(sequence) + " " + std::string(channel));
    }
    void keep_record_event(std::string_view channel, std::string_view match_id, std::int64_t version,
                           std::string_view text, StatePlace place, std::int64_t at,
                           std::string_view note_prefix) override {
        const std::string kept = without_state(text, place);
        const std::int64_t sequence = next_sequence(channel);
        write(kInsertRecordEvent, channel, sequence, kept, at, match_id, version,
              static_cast<std::int64_t>(place.at))
            .finish();
        notify(std::string(note_prefix) + std::to_string(sequence) + " " + std::string(channel));
    }
    std::int64_t next_sequence(std::string_view channel) {
        auto q = read(kNextSequence, channel);
        if (!q.step()) throw Failure("a live event got no sequence");
        return q.integer(0);
    }
    void delete_events_before(std::int64_t at) override {
        std::int64_t kept = 0;
        {
            auto q = read(kFirstKeptEvent, at);
            if (q.step()) kept = q.integer(0);
        }
        write(kKeepLastSequences, at, kept).finish();
        write(kPruneEvents, at, kept).finish();
        write(kFreePages).finish();
    }
    bool finish_timer(std::string_view name, std::string_view owner, std::int64_t generation,
                      std::optional<std::int64_t> next) override {
        std::int64_t stored = 0;
        {
            auto q = read(kTimerHolder, name);
            if (!q.step() || q.maybe_text(0) != std::optional<std::string>(owner)) return false;
            stored = q.integer(1);
        }
        if (stored != generation)
            write(kReleaseTimer, name).finish();
        else if (next)
            write(kRescheduleFinished, name, *next).finish();
        else
            write(kCancelTimer, name).finish();
        return true;
    }

private:
    // What both kinds share; the object is whole once this has run, so its destructor undoes
    // whatever the rest of either constructor began and then threw.
    SqliteTx(Pool& pool, Mode mode, TurnWrites* part_of)
        : SqlTx(mode, &pool.remembered()),
          listeners_(pool.listeners()),
          syncs_(pool.syncs()),
          syncing_(pool.syncing()),
          part_of_(part_of) {}

    Connection& connection() { return part_of_ ? part_of_->connection() : **lease_; }
    Rows run_read(const Sql& sql, Values values) override { return sqlite::rows(connection(), sql, values); }
    Rows run_write(const Sql& sql, Values values) override { return sqlite::rows(connection(), sql, values); }
    void forget_revoked(std::span<const std::string> sign_in_ids) override {
        if (part_of_)
            part_of_->keep_revoked(sign_in_ids);
        else
            SqlTx::forget_revoked(sign_in_ids);
    }

    // Undoes a part of the turn's transaction; never throws. The first part is the whole
    // transaction. SQLite ends the whole transaction itself on some faults (a full disk, an I/O
    // error): the turn's writes before this one are lost then.
    void undo_part() noexcept {
        if (!savepoint_) {
            part_of_->abandon();
            return;
        }
        Connection& c = part_of_->connection();
        if (c.in_transaction() && step_quietly(c, kUndoPart) && step_quietly(c, kEndPart)) return;
        part_of_->lose();
    }

    void end() {
        if (!open_) return;
        if (part_of_) {
            undo_part();
            return;
        }
        // A failed rollback leaves the connection in a transaction, and the lease then closes it
        // instead of pooling it.
        step_quietly(**lease_, kRollback);
    }
    HeldTurn turn_;
    Listeners& listeners_;
    GroupSync& syncs_;
    Connection& syncing_;
    std::vector<std::string> notifications_;  // sent once the commit is on disk
    std::optional<Lease> lease_;
    TurnWrites* part_of_ = nullptr;  // the turn's transaction it is a part of, if any
    bool savepoint_ = false;         // its part begins with a savepoint
};

// An exclusive lock on the database file; the system drops it with the process.
class FileLock {
public:
    explicit FileLock(int fd = -1) : fd_(fd) {}
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

std::int64_t single_integer(Connection& connection, const Sql& sql) {
    Query q(connection, sql);
    q.step();
    return q.integer(0);
}

class SqliteStore final : public Store {
public:
    SqliteStore(std::shared_ptr<Pool> pool, FileLock lock)
        : lock_(std::move(lock)),
          pool_(std::move(pool)),
          late_([this](std::uint64_t ticket) { synced(ticket); }),
          turn_writes_(pool_),
          queued_(
              pool_->gate(), [this](Mode mode, WriteWork work) { write_one(mode, work); },
              [this] { return turn_writes_.commit(); }) {}

    std::unique_ptr<Tx> begin(Mode mode) override { return std::make_unique<SqliteTx>(pool_, mode); }
    // A request's write waits in line while another request writes, which then writes it too;
    // background work, deferred syncs and a write inside a write go as begin() takes them.
    void write(Mode mode, WriteWork work) override {
        if (mode == Mode::Read || writes_in_background() || syncs_deferred() || WriteTurns::held_here()) {
            Store::write(mode, work);
            return;
        }
        synced(queued_.write(mode, work));
    }
    std::uint64_t listen(std::function<void(std::string_view payload)> listener) override {
        return pool_->listeners().add(std::move(listener));
    }
    void unlisten(std::uint64_t handle) override { pool_->listeners().remove(handle); }
    bool one_writer() const override { return true; }
    bool sole() const override { return lock_.held(); }
    Remembered* remembered() override { return &pool_->remembered(); }
    void sync_deferred() override {
        if (owed_syncs.syncs != &pool_->syncs()) return;
        synced(std::exchange(owed_syncs, {}).ticket);
    }
    void sync_deferred_later() override {
        if (owed_syncs.syncs != &pool_->syncs()) return;
        late_.owe(std::exchange(owed_syncs, {}).ticket);
    }
    void await_deferred() override { late_.await(); }

    int schema_version() override {
        Lease lease(pool_);
        return static_cast<int>(single_integer(*lease, sql::kLastStep));
    }

private:
    // In the write turn this thread holds, for whichever thread's write: a part of the turn's
    // transaction, committed with the others.
    void write_one(Mode mode, WriteWork work) {
        try {
            SqliteTx tx(*pool_, mode, turn_writes_);
            work(tx);
            tx.commit();
        } catch (...) {
            if (turn_writes_.lost()) throw TurnUndone{std::current_exception()};
            throw;
        }
    }

    // Returns once `ticket`'s commit is on disk, its notifications delivered.
    void synced(std::uint64_t ticket) {
        Listeners& listeners = pool_->listeners();
        pool_->syncs().wait(ticket, pool_->syncing(),
                            [&](const std::vector<std::string>& batch) { listeners.deliver(batch); });
    }

    // Let go after the connections close: closing a descriptor of the file ends the process's
    // fcntl locks on it, SQLite's among them.
    FileLock lock_;
    std::shared_ptr<Pool> pool_;
    // Before the pool goes, what it owes is synced.
    sqlite::LateSyncs late_;
    TurnWrites turn_writes_;
    QueuedWrites queued_;
};

// ---- opening ------------------------------------------------------------------------------

// The connection that opens the file, as the shared schema steps use it.
class Opening final : public SchemaSession {
public:
    explicit Opening(Connection& connection) : connection_(connection) {}

    Rows run(const Sql& sql, Values values) override { return sqlite::rows(connection_, sql, values); }
    void exec(std::string_view text, std::string_view doing) override { connection_.exec_all(text, doing); }
    void begin() override { Query(connection_, kBeginWrite).run(); }
    void commit() override {
        Query(connection_, kCommit).run();
        sqlite::sync_wal(connection_);
    }
    void roll_back() noexcept override {
        if (connection_.in_transaction()) sqlite3_exec(connection_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    Connection& connection_;
};

std::expected<void, std::string> check_place(const std::filesystem::path& file, const std::string& name) {
    std::error_code error;
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, error))
        return std::unexpected(fmt::format("{} cannot be opened: its folder does not exist", name));
    // The WAL and its index are files beside the database, so the folder must take new files.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::unexpected(fmt::format("{} cannot be opened: its folder is not writable", name));

    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        // Created here, not by SQLite, so that it is the owner's alone from its first byte.
        const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return std::unexpected(fmt::format("{} cannot be created", name));
        if (fd >= 0) ::close(fd);
        return {};
    }
    if (status.type() != std::filesystem::file_type::regular)
        return std::unexpected(fmt::format("{} is not a zorv-server database", name));
    if (::access(file.c_str(), R_OK) != 0) return std::unexpected(fmt::format("{} cannot be read", name));
    if (::access(file.c_str(), W_OK) != 0) return std::unexpected(fmt::format("{} cannot be written", name));
    return {};
}

// The database file itself is locked, not a name beside it: a symbolic or hard link reaches the
// same file and so the same lock. SQLite's own locks are of another kind (fcntl), which flock
// leaves alone.
std::expected<FileLock, std::string> sole_lock(const std::filesystem::path& file, const std::string& name) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(fmt::format("{} cannot be opened: it cannot be locked", name));
    FileLock lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EWOULDBLOCK)
        return std::unexpected(fmt::format(
            "{} is in use by another zorv-server; a SQLite file serves one server, so run several on one "
            "PostgreSQL database (--database postgresql://USER@HOST:PORT/NAME)",
            name));
    return std::unexpected(fmt::format("{} cannot be opened: it cannot be locked", name));
}

}  // namespace

std::expected<std::unique_ptr<Store>, std::string> open_sqlite(const std::filesystem::path& file, SqliteHold hold) {
    const std::string name = file.string();
    if (auto placed = check_place(file, name); !placed) return std::unexpected(placed.error());
    if (sqlite3_threadsafe() == 0)
        return std::unexpected(
            fmt::format("{} cannot be opened: this SQLite was built without threads", name));
    FileLock lock;
    if (hold == SqliteHold::Sole) {
        auto held = sole_lock(file, name);
        if (!held) return std::unexpected(held.error());
        lock = std::move(*held);
    }

    auto pool = std::make_shared<Pool>(file, hold == SqliteHold::Sole);
    try {
        auto connection = Connection::open(file);
        Opening opening(*connection);
        if (auto ours = check_ours(opening, name); !ours) return std::unexpected(ours.error());
        // WAL lets readers keep their snapshot while one writer commits; the mode is kept in the
        // file, so later connections find it set.
        if (Query mode(*connection, kWalMode); !mode.step() || mode.text(0) != "wal")
            return std::unexpected(fmt::format("{} cannot be opened: it refused the WAL journal", name));
        constexpr std::int64_t kIncremental = 2;
        if (single_integer(*connection, kVacuumMode) != kIncremental) {
            Query(*connection, kIncrementalMode).run();
            Query(*connection, kVacuum).run();
        }
        if (auto migrated = migrate(opening, sqlite::schema_steps(), name); !migrated)
            return std::unexpected(migrated.error());
        // No other process can hold a lease now: the ones left are a dead process's.
        if (hold == SqliteHold::Sole) {
            Query(*connection, kBeginWrite).run();
            Query(*connection, kFreeTimers).run();
            Query(*connection, kCommit).run();
        }
        // Its WAL is open: the syncs go through it, tried once here.
        sqlite::sync_wal(*connection);
        pool->keep_for_syncs(std::move(connection));
    } catch (const CodedFailure& failure) {
        if (failure.code == SQLITE_NOTADB)
            return std::unexpected(fmt::format("{} is not a zorv-server database", name));
        return std::unexpected(fmt::format("{} cannot be opened: {}", name, failure.what()));
    } catch (const Failure& failure) {
        return std::unexpected(fmt::format("{} cannot be opened: {}", name, failure.what()));
    }
    return std::make_unique<SqliteStore>(std::move(pool), std::move(lock));
}

}  // namespace zorv_server::store
