// The WAL's writes kept together until each commit: what other connections read, what the file
// keeps, and how few writes a commit takes.

#include "store/sqlite/wal_frames.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "temp_folder.hpp"

namespace zorv_server::store::sqlite {
namespace {

namespace fs = std::filesystem;

class Db {
public:
    Db(const fs::path& file, const char* vfs) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
                  SQLITE_OK);
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << error;
        sqlite3_free(error);
    }
    std::string text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr)
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return out;
    }
    // Adds `rows` rows of `size` bytes to every table, in one transaction.
    void add(int rows, int size, bool keep = true) {
        exec("BEGIN");
        for (const char* table : {"a", "b", "c"})
            exec(fmt::format("INSERT INTO {}(body) SELECT randomblob({}) FROM numbers WHERE n <= {}", table,
                             size, rows));
        exec(keep ? "COMMIT" : "ROLLBACK");
    }

private:
    sqlite3* db_ = nullptr;
};

void make_tables(Db& db) {
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("CREATE TABLE numbers(n INTEGER PRIMARY KEY)");
    db.exec(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 2000) "
        "INSERT INTO numbers SELECT n FROM k");
    for (const char* table : {"a", "b", "c"}) {
        db.exec(fmt::format("CREATE TABLE {}(id INTEGER PRIMARY KEY, body BLOB)", table));
        db.exec(fmt::format("CREATE INDEX {0}_body ON {0}(substr(body, 1, 8))", table));
    }
}

std::string counts(Db& db) {
    return db.text(
        "SELECT (SELECT count(*) FROM a) || ' ' || (SELECT count(*) FROM b) || ' ' || "
        "(SELECT count(*) FROM c) || ' ' || (SELECT total(length(body)) FROM a)");
}

// This process's write calls so far.
std::int64_t writes_made() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

// Commits small and large (past one write call's size, past what is kept in memory, past
// SQLite's page cache so it writes frames before COMMIT), a rollback after such an early write,
// and the WAL started again: a connection without the layer sees each commit whole as soon as
// it is made, and the file reopened holds them all.
TEST(WalFrames, EveryCommitIsWholeForOtherReadersAndInTheFile) {
    test_support::TempFolder temp{"zorv-wal"};
    const fs::path file = temp.path() / "frames.db";
    std::string expected;
    {
        Db writer(file, wal_frames_vfs());
        make_tables(writer);
        writer.exec("PRAGMA cache_size = 100");  // 400 KB: the big transactions spill
        Db reader(file, nullptr);
        struct Step {
            int rows, size;
            bool keep;
        };
        constexpr Step kSteps[] = {{1, 10, true},      {3, 3000, true}, {40, 4000, true},  {300, 4000, true},
                                   {500, 5000, false}, {2, 100, true},  {1, 70'000, true}, {600, 3000, true},
                                   {5, 1000, false},   {1, 1, true}};
        int a = 0;
        for (int round = 0; round < 3; ++round) {
            for (const Step& step : kSteps) {
                writer.add(step.rows, step.size, step.keep);
                if (step.keep) a += step.rows;
                EXPECT_EQ(reader.text("SELECT count(*) FROM a"), std::to_string(a)) << step.rows << " rows";
                EXPECT_EQ(reader.text("SELECT count(*) FROM c"), std::to_string(a));
            }
            // The WAL from its beginning again, and emptied.
            EXPECT_EQ(writer.text("PRAGMA wal_checkpoint(RESTART)").substr(0, 1), "0");
            writer.add(7, 2000);
            a += 7;
            EXPECT_EQ(writer.text("PRAGMA wal_checkpoint(TRUNCATE)").substr(0, 1), "0");
            writer.add(2, 50);
            a += 2;
        }
        EXPECT_EQ(reader.text("PRAGMA integrity_check"), "ok");
        expected = counts(reader);
    }
    Db again(file, nullptr);
    EXPECT_EQ(again.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(counts(again), expected);
}

// A commit of a few pages in each of several tables and indexes is one write to the WAL, where
// SQLite alone makes two a page.
TEST(WalFrames, ACommitOfSeveralPagesIsOneWrite) {
    test_support::TempFolder temp{"zorv-wal"};
    const fs::path file = temp.path() / "frames.db";
    for (const bool layered : {false, true}) {
        std::error_code ignored;
        fs::remove(file, ignored);
        fs::remove(file.string() + "-wal", ignored);
        Db db(file, layered ? wal_frames_vfs() : nullptr);
        make_tables(db);
        db.add(20, 500);
        std::int64_t most = 0;
        for (int i = 0; i < 10; ++i) {
            const std::int64_t before = writes_made();
            db.add(1, 3000);  // a page of each table and each index, and their parents
            most = std::max(most, writes_made() - before);
        }
        if (layered)
            EXPECT_EQ(most, 1);
        else
            EXPECT_GE(most, 8) << "the commit this test makes touches fewer pages than it means to";
    }
}

}  // namespace
}  // namespace zorv_server::store::sqlite
