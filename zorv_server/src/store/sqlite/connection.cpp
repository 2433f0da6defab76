#include "store/sqlite/connection.hpp"

#include <fmt/core.h>

#include "store/sqlite/wal_frames.hpp"

namespace zorv_server::store::sqlite {

void fail(sqlite3* db, int rc, std::string_view doing) {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
    // SQLITE_BUSY.
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw Busy(fmt::format("the database stayed locked past {} ms while trying to {}", kBusyMilliseconds,
                               doing));
    // The connection's message belongs to the last call it recorded, so it is used only when the
    // codes match. The code sync_wal gets straight from the file's method takes the general text
    // instead.
    const char* why =
        db != nullptr && sqlite3_extended_errcode(db) == rc ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CodedFailure(fmt::format("the database could not {}: {}", doing, why), primary);
}

std::unique_ptr<Connection> Connection::open(const std::filesystem::path& file) {
    // SQLite's count of its memory takes one lock for the whole process at every allocation,
    // which the threads of the store queue for, the writer among them. It can be turned off
    // only before SQLite starts; where something started it first, it stays on.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, wal_frames_vfs());
    auto connection = std::unique_ptr<Connection>(new Connection(db));
    if (rc != SQLITE_OK) fail(db, rc, "open the database");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // A reply the server sent must survive a crash or a power cut, yet an fsync per commit
    // under the write lock holds up every other writer: NORMAL leaves the WAL unsynced at
    // COMMIT, and each commit then syncs it itself (sync_wal, through GroupSync) before it
    // returns, one sync for every commit made meanwhile. Foreign keys are per connection,
    // so every connection turns them on. What undoes a savepoint (a write of the line, in its
    // turn's transaction) stays in memory, not in a temporary file written and thrown away.
    connection->exec_all("PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY",
                         "set up the connection");
    return connection;
}

Connection::~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

sqlite3_stmt* Connection::statement(const Sql& sql) {
    // Keyed by address, not text: an Sql must stay in place as long as the connection lives.
    auto& slot = statements_[&sql];
    if (slot == nullptr) {
        const std::string_view text = sql.in(Dialect::Sqlite);
        const int rc = sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            // A null entry must not stay behind; the next call prepares afresh.
            slot = nullptr;
            statements_.erase(&sql);
            fail(db_, rc, sql.doing);
        }
    }
    return slot;
}

void Connection::exec_all(std::string_view text, std::string_view doing) {
    // Each statement runs before the next is prepared, so a later one can use a table an earlier
    // one created.
    while (!text.empty()) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &statement, &tail);
        if (rc != SQLITE_OK) fail(db_, rc, doing);
        text.remove_prefix(static_cast<std::size_t>(tail - text.data()));
        if (statement == nullptr) continue;  // only blanks or a comment were left
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        // Finalized before the check, since fail throws and would leak it.
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) fail(db_, rc, doing);
    }
}

Query::Query(Connection& connection, const Sql& sql, Values values)
    : connection_(connection), sql_(sql), statement_(connection.statement(sql)) {
    // SQLite numbers parameters from 1, but result columns from 0.
    int index = 0;
    for (const Value& value : values) bind(++index, value);
}

Query::~Query() {
    // Resetting ends the run but keeps the bindings, so they are cleared separately.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Query::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(connection_.db(), rc, sql_.doing);
}

std::string Query::text(int column) const {
    // NULL reads as an empty string; null() tells them apart. The text is fetched before its size,
    // as the conversion can change the byte count.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes == nullptr
               ? std::string()
               : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

void Query::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
        case Value::Kind::Text:
            // SQLite copies the text, as the caller's may be gone by the time the statement is
            // stepped.
            rc = sqlite3_bind_text64(statement_, index, value.text.data(), value.text.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case Value::Kind::Integer:
        case Value::Kind::Boolean:  // SQLite keeps booleans as 0 and 1
            rc = sqlite3_bind_int64(statement_, index, value.integer);
            break;
        case Value::Kind::NoInteger:
            rc = sqlite3_bind_null(statement_, index);
            break;
    }
    if (rc != SQLITE_OK) fail(connection_.db(), rc, sql_.doing);
}

void sync_wal(Connection& connection) {
    sqlite3_file* wal = nullptr;
    int rc = sqlite3_file_control(connection.db(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal);
    // With no open WAL file nothing can be synced, and that must count as a failure, or a commit
    // would pass for being on disk.
    if (rc == SQLITE_OK && (wal == nullptr || wal->pMethods == nullptr)) rc = SQLITE_IOERR_FSYNC;
    if (rc == SQLITE_OK) rc = wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) fail(connection.db(), rc, "sync the write-ahead log");
}

}  // namespace zorv_server::store::sqlite
