#pragma once
// One PostgreSQL connection through libpq: its statements prepared once each, every value sent
// and read in binary, and the pipeline that sends a transaction's begin, its writes nobody waits
// for and its notifications with the statements that are waited for.

#include <arpa/inet.h>
#include <poll.h>
#include <fmt/core.h>
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/sql.hpp"
#include "store/sql_tx.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store::postgres {

// Five seconds, as on SQLite: long enough for any other writer's transaction, short enough to
// answer.
constexpr int kBusyMilliseconds = 5'000;

// Whole texts sent as they are, without parameters: transaction control and schema steps. A
// transaction's begin is a list of single statements: it goes out with the transaction's first
// statement, in the same round trip.
using Begin = std::span<const char* const>;
constexpr const char* kSavepointText = "SAVEPOINT zorv_call";
constexpr const char* kReleaseText = "RELEASE SAVEPOINT zorv_call";
constexpr std::string_view kSavepoint = kSavepointText;
constexpr std::string_view kReleaseSavepoint = kReleaseText;
constexpr std::string_view kUndoCall = "ROLLBACK TO SAVEPOINT zorv_call; RELEASE SAVEPOINT zorv_call";
constexpr const char* kCommitText = "COMMIT";
constexpr std::string_view kCommit = kCommitText;
constexpr std::string_view kRollback = "ROLLBACK";
// Servers starting on one database take turns at the schema; the wait is longer than a
constexpr std::string_view kSetUp = "SET lock_timeout = '5s'";

// Every instance LISTENs on this one channel; the payload is text, as NOTIFY wants it.
constexpr std::string_view kListen = "LISTEN zorv_live";
inline constexpr Sql kNotify{"SELECT pg_notify('zorv_live', convert_from(?1, 'UTF8'))", "send a notification", true};

// ---- errors -------------------------------------------------------------------------------

// The first line of a libpq message, without its trailing blanks.
std::string first_line(const char* message) {
    std::string_view text = message == nullptr ? std::string_view() : std::string_view(message);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '.')) text.remove_suffix(1);
    return std::string(text);
}

// Serialization failures, deadlocks, lock and statement timeouts: another writer was in the way.
bool busy_state(std::string_view sqlstate) {
    return sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "55P03" || sqlstate == "57014";
}

// Only the primary message is quoted: PostgreSQL's detail line repeats the offending values.
[[noreturn]] void fail(PGconn* pg, const PGresult* result, std::string_view doing) {
    const char* state = result == nullptr ? nullptr : PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (state != nullptr && busy_state(state))
        throw Busy(fmt::format("the database stayed locked past {} ms while trying to {}", kBusyMilliseconds,
                               doing));
    const char* primary = result == nullptr ? nullptr : PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string why = first_line(primary != nullptr ? primary : PQerrorMessage(pg));
    if (PQstatus(pg) != CONNECTION_OK) why = "the connection to the database was lost";
    if (why.empty()) why = "no reason was given";
    throw Failure(fmt::format("the database could not {}: {}", doing, why));
}

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// ---- parameters ---------------------------------------------------------------------------

constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kBoolOid = 16;

// The most values one statement takes.
constexpr std::size_t kMostValues = 16;

// The values of one statement in PostgreSQL's binary form, pointing into the callers' strings.
class Params {
public:
    explicit Params(Values values) {
        if (values.size() > kMostValues) throw Failure("the database could not take so many values at once");
        for (const Value& value : values) add(value);
    }
    int count() const { return static_cast<int>(used_); }
    const Oid* types() const { return types_.data(); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    void put(Oid type, const char* value, std::size_t length) {
        if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw Failure("the database could not take a value longer than 2 GiB");
        types_[used_] = type;
        values_[used_] = value;
        lengths_[used_] = static_cast<int>(length);
        formats_[used_] = 1;
        ++used_;
    }
    void add(const Value& value) {
        auto& slot = numbers_[used_];
        switch (value.kind) {
        case Value::Kind::Text:
            // A null pointer would be NULL; an empty value must stay an empty one.
            return put(kByteaOid, value.text.empty() ? "" : value.text.data(), value.text.size());
        case Value::Kind::Integer: {
            const auto bits = static_cast<std::uint64_t>(value.integer);
            for (int i = 0; i < 8; ++i) slot[i] = static_cast<char>((bits >> (56 - 8 * i)) & 0xff);
            return put(kInt8Oid, slot.data(), slot.size());
        }
        case Value::Kind::Boolean:
            slot[0] = value.integer != 0 ? 1 : 0;
            return put(kBoolOid, slot.data(), 1);
        case Value::Kind::NoInteger:
            return put(kInt8Oid, nullptr, 0);
        }
    }

    std::size_t used_ = 0;
    std::array<Oid, kMostValues> types_{};
    std::array<const char*, kMostValues> values_{};
    std::array<int, kMostValues> lengths_{};
    std::array<int, kMostValues> formats_{};
    std::array<std::array<char, 8>, kMostValues> numbers_{};
};

// ---- rows ---------------------------------------------------------------------------------

// The rows of one statement, in binary form.
class Answer {
public:
    explicit Answer(Result result) : result_(std::move(result)) {}

