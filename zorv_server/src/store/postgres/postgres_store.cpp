// The PostgreSQL backend through libpq: a small pool of connections (one per open transaction),
// every statement a constant text prepared once per connection, every value sent and read in
// binary. The shared store (SqlTx) runs the statements; this file holds what only PostgreSQL
// does. Several servers may share one database:
// - a write transaction takes one database-wide advisory lock first, so writers follow each
//   other as they do on SQLite's single file, and a handler's read-then-write needs no retry;
//   a match's own write (Mode::MatchWrite) takes only the locks of the rows it writes;
// - a read transaction is a REPEATABLE READ READ ONLY snapshot and never waits for a writer;
// - the version checks in update_match and update_lobby stay in the statement, as on SQLite;
// - a write whose answer nobody waits for (a timer, a kept event, a notification) is sent at
//   once and read with the next statement that is waited for or with the COMMIT, so a write
//   holds the lock for fewer round trips.

#include <fmt/core.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/log.hpp"
#include "store/lease.hpp"
#include "store/listeners.hpp"
#include "store/postgres/connection.hpp"
#include "store/postgres/schema.hpp"
#include "store/sql_tx.hpp"
#include "store/statements.hpp"
#include "store/write_turns.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store {
namespace {

using namespace postgres;

// Connections one server holds at most; a transaction waits for one as a writer waits its turn.
constexpr std::size_t kMostConnections = 32;

constexpr const char* kBeginRead[] = {"BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"};
// Every writer of every server on the database queues on this one lock before it reads, so
// each statement of a write sees everything committed before it began. The key is this
// program's own constant. Its COMMIT does not wait for the disk, so the lock goes to the next
// writer at once; commit() then waits with kFlushCommits.
constexpr const char* kBeginWrite[] = {"BEGIN ISOLATION LEVEL READ COMMITTED", "SET LOCAL synchronous_commit = off",
                                       "SELECT pg_advisory_xact_lock(7301652249177047297)"};
// A match's own write takes no such lock: READ COMMITTED with its rows locked as it writes them,
// the match row first, so two writes of one match follow each other and any others go beside.
constexpr const char* kBeginMatchWrite[] = {"BEGIN ISOLATION LEVEL READ COMMITTED",
                                            "SET LOCAL synchronous_commit = off"};
// A transaction with an id of its own commits only once its commit record is on disk, and that
// record follows every commit before it in the log: when it returns, they are on disk too.
// Writers waiting together share one flush.
constexpr std::string_view kFlushCommits = "BEGIN; SELECT pg_current_xact_id(); COMMIT";
// Servers starting on one database take turns at the schema; the wait is longer than a
// writer's, since the other one may be applying every step.
constexpr std::string_view kLockSchema =
    "SET lock_timeout = '60s'; SELECT pg_advisory_lock(7301652249177047298); SET lock_timeout = '5s'";
constexpr std::string_view kUnlockSchema = "SELECT pg_advisory_unlock(7301652249177047298)";

// The counter row's lock makes two writers to one channel take turns until the first commits.
constexpr Sql kAppendEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES (?1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence) "
    "INSERT INTO live_events (channel, sequence, text, made_at) SELECT ?1, last_sequence, ?2, ?3 FROM numbered "
    "RETURNING sequence",
    "keep a live event", true};
// append_event and its notification in one statement, "<prefix><sequence> <channel>".
constexpr Sql kKeepEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES (?1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence), "
    "kept AS (INSERT INTO live_events (channel, sequence, text, made_at) SELECT ?1, last_sequence, ?2, ?3 "
    "FROM numbered RETURNING sequence) "
    "SELECT pg_notify('zorv_live', convert_from(?4, 'UTF8') || sequence::text || ' ' || convert_from(?1, 'UTF8')) "
    "FROM kept",
    "keep a live event", true};
// keep_event for an event that names its command's row.
constexpr Sql kKeepCommandEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES (?1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence), "
    "kept AS (INSERT INTO live_events (channel, sequence, text, made_at, match_id, command_sequence) "
    "SELECT ?1, last_sequence, ''::bytea, ?2, ?3, ?4 FROM numbered RETURNING sequence) "
    "SELECT pg_notify('zorv_live', convert_from(?5, 'UTF8') || sequence::text || ' ' || convert_from(?1, 'UTF8')) "
    "FROM kept",
    "keep a live event", true};
