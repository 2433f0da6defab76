#pragma once
// One SQLite connection: its settings, its statements prepared once each, and one run of a
// statement as the shared store reads it.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/sql.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::store::sqlite {

// Five seconds: long enough for any other writer's transaction, short enough to answer.
constexpr int kBusyMilliseconds = 5'000;

// A Failure that keeps SQLite's code, so opening can tell a foreign file from a broken one.
class CodedFailure : public Failure {
public:
    CodedFailure(const std::string& sentence, int code) : Failure(sentence), code(code) {}
    int code;
};

// SQLite's own message names the statement's tables and columns, never a bound value.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view doing);

class Connection {
public:
    // Opens the file, which exists already, with the settings every transaction relies on.
    static std::unique_ptr<Connection> open(const std::filesystem::path& file);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    sqlite3_stmt* statement(const Sql& sql);

    // Runs constant text of one or more statements (schema steps, pragmas); nothing is bound.
    void exec_all(std::string_view text, std::string_view doing);

    bool in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}

    sqlite3* db_;
    std::unordered_map<const Sql*, sqlite3_stmt*> statements_;
};

// One run of a cached statement; the statement is reset for its next use however this ends.
class Query final : public Cursor {
public:
    Query(Connection& connection, const Sql& sql, Values values = {});
    ~Query() override;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool step() override;
    void run() {
        while (step()) {
        }
    }
    int changes() const override { return sqlite3_changes(connection_.db()); }
    bool null(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string text(int column) const override;
    std::int64_t integer(int column) const override { return sqlite3_column_int64(statement_, column); }

private:
    void bind(int index, const Value& value);

    Connection& connection_;
    const Sql& sql_;
    sqlite3_stmt* statement_;
};

// A statement's rows as the shared store reads them.
inline Rows rows(Connection& connection, const Sql& sql, Values values = {}) {
    return Rows(std::make_unique<Query>(connection, sql, values));
}

// Syncs the WAL through the connection's own handle on it, as SQLite does at COMMIT with
// synchronous = FULL; it holds every frame written to the file so far, by any connection.
void sync_wal(Connection& connection);

}  // namespace zorv_server::store::sqlite