    int size() const { return PQntuples(result_.get()); }
    bool empty() const { return size() == 0; }
    // The rows the statement wrote.
    int changes() const {
        const char* count = PQcmdTuples(result_.get());
        return count == nullptr || *count == '\0' ? 0 : std::atoi(count);
    }

    bool null(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
    std::string text(int row, int column) const {
        return std::string(PQgetvalue(result_.get(), row, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
    }
    // BIGINT, INTEGER, SMALLINT or BOOLEAN, by the width PostgreSQL sent.
    std::int64_t integer(int row, int column) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row, column));
        const int length = PQgetlength(result_.get(), row, column);
        if (length != 1 && length != 2 && length != 4 && length != 8)
            throw Failure("the database sent a number of an unknown width");
        std::uint64_t bits = (bytes[0] & 0x80) != 0 && length > 1 ? ~std::uint64_t{0} : 0;
        for (int i = 0; i < length; ++i) bits = (bits << 8) | bytes[i];
        return static_cast<std::int64_t>(bits);
    }
    bool boolean(int row, int column) const { return integer(row, column) != 0; }
    std::optional<std::int64_t> maybe_integer(int row, int column) const {
        if (null(row, column)) return std::nullopt;
        return integer(row, column);
    }
    std::optional<std::string> maybe_text(int row, int column) const {
        if (null(row, column)) return std::nullopt;
        return text(row, column);
    }

private:
    Result result_;
};

// The rows of an answer as the shared store reads them, one after another.
class AnswerCursor final : public Cursor {
public:
    explicit AnswerCursor(Answer answer) : answer_(std::move(answer)) {}

    bool step() override { return ++row_ < answer_.size(); }
    bool null(int column) const override { return answer_.null(row_, column); }
    std::string text(int column) const override { return answer_.text(row_, column); }
    std::int64_t integer(int column) const override { return answer_.integer(row_, column); }
    int changes() const override { return answer_.changes(); }

private:
    Answer answer_;
    int row_ = -1;
};

inline Rows rows(Answer answer) { return Rows(std::make_unique<AnswerCursor>(std::move(answer))); }

// A statement's text in PostgreSQL's placeholders: ?N becomes $N, outside quotes.
inline std::string placeholders(std::string_view text) {
    std::string out(text);
    char quote = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?' && i + 1 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '9') {
            out[i] = '$';
        }
    }
    return out;
}

// ---- connections --------------------------------------------------------------------------

class Connection {
public:
    // Throws Failure with libpq's own first line; the URL itself is never in it.
    static std::unique_ptr<Connection> open(const std::string& url) {
        // The URL's own connect_timeout, if it has one, comes after ours and wins.
        const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
        const char* values[] = {"10", "zorv-server", url.c_str(), nullptr};
        auto connection = std::unique_ptr<Connection>(new Connection(PQconnectdbParams(keys, values, 1)));
        if (connection->pg_ == nullptr) throw Failure("the database could not be reached: libpq is out of memory");
        if (PQstatus(connection->pg_) != CONNECTION_OK) {
            std::string why = first_line(PQerrorMessage(connection->pg_));
            throw Failure(why.empty() ? std::string("the database could not be reached") : why);
        }
        // Notices (a table that exists already, say) are not the server's to print.
        PQsetNoticeProcessor(connection->pg_, [](void*, const char*) {}, nullptr);
        connection->exec(kSetUp, "set up the connection");
        return connection;
    }