// keep_event for an event that names the state of its match's version.
constexpr Sql kKeepRecordEvent{
    "WITH numbered AS (INSERT INTO live_channels (channel, last_sequence) VALUES (?1, 1) ON CONFLICT (channel) "
    "DO UPDATE SET last_sequence = live_channels.last_sequence + 1 RETURNING last_sequence), "
    "kept AS (INSERT INTO live_events (channel, sequence, text, made_at, match_id, state_version, state_place) "
    "SELECT ?1, last_sequence, ?2, ?3, ?4, ?5, ?6 FROM numbered RETURNING sequence) "
    "SELECT pg_notify('zorv_live', convert_from(?7, 'UTF8') || sequence::text || ' ' || convert_from(?1, 'UTF8')) "
    "FROM kept",
    "keep a live event", true};
// The owner's hold ends in one statement: a timer scheduled again meanwhile (its generation
// moved) is only let go; otherwise it moves to ?4 unheld, or goes when ?4 is null. The count
// is 0, and nothing changed, when ?2 does not hold it.
constexpr Sql kFinishTimer{
    "WITH held AS (SELECT name, generation <> ?3 AS moved FROM timers WHERE name = ?1 AND owner = ?2 FOR UPDATE), "
    "let_go AS (UPDATE timers SET owner = NULL, lease_until = NULL, "
    "due_at = CASE WHEN held.moved THEN timers.due_at ELSE ?4 END FROM held "
    "WHERE timers.name = held.name AND (held.moved OR ?4 IS NOT NULL) RETURNING 1), "
    "gone AS (DELETE FROM timers USING held WHERE timers.name = held.name AND NOT held.moved AND ?4 IS NULL "
    "RETURNING 1) "
    "SELECT count(*) FROM held",
    "finish a timer", true};

// ---- connections --------------------------------------------------------------------------

// The database's address and the idle connections.
class Pool {
public:
    explicit Pool(std::string url) : url_(std::move(url)) {}

    WriteTurns& turns() { return turns_; }
    // Other servers write the same database: only the rows that never change are kept.
    Remembered& remembered() { return remembered_; }

    std::unique_ptr<Connection> take() {
        {
            std::unique_lock lock(mutex_);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
            if (!freed_.wait_until(lock, until, [&] { return !idle_.empty() || open_ < kMostConnections; }))
                throw Busy(fmt::format("every database connection stayed taken past {} ms", kBusyMilliseconds));
            if (!idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
            ++open_;
        }
        try {
            return Connection::open(url_);
        } catch (const Failure& failure) {
            forget();
            throw Failure(fmt::format("the database could not be reached: {}", failure.what()));
        }
    }
    // A connection not fit for the next caller is closed instead.
    void give_back(std::unique_ptr<Connection> connection) {
        if (!connection->idle()) {
            connection.reset();
            forget();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        freed_.notify_one();
    }
    // Starts the count with the connection the opening used.
    void adopt(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            ++open_;
        }
        give_back(std::move(connection));
    }

    void drop_idle() {
        std::vector<std::unique_ptr<Connection>> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(idle_);
            open_ -= dropped.size();
        }
        freed_.notify_all();
    }

private:
    void forget() {
        {
            std::lock_guard lock(mutex_);
            --open_;
        }
        freed_.notify_one();
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
    WriteTurns turns_{std::chrono::milliseconds(kBusyMilliseconds)};
    Remembered remembered_{false};
};

using Lease = store::Lease<Pool>;

// The pool a commit the calling thread left unflushed (DeferredSyncs) went through.
thread_local const Pool* owed_flush = nullptr;

class PostgresTx final : public SqlTx {
public:
    PostgresTx(std::shared_ptr<Pool> pool, Mode mode) : SqlTx(mode, &pool->remembered()), pool_(pool.get()) {
        if (mode == Mode::Write) turn_.take(pool->turns());
        lease_.emplace(std::move(pool));
        (**lease_).begin_with_next(begin_steps());
        open_ = true;
    }
    ~PostgresTx() override {
        end();
        turn_.leave();
    }

    void commit_open() override {
        if (!(**lease_).begun() && notes_.empty()) {
            // Nothing of it reached the database.
            (**lease_).forget_begin();
            open_ = false;
            turn_.leave();
            return;
        }
        auto result = using_connection(
            [&](Connection& c) { return c.commit_with(notes_, "commit a transaction"); });
        open_ = false;
        turn_.leave();
        // PostgreSQL answers COMMIT of a transaction a statement broke with a rollback.
        if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
            throw Failure("the database could not commit a transaction: a statement in it had failed");
        if (mode_ == Mode::Read) return;
        if (syncs_deferred()) {
            owed_flush = pool_;
            return;
        }
        if (owed_flush == pool_) owed_flush = nullptr;  // this flush covers them
        (**lease_).exec(kFlushCommits, "wait for a commit to reach the disk");
    }

    // PostgreSQL holds the notification until COMMIT and drops it on rollback. Sent unread
    // with what follows; before the first statement, kept for it or for the COMMIT.
    void notify(std::string_view payload) override {
        check(kNotify);
        const Value values[] = {payload};
        if ((**lease_).begun())
            (**lease_).send(kNotify, std::nullopt, values);
        else
            notes_.emplace_back(payload);
    }
    std::int64_t append_event(std::string_view channel, std::string_view text, std::int64_t at) override {
        auto numbered = write(kAppendEvent, channel, text, at);
        if (!numbered.step()) throw Failure("a live event got no sequence");
        return numbered.integer(0);
    }
    void keep_event(std::string_view channel, std::string_view text, std::int64_t at,
                    std::string_view note_prefix) override {
        send(kKeepEvent, std::nullopt, channel, text, at, note_prefix);
    }
    void keep_command_event(std::string_view channel, std::string_view match_id, std::int64_t command,
                            std::string_view, std::string_view, std::int64_t at,
                            std::string_view note_prefix) override {
        send(kKeepCommandEvent, std::nullopt, channel, at, match_id, command, note_prefix);
    }
    void keep_record_event(std::string_view channel, std::string_view match_id, std::int64_t version,
                           std::string_view text, StatePlace place, std::int64_t at,
                           std::string_view note_prefix) override {
        send(kKeepRecordEvent, std::nullopt, channel, without_state(text, place), at, match_id, version,
             static_cast<std::int64_t>(place.at), note_prefix);
    }
    bool finish_timer(std::string_view name, std::string_view owner, std::int64_t generation,
                      std::optional<std::int64_t> next) override {
        auto held = write(kFinishTimer, name, owner, generation, next);
        held.step();
        return held.integer(0) > 0;
    }

private:
    Rows run_read(const Sql& sql, Values values) override {
        notes_first();
        return rows(using_connection([&](Connection& c) { return c.run(sql, values); }));
    }
    Rows run_write(const Sql& sql, Values values) override {
        notes_first();
        // Inside run_together the savepoint around them all undoes it.
        if (together_) return rows((**lease_).run(sql, values));
        return rows(using_connection([&](Connection& c) { return c.run_alone(sql, values); }));
    }
    // A write whose answer nobody waits for (Connection::send). The first statement of a
    // transaction is still waited for, so that one on a dropped connection is begun again.
    void run_unanswered(const Sql& sql, std::optional<int> changes, Values values) override {
        notes_first();
        if ((**lease_).begun()) return (**lease_).send(sql, changes, values);
        const int changed = run_write(sql, values).changes();
        if (changes && changed != *changes) moved_on(sql.doing);
    }
    // One write call, undone alone when it fails: PostgreSQL would otherwise refuse the rest
    // of the transaction, where SQLite goes on after a refused statement.
    bool run_together(const Sql& sql, const std::function<bool()>& work) override {
        notes_first();
        using_connection([&](Connection& c) { return c.exec(kSavepoint, sql.doing); });
        Connection& c = **lease_;
        together_ = true;
        try {
            const bool out = work();
            together_ = false;
            c.exec(kReleaseSavepoint, sql.doing);
            return out;
        } catch (const Failure&) {
            together_ = false;
            try {
                c.exec(kUndoCall, sql.doing);
            } catch (const Failure&) {
                // The transaction stays broken; its commit says so.
            }
            throw;
        } catch (...) {
            together_ = false;
            throw;
        }
    }

    Begin begin_steps() const {
        switch (mode_) {
        case Mode::Write:
            return Begin(kBeginWrite);
        case Mode::MatchWrite:
            return Begin(kBeginMatchWrite);
        case Mode::Read:
            break;
        }
        return Begin(kBeginRead);
    }