    ~Connection() { PQfinish(pg_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The begin of a transaction, sent with its first statement; until then nothing of it has
    // reached the database.
    void begin_with_next(Begin begin) { begin_ = begin; }
    bool begun() const { return begin_.empty(); }
    void forget_begin() { begin_ = {}; }

    // Runs constant text of one or more statements (transaction control, schema steps), after
    // the waiting begin; nothing is bound. Returns the last statement's result.
    Result exec(std::string_view text, std::string_view doing) {
        if (piping_) settle(doing);
        std::string whole;
        for (const char* step : begin_) whole.append(step).append("; ");
        begin_ = {};
        whole.append(text);
        Result result(PQexec(pg_, whole.c_str()));
        const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(pg_, result.get(), doing);
        return result;
    }

    Answer run(const Sql& sql, Values values = {}) {
        const Params params(values);
        const std::string& name = prepared(sql, params.count(), params.types());
        if (!begin_.empty() || piping_) return piped(sql, name, params, false);
        Result result(PQexecPrepared(pg_, name.c_str(), params.count(), params.values(), params.lengths(),
                                     params.formats(), 1));
        if (!succeeded(result)) fail(pg_, result.get(), sql.doing);
        return Answer(std::move(result));
    }

    // Runs one statement inside a savepoint of its own: a statement that fails is undone
    // alone, as SQLite undoes a refused statement, and the transaction stays usable. The
    // savepoint, the statement and its release go out together, after the waiting begin.
    Answer run_alone(const Sql& sql, Values values) {
        const Params params(values);
        return piped(sql, prepared(sql, params.count(), params.types()), params, true);
    }

    // Sends a write whose answer nobody waits for, inside a begun transaction: its result is
    // read with the next statement that is waited for, or with the COMMIT (before it, when it
    // has `changes`), and that one fails when it failed or changed other than `changes` rows.
    // A failed one breaks the transaction.
    void send(const Sql& sql, std::optional<int> changes, Values values) {
        const Params params(values);
        const std::string& name = prepared(sql, params.count(), params.types());
        enter_pipeline(sql.doing);
        if (PQsendQueryPrepared(pg_, name.c_str(), params.count(), params.values(), params.lengths(),
                                params.formats(), 1) != 1) {
            leave_pipeline();
            fail(pg_, nullptr, sql.doing);
        }
        unread_.push_back({sql.doing, changes});
    }

    // Reads the results of what was sent unread; fails as the first that failed.
    void settle(std::string_view doing) {
        if (piping_) pipeline({}, doing);
    }

    // Sends the notifications, then COMMIT, in one round trip (after the waiting begin, for a
    // transaction that did nothing else), reading what was sent unread first. PostgreSQL holds a notification until COMMIT anyway.
    // Returns COMMIT's result: a transaction a statement broke answers with a rollback.
    Result commit_with(std::span<const std::string> payloads, std::string_view doing) {
        // A row count is only known once read, and a wrong one must stop the COMMIT.
        if (std::any_of(unread_.begin(), unread_.end(), [](const Unread& u) { return u.changes.has_value(); }))
            settle(doing);
        if (payloads.empty() && begin_.empty() && !piping_) return exec(kCommit, doing);
        std::vector<Params> params;
        params.reserve(payloads.size());
        for (const auto& payload : payloads) {
            const Value value[] = {std::string_view(payload)};
            params.emplace_back(value);
        }
        const std::string* name = payloads.empty() ? nullptr : &prepared(kNotify, 1, params.front().types());
        std::vector<Step> steps;
        for (const char* text : begin_) steps.push_back({text});
        begin_ = {};
        for (const auto& p : params) steps.push_back(prepared_step(*name, p));
        steps.push_back({kCommitText});
        auto results = pipeline(steps, doing);
        for (std::size_t i = 0; i + 1 < results.size(); ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), kNotify.doing);
        if (!succeeded(results.back())) fail(pg_, results.back().get(), doing);
        return std::move(results.back());
    }

    // Fit for the next caller: connected and outside any transaction.
    bool idle() const {
        return !piping_ && PQstatus(pg_) == CONNECTION_OK && PQtransactionStatus(pg_) == PQTRANS_IDLE;
    }
    bool broken() const { return PQstatus(pg_) != CONNECTION_OK; }

    // For the listening connection: waits up to `ms` for input, reads it, and hands over the
    // notifications it brought. False when the connection is lost.
    bool wait_for_notifications(int ms, std::vector<std::string>& out) {
        pollfd poll_fd{PQsocket(pg_), POLLIN, 0};
        if (poll_fd.fd < 0) return false;
        const int ready = ::poll(&poll_fd, 1, ms);
        if (ready < 0) return errno == EINTR;
        if (ready > 0 && PQconsumeInput(pg_) == 0) return false;
        while (PGnotify* note = PQnotifies(pg_)) {
            out.emplace_back(note->extra);
            PQfreemem(note);
        }
        return !broken();
    }

private:
    explicit Connection(PGconn* pg) : pg_(pg) {}

    static bool succeeded(const Result& result) {
        const auto status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    // One statement of a pipeline: constant text, or a prepared statement with its values.
    struct Step {
        const char* text = nullptr;
        const std::string* name = nullptr;
        int count = 0;
        const char* const* values = nullptr;
        const int* lengths = nullptr;
        const int* formats = nullptr;
    };
    static Step prepared_step(const std::string& name, const Params& params) {
        return {nullptr, &name, params.count(), params.values(), params.lengths(), params.formats()};
    }

    // A statement sent without waiting for its answer.
    struct Unread {
        std::string_view doing;
        std::optional<int> changes;
    };

    void enter_pipeline(std::string_view doing) {
        if (piping_) return;
        if (PQenterPipelineMode(pg_) != 1) fail(pg_, nullptr, doing);
        piping_ = true;
    }
    void leave_pipeline() {
        PQexitPipelineMode(pg_);
        piping_ = false;
        unread_.clear();
    }

    // Sends every step, then reads every result, in one round trip through libpq's pipeline:
    // first those of the statements sent unread, then the steps'. Each result is followed by a
    // null, and the sync ends the whole; a statement after a failed one comes back aborted.
    // Fails when the pipeline itself broke or an unread statement failed; returns the steps'.
    std::vector<Result> pipeline(std::span<const Step> steps, std::string_view doing) {
        enter_pipeline(doing);
        bool sent = true;
        for (const Step& step : steps)
            sent = sent && (step.text != nullptr
                                ? PQsendQueryParams(pg_, step.text, 0, nullptr, nullptr, nullptr, nullptr, 1)
                                : PQsendQueryPrepared(pg_, step.name->c_str(), step.count, step.values,
                                                      step.lengths, step.formats, 1)) == 1;
        sent = sent && PQpipelineSync(pg_) == 1;
        const std::size_t unread = unread_.size();
        std::vector<Result> results(unread + steps.size());
        std::size_t at = 0;
        bool synced = false;
        while (sent && !synced) {
            Result result(PQgetResult(pg_));
            if (result == nullptr) {
                if (PQstatus(pg_) != CONNECTION_OK || ++at > results.size()) break;
                continue;
            }
            if (PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) {
                synced = true;
            } else if (at < results.size() && results[at] == nullptr) {
                results[at] = std::move(result);
            }
        }
        const std::vector<Unread> sent_unread = std::move(unread_);
        leave_pipeline();
        if (!synced) fail(pg_, nullptr, doing);
        for (std::size_t i = 0; i < unread; ++i) {
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sent_unread[i].doing);
            const auto want = sent_unread[i].changes;
            if (want && Answer(std::move(results[i])).changes() != *want)
                moved_on(sent_unread[i].doing);
        }
        results.erase(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(unread));
        return results;
    }

    // The waiting begin, then the statement (in a savepoint of its own when `alone`), in one
    // round trip.
    Answer piped(const Sql& sql, const std::string& name, const Params& params, bool alone) {
        std::vector<Step> steps;
        for (const char* text : begin_) steps.push_back({text});
        begin_ = {};
        if (alone) steps.push_back({kSavepointText});
        const std::size_t statement = steps.size();
        steps.push_back(prepared_step(name, params));
        if (alone) steps.push_back({kReleaseText});
        auto results = pipeline(steps, sql.doing);
        for (std::size_t i = 0; i < statement; ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sql.doing);
        if (!succeeded(results[statement])) {
            if (alone) {
                try {
                    exec(kUndoCall, sql.doing);
                } catch (const Failure&) {
                    // The transaction stays broken; its commit says so.
                }
            }
            fail(pg_, results[statement].get(), sql.doing);
        }
        for (std::size_t i = statement + 1; i < results.size(); ++i)
            if (!succeeded(results[i])) fail(pg_, results[i].get(), sql.doing);
        return Answer(std::move(results[statement]));
    }

    struct Prepared {
        std::string name;
        std::vector<Oid> types;
    };

    const std::string& prepared(const Sql& sql, int count, const Oid* types) {
        auto found = statements_.find(&sql);
        if (found != statements_.end()) {
            if (!std::equal(found->second.types.begin(), found->second.types.end(), types, types + count) ||
                found->second.types.size() != static_cast<std::size_t>(count))
                throw Failure(fmt::format("the database could not {}: its values changed type", sql.doing));
            return found->second.name;
        }
        // Preparing waits for its answer, which a pipeline cannot.
        if (piping_) settle(sql.doing);
        Prepared entry{fmt::format("z{}", statements_.size()), std::vector<Oid>(types, types + count)};
        const std::string text = placeholders(sql.in(Dialect::Postgres));
        Result result(PQprepare(pg_, entry.name.c_str(), text.c_str(), count, types));
        if (result == nullptr || PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            fail(pg_, result.get(), sql.doing);
        return statements_.emplace(&sql, std::move(entry)).first->second.name;
    }

    PGconn* pg_;
    Begin begin_;
    bool piping_ = false;  // in pipeline mode: unread_ holds what is sent and not yet read
    std::vector<Unread> unread_;
    std::unordered_map<const Sql*, Prepared> statements_;
};

}  // namespace zorv_server::store::postgres