    // The transaction's first statement carries its begin. A pooled connection the database
    // dropped meanwhile (a restart) is no reason to fail the request: the transaction is begun
    // again on one new connection.
    template <class F>
    std::invoke_result_t<F&, Connection&> using_connection(F&& work) {
        if ((**lease_).begun()) return work(**lease_);
        try {
            return work(**lease_);
        } catch (const Failure&) {
            if (!(**lease_).broken()) throw;
            lease_->renew();
            (**lease_).begin_with_next(begin_steps());
            return work(**lease_);
        }
    }

    // Notifications asked for before the first statement go ahead of it, in their order.
    void notes_first() {
        if (notes_.empty() || (**lease_).begun()) return;
        const Value first[] = {std::string_view(notes_.front())};
        using_connection([&](Connection& c) { return c.run(kNotify, first); });
        for (std::size_t i = 1; i < notes_.size(); ++i) {
            const Value next[] = {std::string_view(notes_[i])};
            (**lease_).send(kNotify, std::nullopt, next);
        }
        notes_.clear();
    }

    void end() noexcept {
        if (!open_) return;
        open_ = false;
        end_quietly();
    }
    // Never throws: a connection left inside a transaction is closed by the pool instead.
    void end_quietly() noexcept {
        if (!lease_) return;
        if (!(**lease_).begun()) {
            (**lease_).forget_begin();
            return;
        }
        try {
            (**lease_).settle("roll back a transaction");
        } catch (...) {
            // Undone with the rest.
        }
        try {
            (**lease_).exec(kRollback, "roll back a transaction");
        } catch (...) {
        }
    }
    const Pool* pool_;  // whose commits a flush covers
    HeldTurn turn_;
    std::vector<std::string> notes_;  // notifications asked for before the first statement
    std::optional<Lease> lease_;
    bool together_ = false;  // inside run_together
};

// The listeners of one Store and the connection that LISTENs for them. One thread reads the
// notifications and calls every listener with each, in the order PostgreSQL sends them:
// commit order, across every instance on the database. A lost connection is opened again;
// what was committed while it was down is not heard, which is why the relay and the runner
// read events and timers from the tables rather than from the payloads.
class Listeners {
public:
    explicit Listeners(std::string url) : url_(std::move(url)) {}
    ~Listeners() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    Listeners(const Listeners&) = delete;
    Listeners& operator=(const Listeners&) = delete;

    // The first listener waits for LISTEN to hold, so nothing committed after this returns is missed.
    std::uint64_t add(std::function<void(std::string_view)> listener) {
        {
            std::lock_guard start(starting_);
            if (!thread_.joinable()) {
                auto connection = listening_connection();
                thread_ = std::thread([this, c = std::move(connection)]() mutable { run(std::move(c)); });
            }
        }
        return set_.add(std::move(listener));
    }
    void remove(std::uint64_t handle) { set_.remove(handle); }

private:
    std::unique_ptr<Connection> listening_connection() {
        try {
            auto connection = Connection::open(url_);
            connection->exec(kListen, "listen for notifications");
            return connection;
        } catch (const Failure& failure) {
            throw Failure(fmt::format("the database could not be listened to: {}", failure.what()));
        }
    }

    void run(std::unique_ptr<Connection> connection) {
        std::vector<std::string> payloads;
        while (!stop_) {
            if (connection == nullptr) {
                try {
                    connection = listening_connection();
                    engine::log::info("zorv_server::store", "listening to the database again");
                } catch (const Failure& failure) {
                    engine::log::error("zorv_server::store", "{}", failure.what());
                    for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
            }
            // Bounded, so a stopping Store is seen within a fifth of a second.
            const bool alive = connection->wait_for_notifications(200, payloads);
            set_.deliver(payloads);
            payloads.clear();
            if (!alive) {
                engine::log::error("zorv_server::store",
                                   "the connection listening to the database was lost; opening it again");
                connection.reset();
            }
        }
    }

    std::string url_;
    std::atomic<bool> stop_ = false;
    std::mutex starting_;
    std::thread thread_;
    ListenerSet set_;
};

class PostgresStore final : public Store {
public:
    PostgresStore(std::shared_ptr<Pool> pool, std::string url)
        : pool_(std::move(pool)), listeners_(std::make_unique<Listeners>(std::move(url))) {}

    std::unique_ptr<Tx> begin(Mode mode) override { return std::make_unique<PostgresTx>(pool_, mode); }
    std::uint64_t listen(std::function<void(std::string_view payload)> listener) override {
        return listeners_->add(std::move(listener));
    }
    void unlisten(std::uint64_t handle) override { listeners_->remove(handle); }
    Remembered* remembered() override { return &pool_->remembered(); }
    void sync_deferred() override {
        if (owed_flush != pool_.get()) return;
        owed_flush = nullptr;
        Lease lease(pool_);
        (*lease).exec(kFlushCommits, "wait for a commit to reach the disk");
    }

    int schema_version() override {
        Lease lease(pool_);
        return static_cast<int>((*lease).run(sql::kLastStep).integer(0, 0));
    }

private:
    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Listeners> listeners_;
};

// ---- opening ------------------------------------------------------------------------------

// The connection that opens the database, as the shared schema steps use it.
class Opening final : public SchemaSession {
public:
    explicit Opening(Connection& connection) : connection_(connection) {}

    Rows run(const Sql& sql, Values values) override { return rows(connection_.run(sql, values)); }
    void exec(std::string_view text, std::string_view doing) override { connection_.exec(text, doing); }
    void begin() override { connection_.exec("BEGIN", "begin a transaction"); }
    void commit() override { connection_.exec(kCommit, "commit a transaction"); }
    void roll_back() noexcept override {
        try {
            connection_.exec(kRollback, "roll back a transaction");
        } catch (...) {
        }
    }

private:
    Connection& connection_;
};

std::string option_value(const PQconninfoOption* options, std::string_view key) {
    for (const auto* o = options; o->keyword != nullptr; ++o)
        if (key == o->keyword && o->val != nullptr) return o->val;
    return {};
}

// libpq's reasons never quote the password; should one ever do, it is blotted out here.
std::string without_password(std::string sentence, std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return sentence;
    const auto password = option_value(options, "password");
    PQconninfoFree(options);
    if (password.empty()) return sentence;
    for (auto at = sentence.find(password); at != std::string::npos; at = sentence.find(password, at + 3))
        sentence.replace(at, password.size(), "***");
    return sentence;
}

}  // namespace

bool is_postgresql_url(std::string_view text) {
    return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::expected<std::string, std::string> postgresql_name(std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    // libpq's complaint may quote a piece of the URL, and that piece may be the password.
    PQfreemem(error);
    if (options == nullptr || !is_postgresql_url(url)) {
        if (options != nullptr) PQconninfoFree(options);
        return std::unexpected(std::string("the database URL is not a PostgreSQL URL libpq can read"));
    }
    const auto user = option_value(options, "user");
    auto host = option_value(options, "host");
    if (host.empty()) host = option_value(options, "hostaddr");
    const auto port = option_value(options, "port");
    const auto dbname = option_value(options, "dbname");
    PQconninfoFree(options);
    std::string name = "postgresql://";
    if (!user.empty()) name += user + "@";
    name += host;
    if (!port.empty()) name += ":" + port;
    if (!dbname.empty()) name += "/" + dbname;
    return name;
}

bool holds_password(std::string_view url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(url).c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return false;
    const bool held = !option_value(options, "password").empty();
    PQconninfoFree(options);
    return held;
}

std::expected<std::unique_ptr<Store>, std::string> open_postgresql(std::string_view url) {
    auto named = postgresql_name(url);
    if (!named) return std::unexpected(named.error());
    const std::string& name = *named;
    auto pool = std::make_shared<Pool>(std::string(url));
    try {
        auto connection = Connection::open(std::string(url));
        connection->exec(kLockSchema, "wait for the schema");
        Opening opening(*connection);
        auto migrated = check_ours(opening, name);
        if (migrated) migrated = migrate(opening, schema_steps(), name);
        connection->exec(kUnlockSchema, "release the schema");
        if (!migrated) return std::unexpected(migrated.error());
        pool->adopt(std::move(connection));
    } catch (const Failure& failure) {
        return std::unexpected(
            without_password(fmt::format("{} cannot be opened: {}", name, failure.what()), url));
    }
    return std::make_unique<PostgresStore>(std::move(pool), std::string(url));
}

}  // namespace zorv_server::store
