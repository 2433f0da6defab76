// The stores against real databases: every case runs on a SQLite file in a fresh folder and on
// a fresh database of a real PostgreSQL server that the tests start.

#include "postgres_cluster.hpp"
#include "store_rows.hpp"
#include "store_backends.hpp"
#include "temp_folder.hpp"
#include "zorv_server/store/store.hpp"

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorv_server::store {
namespace {

namespace fs = std::filesystem;

using test_support::Backend;

// A look at the database from outside the store, as an operator with the sqlite3 shell or psql
// would. `where` is the file or the URL.
class Raw {
public:
    Raw(Backend backend, const std::string& where) {
        if (backend == Backend::Sqlite) {
            EXPECT_EQ(sqlite3_open_v2(where.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                      SQLITE_OK);
        } else {
            pg_ = PQconnectdb(where.c_str());
            EXPECT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
        }
    }
    explicit Raw(const fs::path& file) : Raw(Backend::Sqlite, file.string()) {}
    ~Raw() {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        if (pg_ != nullptr) PQfinish(pg_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    void exec(const char* sql) {
        if (pg_ != nullptr) {
            PGresult* result = PQexec(pg_, sql);
            EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(pg_);
            PQclear(result);
            return;
        }
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    std::string text(const char* sql) {
        std::string out;
        if (pg_ != nullptr) {
            PGresult* result = PQexec(pg_, sql);
            EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(pg_);
            if (PQntuples(result) > 0 && !PQgetisnull(result, 0, 0)) out = PQgetvalue(result, 0, 0);
            PQclear(result);
            return out;
        }
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    PGconn* pg_ = nullptr;
};

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A fresh database per case: a file in a new folder, or a new database on the test server.
class StoreFolder : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { where = test_support::fresh_place(GetParam(), folder); }
    void TearDown() override { store.reset(); }

    Store& open() {
        store.reset();
        auto opened = test_support::open_store(GetParam(), where);
        EXPECT_TRUE(opened.has_value()) << opened.error();
        if (!opened) throw std::runtime_error(opened.error());
        store = std::move(*opened);
        return *store;
    }
    bool sqlite() const { return GetParam() == Backend::Sqlite; }
    // The same question in each backend's own words.
    const char* pick(const char* sqlite_text, const char* postgres_text) const {
        return sqlite() ? sqlite_text : postgres_text;
    }
    Raw raw() const { return Raw(GetParam(), where); }
    std::string steps() const {
        return raw().text(pick("SELECT group_concat(step) FROM schema_steps",
                               "SELECT string_agg(step::text, ',' ORDER BY step) FROM schema_steps"));
    }

    test_support::TempFolder temp{"zorv-store"};
    fs::path folder = temp.path();
    fs::path file = folder / "zorv.db";
    std::string where = file.string();
    std::unique_ptr<Store> store;
};

// Account a<n> with its profile p<n>.
void insert_player(Tx& tx, int n, std::int32_t coins = 10) {
    const auto id = std::to_string(n);
    ASSERT_TRUE(tx.insert_account(account("a" + id, "player" + id + "@example.com")));
    ASSERT_TRUE(tx.insert_profile(profile("p" + id, "a" + id, "Player" + id, coins), "player" + id));
}

MatchRow match_row(const std::string& id, std::int64_t version, bool finished = false) {
    return {id, finished, version, fmt::format(R"({{"id":"{}","version":{}}})", id, version),
            fmt::format(R"({{"undo":[{}]}})", version), std::nullopt};
}

const std::vector<std::string> kNoSeats;

// ---- schema -------------------------------------------------------------------------------

using StoreSchema = StoreFolder;
ON_BOTH_BACKENDS(StoreSchema);

TEST_P(StoreSchema, MigratesAnEmptyDatabaseOnceAndKeepsItsRows) {
    {
        auto tx = open().begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
        tx->commit();
    }
    EXPECT_EQ(store->schema_version(), kSchemaSteps);
    if (sqlite()) {
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string applied_at;
    {
        auto r = raw();
        if (sqlite()) {
            EXPECT_EQ(r.text("PRAGMA journal_mode"), "wal");
        }
        EXPECT_EQ(steps(), "1,2,3,4,5,6,7,8,9,10,11,12,13");
        applied_at = r.text("SELECT applied_at FROM schema_steps WHERE step = 1");
        EXPECT_EQ(applied_at.size(), 24u) << applied_at;  // RFC 3339 with milliseconds
        EXPECT_EQ(r.text(pick("SELECT group_concat(name) FROM (SELECT name FROM sqlite_schema WHERE type = 'table' "
                              "ORDER BY name)",
                              "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables "
                              "WHERE schemaname = current_schema()")),
                  fmt::format("access_tokens,accounts,bots,history,live_channels,live_events,live_presence,lobbies,lobby_members,"
                              "match_commands,match_seats,matches,matchmaking_announcements,matchmaking_searches,profiles,"
                              "refresh_tokens,schema_steps,sign_ins,"
                              "{}squads,timers",
                              sqlite() ? "sqlite_sequence," : ""));
    }

    store.reset();
    EXPECT_EQ(open().schema_version(), kSchemaSteps);
    EXPECT_EQ(store->begin(Mode::Read)->account_by_id("a1"), account("a1", "ada@example.com"));
    EXPECT_EQ(steps(), "1,2,3,4,5,6,7,8,9,10,11,12,13");
    EXPECT_EQ(raw().text("SELECT applied_at FROM schema_steps WHERE step = 1"), applied_at);
}

// A database left by a server that knew only step 1 gains the later steps and keeps its rows.
TEST_P(StoreSchema, AnOlderDatabaseGainsTheLaterSteps) {
    {
        auto tx = open().begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
        tx->commit();
    }
    store.reset();
    raw().exec(
        "DROP TABLE live_presence; DROP TABLE matchmaking_announcements; DROP TABLE matchmaking_searches; DROP TABLE timers; DROP TABLE live_events; DROP TABLE live_channels; DROP TABLE lobby_members; DROP TABLE lobbies; DROP TABLE history; DROP TABLE match_commands; DROP TABLE match_seats; DROP TABLE matches; "
        "DROP TABLE squads; DROP TABLE bots; DROP TABLE profiles; DELETE FROM schema_steps WHERE step > 1");
    EXPECT_EQ(open().schema_version(), kSchemaSteps);
    EXPECT_EQ(store->begin(Mode::Read)->account_by_id("a1"), account("a1", "ada@example.com"));
    EXPECT_EQ(steps(), "1,2,3,4,5,6,7,8,9,10,11,12,13");
    EXPECT_FALSE(store->begin(Mode::Read)->profile_of_account("a1").has_value());
}

// A database of step 2 gains ratings, last maps and matches; its profiles start at the
// starting rating with no last map, and keep everything else.
TEST_P(StoreSchema, AStepTwoDatabaseGainsMatchesAndKeepsItsProfiles) {
    const zorv_server_api::Bot bot{"punch", "t1", "b1"};
    const zorv_server_api::Squad squad{{"punch"}, "t1", true, "s1", "Squad 1", "t1"};
    zorv_server_api::Profile ada;
    {
        auto tx = open().begin(Mode::Write);
        insert_player(*tx, 1, 35);
        ASSERT_TRUE(tx->insert_bot("p1", bot));
        tx->insert_squad("p1", squad);
        ada = *tx->profile("p1");
        tx->commit();
    }
    store.reset();
    raw().exec(
        "DROP TABLE live_presence; DROP TABLE matchmaking_announcements; DROP TABLE matchmaking_searches; DROP TABLE timers; DROP TABLE live_events; DROP TABLE live_channels; DROP TABLE lobby_members; DROP TABLE lobbies; DROP TABLE history; DROP TABLE match_commands; DROP TABLE match_seats; DROP TABLE matches; "
        "ALTER TABLE profiles DROP COLUMN last_map; ALTER TABLE profiles DROP COLUMN rating; "
        "DELETE FROM schema_steps WHERE step > 2");

    EXPECT_EQ(open().schema_version(), kSchemaSteps);
    EXPECT_EQ(steps(), "1,2,3,4,5,6,7,8,9,10,11,12,13");
    auto tx = store->begin(Mode::Write);
    EXPECT_EQ(tx->profile("p1"), ada);
    EXPECT_EQ(tx->bots("p1"), std::vector{bot});
    EXPECT_EQ(tx->squads("p1"), std::vector{squad});
    EXPECT_EQ(tx->rating("p1"), kStartingRating);
    EXPECT_EQ(tx->last_map("p1"), std::nullopt);
    ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "{}", std::vector<std::string>{"p1"}));
    EXPECT_TRUE(tx->seated("m1", "p1"));
    EXPECT_TRUE(tx->insert_history("p1", "m1", "{}"));
    tx->commit();
}

struct Refusal {
    const char* what;
    // Puts something at `file` (or not) and returns the path to open.
    fs::path (*prepare)(const fs::path& folder, const fs::path& file);
    const char* sentence;            // after the path
    bool needs_permissions = false;  // root reads every file anyway
};

const Refusal kRefusals[] = {
    {"a text file",
     [](const fs::path&, const fs::path& file) {
         std::ofstream(file) << "robot,hull,team\nscout,3,red\n";
         return file;
     },
     " is not a zorv-server database"},
    {"another program's database",
     [](const fs::path&, const fs::path& file) {
         Raw(file).exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me')");
         return file;
     },
     " is not a zorv-server database"},
    {"a newer server's database",
     [](const fs::path&, const fs::path& file) {
         (void)open_sqlite(file);
         Raw(file).exec("INSERT INTO schema_steps VALUES (99, '2030-01-01T00:00:00.000Z')");
         return file;
     },
     " was made by a newer zorv-server (schema step 99; this one knows steps up to 13)"},
    {"a folder in the file's place",
     [](const fs::path&, const fs::path& file) {
         fs::create_directory(file);
         return file;
     },
     " is not a zorv-server database"},
    {"a missing folder", [](const fs::path& folder, const fs::path&) { return folder / "gone" / "zorv.db"; },
     " cannot be opened: its folder does not exist"},
    {"an unreadable file",
     [](const fs::path&, const fs::path& file) {
         (void)open_sqlite(file);
         fs::permissions(file, fs::perms::owner_write);
         return file;
     },
     " cannot be read", true},
    {"a read-only folder",
     [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder / "locked");
         fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         return folder / "locked" / "zorv.db";
     },
     " cannot be opened: its folder is not writable", true},
};

TEST(StoreSqliteFiles, RefusesFilesItCannotUseAndLeavesThemAlone) {
    test_support::TempFolder temp{"zorv-store"};
    const fs::path folder = temp.path();
    for (const auto& c : kRefusals) {
        if (c.needs_permissions && ::geteuid() == 0) continue;
        const fs::path case_folder = folder / c.what;
        fs::create_directory(case_folder);
        const fs::path path = c.prepare(case_folder, case_folder / "zorv.db");
        const std::string before = fs::is_regular_file(path) ? bytes_of(path) : "";

        auto opened = open_sqlite(path);
        ASSERT_FALSE(opened.has_value()) << c.what;
        EXPECT_EQ(opened.error(), path.string() + c.sentence) << c.what;
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(bytes_of(path), before) << c.what;
        }
        fs::permissions(case_folder, fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists(case_folder / "locked")) fs::permissions(case_folder / "locked", fs::perms::owner_all);
        if (fs::exists(path)) fs::permissions(path, fs::perms::owner_all);
    }
}

// Pruned live events give their pages back to the system: the free pages do not pile up.
TEST(StoreSqliteFiles, PrunedEventsLeaveNoFreePagesBehind) {
    test_support::TempFolder temp{"zorv-store"};
    const fs::path file = temp.path() / "zorv.db";
    auto store = open_sqlite(file, SqliteHold::Sole);
    ASSERT_TRUE(store.has_value()) << store.error();
    const std::string text(4000, 'e');
    {
        auto tx = (*store)->begin(Mode::Write);
        for (int i = 0; i < 500; ++i) tx->append_event("match/m" + std::to_string(i % 7), text, 1'000 + i);
        tx->commit();
    }
    Raw raw(file);
    const auto pages = std::stoll(raw.text("PRAGMA page_count"));
    {
        auto tx = (*store)->begin(Mode::Write);
        tx->delete_events_before(2'000);
        tx->commit();
    }
    EXPECT_EQ(raw.text("PRAGMA freelist_count"), "0");
    EXPECT_LT(std::stoll(raw.text("PRAGMA page_count")), pages / 4);
}

// Past some 64 MB the WAL starts again from its beginning while a writer goes on, and every
// commit made meanwhile is kept.
TEST(StoreSqliteFiles, TheWalStartsAgainPastItsBoundAndKeepsEveryCommit) {
    test_support::TempFolder temp{"zorv-store"};
    const fs::path file = temp.path() / "zorv.db";
    auto store = open_sqlite(file, SqliteHold::Sole);
    ASSERT_TRUE(store.has_value()) << store.error();
    const std::string text(64'000, 'w');
    constexpr int kCommits = 240, kEvents = 16;  // some 250 MB through the WAL
    for (int c = 0; c < kCommits; ++c) {
        auto tx = (*store)->begin(Mode::Write);
        for (int e = 0; e < kEvents; ++e) tx->append_event("match/m" + std::to_string(e % 4), text, 1'000 + c);
        tx->commit();
    }
    EXPECT_LT(fs::file_size(file.string() + "-wal"), std::uintmax_t{130} << 20);
    auto tx = (*store)->begin(Mode::Read);
    for (int m = 0; m < 4; ++m) {
        const auto events = tx->events("match/m" + std::to_string(m), 0, std::numeric_limits<std::int64_t>::max());
        ASSERT_EQ(events.size(), std::size_t{kCommits * kEvents / 4}) << m;
        for (std::size_t i = 0; i < events.size(); ++i) {
            ASSERT_EQ(events[i].sequence, static_cast<std::int64_t>(i) + 1) << m;
            ASSERT_EQ(events[i].text, text) << m;
        }
    }
}

// A file made before its pages were given back is rewritten once, when it is opened.
TEST(StoreSqliteFiles, AnOlderFileIsSwitchedToGiveBackItsPages) {
    test_support::TempFolder temp{"zorv-store"};
    const fs::path file = temp.path() / "zorv.db";
    {
        auto store = open_sqlite(file, SqliteHold::Sole);
        ASSERT_TRUE(store.has_value()) << store.error();
    }
    {
        Raw raw(file);
        raw.exec("PRAGMA auto_vacuum = NONE");
        raw.exec("VACUUM");
        ASSERT_EQ(raw.text("PRAGMA auto_vacuum"), "0");
    }
    auto store = open_sqlite(file, SqliteHold::Sole);
    ASSERT_TRUE(store.has_value()) << store.error();
    Raw raw(file);
    EXPECT_EQ(raw.text("PRAGMA auto_vacuum"), "2");
}

// One serving process per file: a second is refused while the first lives and let in once it
// is gone, and it finds the timers the first held free at once.
TEST(StoreSqliteFiles, ASoleHolderRefusesASecondAndFreesTheTimersOfOneGone) {
    test_support::TempFolder temp{"zorv-store"};
    const fs::path file = temp.path() / "zorv.db";
    constexpr std::int64_t kNow = 1'000'000;
    {
        auto first = open_sqlite(file, SqliteHold::Sole);
        ASSERT_TRUE(first.has_value()) << first.error();
        {
            auto tx = (*first)->begin(Mode::Write);
            tx->schedule_timer("match/m1", kNow);
            ASSERT_EQ(tx->claim_timers("gone", kNow, kNow + 3'600'000, 8).size(), 1u);
            tx->commit();
        }
        const auto second = open_sqlite(file, SqliteHold::Sole);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error(), file.string() +
                                      " is in use by another zorv-server; a SQLite file serves one server, so run "
                                      "several on one PostgreSQL database (--database postgresql://USER@HOST:PORT/NAME)");
        auto shared = open_sqlite(file);
        ASSERT_TRUE(shared.has_value()) << "instances of one process share the file";
        EXPECT_TRUE((*shared)->begin(Mode::Write)->claim_timers("other", kNow, kNow + 5'000, 8).empty())
            << "a shared opening leaves the leases alone";
    }
    auto after = open_sqlite(file, SqliteHold::Sole);
    ASSERT_TRUE(after.has_value()) << after.error();
    // Another spelling of the same file is the same file.
    const fs::path symbolic = temp.path() / "symbolic.db";
    const fs::path hard = temp.path() / "hard.db";
    fs::create_symlink(file, symbolic);
    fs::create_hard_link(file, hard);
    for (const auto& other : {symbolic, hard, temp.path() / "." / "zorv.db"}) {
        const auto refused = open_sqlite(other, SqliteHold::Sole);
        ASSERT_FALSE(refused.has_value()) << other;
        EXPECT_NE(refused.error().find("is in use by another zorv-server"), std::string::npos) << refused.error();
    }
    auto tx = (*after)->begin(Mode::Write);
    const auto claimed = tx->claim_timers("next", kNow, kNow + 5'000, 8);
    ASSERT_EQ(claimed.size(), 1u) << "claimed at once, an hour before the lease would have ended";
    EXPECT_EQ(claimed[0].name, "match/m1");
}

// ---- accounts -----------------------------------------------------------------------------

using StoreAccounts = StoreFolder;
ON_BOTH_BACKENDS(StoreAccounts);

const std::string kOddTexts[] = {
    "'; DROP TABLE accounts; --",
    "\"double\" and 'single' quotes''",
    "back\\slash\\\\ and \\' escaped",
    "100% _like_ wildcards * ? [x]",
    "\xff\xfe not UTF-8 \xc3\x28 \xed\xa0\x80",
    "\x01\x02\x1f\x7f control bytes\r\n\t",
    "",
    "Grüße, ロボット ✓",
    std::string(10'000, 'z'),
};

TEST_P(StoreAccounts, KeepsEveryTextByteForByte) {
    auto& s = open();
    std::vector<Account> written;
    {
        auto tx = s.begin(Mode::Write);
        for (std::size_t i = 0; i < std::size(kOddTexts); ++i) {
            const auto& text = kOddTexts[i];
            written.push_back(
                {fmt::format("id{}{}", i, text), text, fmt::format("key{}{}", i, text), text, text});
            ASSERT_TRUE(tx->insert_account(written.back())) << i;
        }
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    for (const auto& a : written) {
        EXPECT_EQ(tx->account_by_id(a.id), a) << a.id.size();
        EXPECT_EQ(tx->account_by_email_key(a.email_key), a) << a.id.size();
    }
    EXPECT_EQ(tx->account_by_id("id0"), std::nullopt);  // no prefix or pattern match
    EXPECT_EQ(tx->account_by_email_key("KEY0'; DROP TABLE accounts; --"),
              std::nullopt);  // and no case folding
}

TEST_P(StoreAccounts, TakenEmailKeyReturnsFalseAndKeepsTheFirst) {
    auto& s = open();
    const auto first = account("a1", "ada@example.com");
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(first));
        auto second = account("a2", "ada@example.com");
        second.email = "Ada@Example.com";
        EXPECT_FALSE(tx->insert_account(second));
        // Only the e-mail key is a refusal; the same id twice is a fault of the caller.
        EXPECT_THROW(tx->insert_account(account("a1", "bob@example.com")), Failure);
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->account_by_email_key("ada@example.com"), first);
    EXPECT_EQ(tx->account_by_id("a2"), std::nullopt);
    EXPECT_EQ(tx->account_by_email_key("bob@example.com"), std::nullopt);
}

// ---- transactions -------------------------------------------------------------------------

using StoreTx = StoreFolder;
ON_BOTH_BACKENDS(StoreTx);

TEST_P(StoreTx, DroppedTransactionLeavesNothing) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        write_everything(*tx);
        EXPECT_EQ(tx->refresh_token("ff11"), kRefresh);  // seen inside, before the drop
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->account_by_id("a1"), std::nullopt);
    EXPECT_EQ(tx->sign_in("s1"), std::nullopt);
    EXPECT_EQ(tx->access_token("aa11"), std::nullopt);
    EXPECT_EQ(tx->refresh_token("ff11"), std::nullopt);
}

struct Write {
    const char* what;
    std::function<void(Tx&)> run;
};

const Write kWrites[] = {
    {"insert_account", [](Tx& tx) { tx.insert_account(account("a2", "bob@example.com")); }},
    {"insert_sign_in",
     [](Tx& tx) {
         tx.insert_sign_in({"s2", "a1", 1, std::nullopt});
     }},
    {"revoke_sign_in", [](Tx& tx) { tx.revoke_sign_in("s1", 5); }},
    {"insert_access_token",
     [](Tx& tx) {
         tx.insert_access_token({"aa22", "s1", "a1", 5});
     }},
    {"insert_refresh_token",
     [](Tx& tx) {
         tx.insert_refresh_token({"ff22", "s1", "a1", 5, std::nullopt});
     }},
    {"use_refresh_token", [](Tx& tx) { tx.use_refresh_token("ff11", 5); }},
    {"delete_expired", [](Tx& tx) { tx.delete_expired(1'000'000); }},
    {"add_coins", [](Tx& tx) { tx.add_coins("p1", 5, "t"); }},
    {"set_rating", [](Tx& tx) { tx.set_rating("p1", 1300); }},
    {"set_last_map", [](Tx& tx) { tx.set_last_map("p1", "evergreen_forest"); }},
    {"insert_match",
     [](Tx& tx) { tx.insert_match(match_row("m2", 0), "{}", std::vector<std::string>{"p1"}); }},
    {"update_match", [](Tx& tx) { tx.update_match(match_row("m1", 1), 0); }},
    {"insert_command", [](Tx& tx) { tx.insert_command("m1", {1, "{}", "{}"}); }},
    {"insert_history", [](Tx& tx) { tx.insert_history("p1", "m1", "{}"); }},
};

// As on SQLite, a statement the database refuses is undone alone and the transaction goes on,
// even when it is the transaction's first.
TEST_P(StoreTx, ARefusedWriteIsUndoneAloneAndTheRestCommits) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        insert_player(*tx, 1);
        EXPECT_THROW(tx->insert_bot("p9", {"punch", "t1", "b1"}), Failure) << "no such profile";
        EXPECT_TRUE(tx->insert_bot("p1", {"punch", "t1", "b1"}));
        tx->commit();
    }
    {
        auto tx = s.begin(Mode::Write);
        EXPECT_THROW(tx->insert_bot("p9", {"cannon", "t2", "b2"}), Failure);
        EXPECT_TRUE(tx->insert_bot("p1", {"cannon", "t2", "b2"}));
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->bots("p1").size(), 2u);
    EXPECT_TRUE(tx->bots("p9").empty());
}

TEST_P(StoreTx, ReadTransactionRefusesEveryWrite) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        write_everything(*tx);
        ASSERT_TRUE(tx->insert_profile(profile("p1", "a1", "Ada", 10), "ada"));
        ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "{}", kNoSeats));
        tx->commit();
    }
    for (const auto& w : kWrites) {
        auto tx = s.begin(Mode::Read);
        EXPECT_THROW(w.run(*tx), Failure) << w.what;
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->sign_in("s1"), kSignIn);
    EXPECT_EQ(tx->refresh_token("ff11"), kRefresh);
    EXPECT_EQ(tx->access_token("aa11"), kAccess);
    EXPECT_EQ(tx->account_by_id("a2"), std::nullopt);
    EXPECT_EQ(tx->profile("p1"), profile("p1", "a1", "Ada", 10));
    EXPECT_EQ(tx->rating("p1"), kStartingRating);
    EXPECT_EQ(tx->match("m1"), match_row("m1", 0));
    EXPECT_EQ(tx->match("m2"), std::nullopt);
    EXPECT_EQ(tx->commands("m1"), std::vector<CommandRow>{});
    EXPECT_EQ(tx->history("p1", std::nullopt, 10), std::vector<HistoryRow>{});
}

// Foreign keys are set per connection: a connection the pool opens later must check them too.
// Each write below begins while one more reader holds a connection, so it meets the next one.
TEST_P(StoreTx, EveryPooledConnectionChecksReferences) {
    auto& s = open();
    for (int readers = 0; readers <= 3; ++readers) {
        std::vector<std::unique_ptr<Tx>> held;
        for (int i = 0; i < readers; ++i) held.push_back(s.begin(Mode::Read));
        auto tx = s.begin(Mode::Write);
        try {
            tx->insert_sign_in({"s9", "no-such-account-7731", 1, std::nullopt});
            ADD_FAILURE() << "a sign-in of an unknown account was stored beside " << readers << " readers";
        } catch (const Failure& failure) {
            EXPECT_EQ(std::string(failure.what()).find("7731"), std::string::npos)
                << "the sentence quotes a value";
        }
    }
}

// ---- profiles, robots and squads ----------------------------------------------------------

using StoreProfiles = StoreFolder;
ON_BOTH_BACKENDS(StoreProfiles);

TEST_P(StoreProfiles, HandlesCoinsRobotsAndOneDefaultSquad) {
    auto& s = open();
    auto tx = s.begin(Mode::Write);
    ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
    ASSERT_TRUE(tx->insert_account(account("a2", "bo@example.com")));
    const auto ada = profile("p1", "a1", "Ada", 10);
    ASSERT_TRUE(tx->insert_profile(ada, "ada"));
    EXPECT_FALSE(tx->insert_profile(profile("p2", "a2", "ADA", 10), "ada")) << "a taken handle key";
    ASSERT_TRUE(tx->insert_profile(profile("p2", "a2", "Bo", 10), "bo"));
    EXPECT_EQ(tx->profile("p1"), ada);
    EXPECT_EQ(tx->profile_of_account("a2")->id, "p2");

    auto renamed = ada;
    renamed.handle = "Bo";
    EXPECT_FALSE(tx->update_profile(renamed, "bo")) << "another profile's handle";
    renamed.handle = "ADA";
    renamed.musicVolume = 3;
    renamed.coins = 999;  // coins change only by spending
    ASSERT_TRUE(tx->update_profile(renamed, "ada"));
    EXPECT_EQ(tx->profile("p1")->handle, "ADA");
    EXPECT_EQ(tx->profile("p1")->musicVolume, 3);
    EXPECT_EQ(tx->profile("p1")->coins, 10);

    // The balance never goes below zero, and a negative price gives nothing.
    EXPECT_FALSE(tx->spend_coins("p1", 11, "t"));
    EXPECT_FALSE(tx->spend_coins("p1", -5, "t"));
    EXPECT_TRUE(tx->spend_coins("p1", 10, "t"));
    EXPECT_EQ(tx->profile("p1")->coins, 0);
    EXPECT_FALSE(tx->spend_coins("p1", 1, "t"));

    ASSERT_TRUE(tx->insert_bot("p1", {"punch", "t1", "b1"}));
    ASSERT_TRUE(tx->insert_bot("p1", {"cannon", "t2", "b2"}));
    EXPECT_FALSE(tx->insert_bot("p1", {"punch", "t3", "b3"})) << "owned already";
    ASSERT_TRUE(tx->insert_bot("p2", {"punch", "t3", "b3"}));
    EXPECT_EQ(tx->bots("p1"), (std::vector<zorv_server_api::Bot>{{"punch", "t1", "b1"}, {"cannon", "t2", "b2"}}));

    const zorv_server_api::Squad first{{"punch", "cannon"}, "t1", true, "s1", "Squad 1", "t1"};
    const zorv_server_api::Squad second{{}, "t2", false, "s2", "O'Brien \"2\"; --", "t2"};
    tx->insert_squad("p1", first);
    tx->insert_squad("p1", second);
    EXPECT_EQ(tx->squads("p1"), (std::vector{first, second}));
    EXPECT_EQ(tx->squad("p2", "s1"), std::nullopt) << "another profile's squad";
    // A second default is refused by the database itself.
    EXPECT_THROW(tx->insert_squad("p1", {{}, "t", true, "s3", "x", "t"}), Failure);

    tx->set_default_squad("p1", "s2", "t9");
    auto squads = tx->squads("p1");
    EXPECT_FALSE(squads[0].default_);
    EXPECT_TRUE(squads[1].default_);
    EXPECT_EQ(squads[1].updatedAt, "t9");

    auto changed = second;
    changed.botDefinitionIds = {"cannon"};
    changed.name = "Two";
    changed.updatedAt = "t10";
    tx->update_squad("p1", changed);
    changed.default_ = true;
    EXPECT_EQ(tx->squad("p1", "s2"), changed);
    tx->delete_squad("p2", "s1");  // not p2's: nothing happens
    EXPECT_EQ(tx->squads("p1").size(), 2u);
    tx->delete_squad("p1", "s1");
    EXPECT_EQ(tx->squads("p1"), std::vector{changed});
    tx->commit();
}

struct CoinCase {
    std::int32_t balance, amount, expected;
};
constexpr CoinCase kCoinCases[] = {
    {10, 5, 15},
    {10, 0, 10},
    {10, -3, 7},
    {10, -10, 0},
    {10, -11, 0},
    {0, -1, 0},
    {7, std::numeric_limits<std::int32_t>::min(), 0},
    {std::numeric_limits<std::int32_t>::max() - 1, 5, std::numeric_limits<std::int32_t>::max()},
};

TEST_P(StoreProfiles, AddedCoinsNeverTakeTheBalanceBelowZero) {
    auto tx = open().begin(Mode::Write);
    for (int i = 0; i < static_cast<int>(std::size(kCoinCases)); ++i)
        insert_player(*tx, i, kCoinCases[i].balance);
    for (int i = 0; i < static_cast<int>(std::size(kCoinCases)); ++i) {
        const auto& c = kCoinCases[i];
        tx->add_coins(fmt::format("p{}", i), c.amount, "t-add");
        const auto p = tx->profile(fmt::format("p{}", i));
        EXPECT_EQ(p->coins, c.expected) << c.balance << " + " << c.amount;
        EXPECT_EQ(p->updatedAt, "t-add") << c.balance << " + " << c.amount;
    }
}

TEST_P(StoreProfiles, RatingStartsAtTheStartingRatingAndLastMapEmpty) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        insert_player(*tx, 1);
        insert_player(*tx, 2);
        EXPECT_EQ(tx->rating("p1"), kStartingRating);
        EXPECT_EQ(tx->last_map("p1"), std::nullopt);
        tx->set_rating("p1", 1187);
        tx->set_last_map("p1", "evergreen_forest");
        tx->set_last_map("p1", "rust_canyon");
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->rating("p1"), 1187);
    EXPECT_EQ(tx->last_map("p1"), "rust_canyon");
    EXPECT_EQ(tx->rating("p2"), kStartingRating);
    EXPECT_EQ(tx->last_map("p2"), std::nullopt);
}

// ---- matches ------------------------------------------------------------------------------

using StoreMatches = StoreFolder;
ON_BOTH_BACKENDS(StoreMatches);

struct Seat {
    const char* match;
    const char* profile;
    bool seated;
};
constexpr Seat kSeats[] = {
    {"m1", "p1", true},
    {"m1", "p2", true},
    {"m1", "p3", false},  // only in the refused second insert
    {"m9", "p1", false},
};

struct Attempt {
    const char* what;
    MatchRow row;
    std::int64_t expected_version;
    bool stored;
};
const Attempt kAttempts[] = {
    {"from the stored version", match_row("m1", 1), 0, true},
    {"from a stale version", match_row("m1", 2, true), 0, false},
    {"from a version not reached", match_row("m1", 3), 2, false},
    {"the next one, finishing it", match_row("m1", 2, true), 1, true},
    {"to an unknown match", match_row("m9", 1), 0, false},
};

TEST_P(StoreMatches, ATakenIdIsRefusedAndUpdatesGoOnlyFromTheStoredVersion) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        for (int n = 1; n <= 3; ++n) insert_player(*tx, n);
        ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "state-0", std::vector<std::string>{"p1", "p2"}));
        EXPECT_FALSE(tx->insert_match(match_row("m1", 5, true), "state-x", std::vector<std::string>{"p3"}));
        EXPECT_EQ(tx->match("m1"), match_row("m1", 0));
        for (const auto& c : kSeats)
            EXPECT_EQ(tx->seated(c.match, c.profile), c.seated) << c.match << " " << c.profile;
        // Seats are profiles; the database refuses one it does not know.
        EXPECT_THROW(tx->insert_match(match_row("m2", 0), "{}", std::vector<std::string>{"p9"}), Failure);
        tx->commit();
    }
    auto stored = match_row("m1", 0);
    {
        auto tx = s.begin(Mode::Write);
        for (const auto& a : kAttempts) {
            EXPECT_EQ(tx->update_match(a.row, a.expected_version), a.stored) << a.what;
            if (a.stored) stored = a.row;
            EXPECT_EQ(tx->match("m1"), stored) << a.what;
        }
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->match("m1"), stored);
    EXPECT_EQ(tx->match("m9"), std::nullopt);
    EXPECT_EQ(tx->initial_state("m1"), "state-0");
    EXPECT_EQ(tx->initial_state("m9"), std::nullopt);
}

struct Command {
    const char* match;
    CommandRow row;
    bool inserted;
};
const Command kCommands[] = {
    {"m1", {2, "c2", "s2"}, true},
    {"m1", {1, "c1", "s1"}, true},
    {"m1", {10, "c10", "s10"}, true},
    {"m2", {1, "other", "other"}, true},
    {"m1", {2, "again", "again"}, false},
    {"m1", {9, "c9", "s9"}, true},
};

TEST_P(StoreMatches, CommandsComeInSequenceOrderEachSequenceOnce) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "{}", kNoSeats));
        ASSERT_TRUE(tx->insert_match(match_row("m2", 0), "{}", kNoSeats));
        for (const auto& c : kCommands)
            EXPECT_EQ(tx->insert_command(c.match, c.row), c.inserted) << c.match << " " << c.row.sequence;
        EXPECT_THROW(tx->insert_command("m9", {1, "{}", "{}"}), Failure) << "a command of an unknown match";
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->commands("m1"), (std::vector<CommandRow>{
                                      {1, "c1", "s1"}, {2, "c2", "s2"}, {9, "c9", "s9"}, {10, "c10", "s10"}}));
    EXPECT_EQ(tx->commands("m2"), (std::vector<CommandRow>{{1, "other", "other"}}));
    EXPECT_EQ(tx->commands("m9"), std::vector<CommandRow>{});
}

// The ids sort against the order the matches were made in, so only the creation order passes.
TEST_P(StoreMatches, UnfinishedMatchesComeOldestFirst) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_match(match_row("m-c", 0), "{}", kNoSeats));
        ASSERT_TRUE(tx->insert_match(match_row("m-b", 0), "{}", kNoSeats));
        tx->commit();
    }
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_match(match_row("m-a", 0), "{}", kNoSeats));
        ASSERT_TRUE(tx->insert_match(match_row("m-0", 0, true), "{}", kNoSeats));
        ASSERT_TRUE(tx->update_match(match_row("m-b", 1, true), 0));
        tx->commit();
    }
    EXPECT_EQ(s.begin(Mode::Read)->unfinished_matches(), (std::vector<std::string>{"m-c", "m-a"}));
}

TEST_P(StoreMatches, AProfilesUnfinishedMatchesAreThoseItWasSeatedIn) {
    auto& s = open();
    auto tx = s.begin(Mode::Write);
    for (int n = 1; n <= 2; ++n) insert_player(*tx, n);
    ASSERT_TRUE(tx->insert_match(match_row("m-c", 0), "{}", std::vector<std::string>{"p1", "p2"}));
    ASSERT_TRUE(tx->insert_match(match_row("m-b", 0, true), "{}", std::vector<std::string>{"p1"}));
    ASSERT_TRUE(tx->insert_match(match_row("m-a", 0), "{}", std::vector<std::string>{"p1"}));
    ASSERT_TRUE(tx->insert_match(match_row("m-0", 0), "{}", std::vector<std::string>{"p2"}));
    EXPECT_EQ(tx->unfinished_matches_of("p1"), (std::vector<std::string>{"m-c", "m-a"}));
    EXPECT_EQ(tx->unfinished_matches_of("p2"), (std::vector<std::string>{"m-c", "m-0"}));
    EXPECT_EQ(tx->unfinished_matches_of("p9"), std::vector<std::string>{});
}

// ---- lobbies ------------------------------------------------------------------------------

using StoreLobbies = StoreFolder;
ON_BOTH_BACKENDS(StoreLobbies);

LobbyRow lobby_row(const std::string& id, const std::string& code, const std::string& status, std::int64_t version) {
    return {id, code, status, "p1", version, fmt::format(R"({{"id":"{}","version":{}}})", id, version)};
}

TEST_P(StoreLobbies, ACodeIsUniqueOnlyAmongLobbiesNotClosed) {
    auto tx = open().begin(Mode::Write);
    insert_player(*tx, 1);
    ASSERT_TRUE(tx->insert_lobby(lobby_row("l1", "ABCDEF", "open", 0)));
    EXPECT_FALSE(tx->insert_lobby(lobby_row("l2", "ABCDEF", "match_in_progress", 0))) << "a live code twice";
    EXPECT_FALSE(tx->insert_lobby(lobby_row("l1", "ZZZZZZ", "open", 0))) << "an id twice";
    ASSERT_TRUE(tx->insert_lobby(lobby_row("l3", "ZZZZZZ", "open", 0)));
    EXPECT_FALSE(tx->update_lobby(lobby_row("l3", "ABCDEF", "open", 1), 0)) << "a change onto a live code";
    EXPECT_EQ(tx->lobby_by_code("ABCDEF")->id, "l1");

    EXPECT_FALSE(tx->update_lobby(lobby_row("l1", "ABCDEF", "closed", 1), 5)) << "an old version";
    ASSERT_TRUE(tx->update_lobby(lobby_row("l1", "ABCDEF", "closed", 1), 0));
    EXPECT_EQ(tx->lobby("l1"), lobby_row("l1", "ABCDEF", "closed", 1));
    EXPECT_FALSE(tx->lobby_by_code("ABCDEF").has_value()) << "closed lobbies are not found by code";
    ASSERT_TRUE(tx->insert_lobby(lobby_row("l2", "ABCDEF", "open", 0))) << "a closed lobby's code is free again";
    EXPECT_EQ(tx->lobby_by_code("ABCDEF")->id, "l2");
    EXPECT_FALSE(tx->lobby("nope").has_value());
}

TEST_P(StoreLobbies, AProfileSitsInOneLobbyAtATime) {
    auto tx = open().begin(Mode::Write);
    insert_player(*tx, 1);
    insert_player(*tx, 2);
    ASSERT_TRUE(tx->insert_lobby(lobby_row("l1", "ABCDEF", "open", 0)));
    ASSERT_TRUE(tx->insert_lobby(lobby_row("l2", "GHJKLM", "open", 0)));
    EXPECT_FALSE(tx->lobby_of("p1").has_value());
    ASSERT_TRUE(tx->seat_in_lobby("p1", "l1"));
    EXPECT_FALSE(tx->seat_in_lobby("p1", "l2"));
    EXPECT_FALSE(tx->seat_in_lobby("p1", "l1"));
    EXPECT_EQ(tx->lobby_of("p1"), "l1");
    ASSERT_TRUE(tx->seat_in_lobby("p2", "l1"));

    tx->unseat_from_lobby("p1");
    EXPECT_FALSE(tx->lobby_of("p1").has_value());
    ASSERT_TRUE(tx->seat_in_lobby("p1", "l2"));
    tx->empty_lobby("l1");
    EXPECT_FALSE(tx->lobby_of("p2").has_value());
    EXPECT_EQ(tx->lobby_of("p1"), "l2") << "another lobby's seats stay";
    tx->commit();
    EXPECT_EQ(open().begin(Mode::Read)->lobby_of("p1"), "l2");
}

// ---- history ------------------------------------------------------------------------------

using StoreMatchmaking = StoreFolder;
ON_BOTH_BACKENDS(StoreMatchmaking);

// A line keeps its searches in the order they came, one per account; an announcement is told
// once, and not once it has ended.
TEST_P(StoreMatchmaking, ALineKeepsItsOrderAndAnAnnouncementIsTakenOnce) {
    auto tx = open().begin(Mode::Write);
    for (int n = 1; n <= 3; ++n) insert_player(*tx, n);
    const SearchRow first{"a1", "duel", R"({"x":1})", 1000, "t1"}, second{"a2", "duel", "{}", 900, "t2"},
        other{"a3", "brawl", "{}", 800, "t3"};
    for (const auto& row : {first, second, other}) ASSERT_TRUE(tx->insert_search(row));
    EXPECT_FALSE(tx->insert_search({"a1", "brawl", "{}", 5, "t9"})) << "one search per account";
    EXPECT_EQ(tx->searches("duel"), (std::vector<SearchRow>{first, second})) << "in the order they came";
    ASSERT_TRUE(tx->update_search("a1", R"({"x":2})"));
    EXPECT_EQ(tx->searches("duel").front().seeker, R"({"x":2})") << "its place and start kept";
    EXPECT_EQ(tx->searches("duel").front().since, 1000);
    EXPECT_TRUE(tx->delete_search("a1"));
    EXPECT_FALSE(tx->delete_search("a1"));
    EXPECT_FALSE(tx->update_search("a1", "{}"));
    EXPECT_EQ(tx->search("a2"), second);
    EXPECT_EQ(tx->search("a1"), std::nullopt);

    tx->put_announcement("a1", {"m1", 4, 5000});
    tx->put_announcement("a1", {"m2", 7, 6000});
    tx->put_announcement("a2", {"m2", 3, 2000});
    EXPECT_EQ(tx->announcement("a1", 5500), (AnnouncementRow{"m2", 7, 6000})) << "the last one kept";
    EXPECT_EQ(tx->take_announcement("a2", 2000), std::nullopt) << "ended";
    EXPECT_EQ(tx->take_announcement("a1", 5500), (AnnouncementRow{"m2", 7, 6000}));
    EXPECT_EQ(tx->take_announcement("a1", 5500), std::nullopt) << "taken once";
    tx->put_announcement("a3", {"m3", 1, 3000});
    tx->delete_announcements_before(3000);
    EXPECT_EQ(tx->announcement("a3", 0), std::nullopt);
    tx->commit();
    EXPECT_EQ(store->begin(Mode::Read)->searches("duel"), std::vector<SearchRow>{second});
}

// ---- live link presence ------------------------------------------------------------------

using StorePresence = StoreFolder;
ON_BOTH_BACKENDS(StorePresence);

// One row per channel, account and instance, the last kept; a refresh moves only the
// instance's held rows, and old rows go by the time they were last seen.
TEST_P(StorePresence, EachInstanceKeepsOneRowPerChannelAndAccount) {
    auto tx = open().begin(Mode::Write);
    const PresenceRow held{"match/m1", "a1", "i1", true, 1000}, other{"match/m1", "a1", "i2", true, 1200},
        closed{"match/m1", "a1", "i1", false, 1500}, elsewhere{"lobby/l1", "a1", "i1", true, 1000};
    for (const auto& row : {held, other, elsewhere}) tx->put_presence(row);
    tx->put_presence(closed);
    EXPECT_EQ(tx->presence("match/m1", "a1").size(), 2u);
    tx->refresh_presence("i1", 4000);
    auto rows = tx->presence("match/m1", "a1");
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.instance < b.instance; });
    EXPECT_EQ(rows, (std::vector<PresenceRow>{closed, other})) << "the closed row stays as it was closed";
    EXPECT_EQ(tx->presence("lobby/l1", "a1"), (std::vector<PresenceRow>{{"lobby/l1", "a1", "i1", true, 4000}}));
    EXPECT_EQ(tx->presence("match/m1", "a2"), std::vector<PresenceRow>{});
    tx->delete_presence_before(1500);
    EXPECT_EQ(tx->presence("match/m1", "a1"), std::vector<PresenceRow>{closed});
    tx->commit();
    EXPECT_EQ(store->begin(Mode::Read)->presence("lobby/l1", "a1").size(), 1u);
}

using StoreHistory = StoreFolder;
ON_BOTH_BACKENDS(StoreHistory);

std::vector<std::string> match_ids(const std::vector<HistoryRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.match_id);
    return out;
}

// p2's entries fall between p1's, so p1's cursors are not consecutive.
TEST_P(StoreHistory, PagesGoNewestFirstAndStayPutWhenNewerEntriesArrive) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        insert_player(*tx, 1);
        insert_player(*tx, 2);
        for (int m = 1; m <= 5; ++m)
            ASSERT_TRUE(tx->insert_match(match_row(fmt::format("m{}", m), 9, true), "{}", kNoSeats));
        for (int m = 1; m <= 4; ++m) {
            ASSERT_TRUE(tx->insert_history("p1", fmt::format("m{}", m), fmt::format("p1 m{}", m)));
            ASSERT_TRUE(tx->insert_history("p2", fmt::format("m{}", m), fmt::format("p2 m{}", m)));
        }
        tx->commit();
    }
    const auto first = s.begin(Mode::Read)->history("p1", std::nullopt, 2);
    ASSERT_EQ(match_ids(first), (std::vector<std::string>{"m4", "m3"}));
    EXPECT_EQ(first[0].entry, "p1 m4");
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_history("p1", "m5", "p1 m5"));
        EXPECT_FALSE(tx->insert_history("p1", "m1", "p1 m1 again")) << "a second entry for one match";
        ASSERT_TRUE(tx->insert_history("p2", "m5", "p2 m5"));
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    const auto second = tx->history("p1", first.back().cursor, 2);
    EXPECT_EQ(match_ids(second), (std::vector<std::string>{"m2", "m1"}));
    EXPECT_EQ(second.back().entry, "p1 m1");
    EXPECT_EQ(tx->history("p1", second.back().cursor, 2), std::vector<HistoryRow>{});

    const auto all = tx->history("p1", std::nullopt, std::numeric_limits<std::size_t>::max());
    ASSERT_EQ(match_ids(all), (std::vector<std::string>{"m5", "m4", "m3", "m2", "m1"}));
    EXPECT_EQ(all[1], first[0]);
    EXPECT_EQ(all[2], first[1]);
    EXPECT_EQ(tx->history("p1", std::nullopt, 0), std::vector<HistoryRow>{});
    EXPECT_EQ(match_ids(tx->history("p2", std::nullopt, 10)),
              (std::vector<std::string>{"m5", "m4", "m3", "m2", "m1"}));
}

// ---- sign-ins and tokens ------------------------------------------------------------------

using StoreTokens = StoreFolder;
ON_BOTH_BACKENDS(StoreTokens);

TEST_P(StoreTokens, RefreshTokenIsUsedOnceAndRevokeKeepsItsFirstTime) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        write_everything(*tx);
        EXPECT_TRUE(tx->use_refresh_token("ff11", 1'500));
        EXPECT_FALSE(tx->use_refresh_token("ff11", 1'600));
        EXPECT_FALSE(tx->use_refresh_token("unknown", 1'600));
        tx->revoke_sign_in("s1", 1'700);
        tx->revoke_sign_in("s1", 1'800);
        tx->revoke_sign_in("unknown", 1'800);
        tx->commit();
    }
    auto tx = s.begin(Mode::Write);
    EXPECT_FALSE(tx->use_refresh_token("ff11", 1'900));  // and still after the commit
    EXPECT_EQ(tx->refresh_token("ff11")->used_at, 1'500);
    EXPECT_EQ(tx->sign_in("s1")->revoked_at, 1'700);
}

TEST_P(StoreTokens, DeleteExpiredDropsOldTokensAndEmptySignIns) {
    auto& s = open();
    {
        auto tx = s.begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
        // s1 keeps one live refresh token; every token of s2 has expired.
        tx->insert_sign_in({"s1", "a1", 10, std::nullopt});
        tx->insert_sign_in({"s2", "a1", 10, std::nullopt});
        tx->insert_access_token({"a-s1-old", "s1", "a1", 99});
        tx->insert_access_token({"a-s1-now", "s1", "a1", 100});
        tx->insert_refresh_token({"r-s1-new", "s1", "a1", 101, std::nullopt});
        tx->insert_access_token({"a-s2-old", "s2", "a1", 50});
        tx->insert_refresh_token({"r-s2-old", "s2", "a1", 99, 60});
        tx->delete_expired(100);
        tx->commit();
    }
    auto tx = s.begin(Mode::Read);
    EXPECT_EQ(tx->access_token("a-s1-old"), std::nullopt);
    EXPECT_TRUE(tx->access_token("a-s1-now").has_value());  // expires at, not before, now
    EXPECT_TRUE(tx->refresh_token("r-s1-new").has_value());
    EXPECT_EQ(tx->access_token("a-s2-old"), std::nullopt);
    EXPECT_EQ(tx->refresh_token("r-s2-old"), std::nullopt);
    EXPECT_TRUE(tx->sign_in("s1").has_value());
    EXPECT_EQ(tx->sign_in("s2"), std::nullopt);
    EXPECT_TRUE(tx->account_by_id("a1").has_value());
}


// ---- threads ------------------------------------------------------------------------------

using StoreThreads = StoreFolder;
ON_BOTH_BACKENDS(StoreThreads);

// A second writer's transaction begins only once the first has committed, and then sees its
// rows: the second thread is at the gate before the first writes anything.
TEST_P(StoreThreads, ASecondWriterBeginsOnlyAfterTheFirstCommits) {
    auto& s = open();
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
    };
    std::latch second_at_gate(1);
    std::jthread second;
    {
        auto first = s.begin(Mode::Write);
        note("first began");
        second = std::jthread([&] {
            second_at_gate.count_down();
            try {
                auto tx = s.begin(Mode::Write);
                note("second began");
                note(tx->account_by_id("f4") ? "second sees the first's rows" : "second sees none of the first's rows");
                tx->insert_account(account("second", "second@example.com"));
                tx->commit();
            } catch (const std::exception& e) {
                note(e.what());
            }
        });
        second_at_gate.wait();
        // Enough work that a second writer let in at once would begin before this one ends.
        for (int i = 0; i < 5; ++i) {
            const std::string id = fmt::format("f{}", i);
            first->insert_account(account(id, id + "@example.com"));
            first->insert_sign_in({id, id, i, std::nullopt});
        }
        note("first commits");
        first->commit();
    }
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"first began", "first commits", "second began",
                                               "second sees the first's rows"}));
    auto tx = s.begin(Mode::Read);
    EXPECT_TRUE(tx->account_by_id("second").has_value());
}

// Writers queue on the busy wait instead of failing; readers keep whole snapshots meanwhile.
TEST_P(StoreThreads, WritersQueueWithoutFailingWhileReadersSeeWholeTransactions) {
    constexpr int kWriters = 6, kReaders = 6, kEach = 15;
    auto& s = open();
    std::latch start(kWriters + kReaders);
    std::atomic<int> done_writers = 0;
    std::mutex mutex;
    std::vector<std::string> errors;
    auto record = [&](const std::string& error) {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    };

    std::vector<std::jthread> threads;
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            try {
                for (int i = 0; i < kEach; ++i) {
                    auto tx = s.begin(Mode::Write);
                    const std::string id = fmt::format("w{}-{}", w, i);
                    tx->insert_account(account(id, id + "@example.com"));
                    tx->insert_sign_in({id, id, i, std::nullopt});
                    tx->commit();
                }
            } catch (const std::exception& e) {
                record(e.what());
            }
            ++done_writers;
        });
    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            try {
                // Read until the writers finish, and a few rounds at least.
                for (int round = 0; round < 10'000 && (round < 20 || done_writers < kWriters); ++round) {
                    auto tx = s.begin(Mode::Read);
                    const std::string id = fmt::format("w{}-{}", round % kWriters, round % kEach);
                    const bool has_account = tx->account_by_id(id).has_value();
                    if (has_account != tx->sign_in(id).has_value())
                        record("a snapshot showed half a transaction");
                }
            } catch (const std::exception& e) {
                record(e.what());
            }
        });
    threads.clear();

    EXPECT_EQ(errors, std::vector<std::string>{});
    auto tx = s.begin(Mode::Read);
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(tx->sign_in(fmt::format("w{}-{}", w, i)).has_value()) << w << i;
}

// ---- PostgreSQL: several servers on one database -------------------------------------------

// Each case opens the database as several servers would, one Store each.
class StorePostgres : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = test_support::fresh_postgres_database();
        ASSERT_TRUE(made.has_value()) << made.error();
        url = *made;
    }
    std::unique_ptr<Store> open() const {
        auto opened = open_postgresql(url);
        if (!opened) throw std::runtime_error(opened.error());
        return std::move(*opened);
    }
    // The test server's URL, postgresql://USER:PASSWORD@HOST:PORT/NAME, without its password.
    std::string without_password() const {
        return "postgresql://zorv_test" + url.substr(url.find('@'));
    }

    std::string url;
};

// Two servers' runners hold the same version of a match: exactly one stores the next one.
TEST_F(StorePostgres, OfTwoServersHoldingOneVersionExactlyOneStoresTheNext) {
    constexpr int kRounds = 20;
    const std::unique_ptr<Store> servers[] = {open(), open()};
    {
        auto tx = servers[0]->begin(Mode::Write);
        ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "{}", kNoSeats));
        tx->commit();
    }
    for (int round = 0; round < kRounds; ++round) {
        std::latch read(2);
        std::atomic<int> stored = 0;
        std::vector<std::jthread> threads;
        for (auto& server : servers)
            threads.emplace_back([&, s = server.get()] {
                const auto held = s->begin(Mode::Read)->match("m1")->version;
                read.arrive_and_wait();
                auto tx = s->begin(Mode::Write);
                if (tx->update_match(match_row("m1", held + 1), held)) ++stored;
                tx->commit();
            });
        threads.clear();
        EXPECT_EQ(stored, 1) << "round " << round;
    }
    EXPECT_EQ(servers[1]->begin(Mode::Read)->match("m1"), match_row("m1", kRounds));
}

// The handlers read, then write from what they read, inside one write transaction: writers of
// every server take turns, so none of them finds its read overtaken.
TEST_F(StorePostgres, ReadThenWriteInOneWriteTransactionLosesNoUpdate) {
    constexpr int kServers = 2, kThreads = 3, kEach = 20;
    std::vector<std::unique_ptr<Store>> servers;
    for (int i = 0; i < kServers; ++i) servers.push_back(open());
    {
        auto tx = servers[0]->begin(Mode::Write);
        ASSERT_TRUE(tx->insert_match(match_row("m1", 0), "{}", kNoSeats));
        tx->commit();
    }
    std::latch start(kServers * kThreads);
    std::atomic<int> overtaken = 0;
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::jthread> threads;
    for (auto& server : servers)
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, s = server.get()] {
                start.arrive_and_wait();
                try {
                    for (int i = 0; i < kEach; ++i) {
                        auto tx = s->begin(Mode::Write);
                        const auto version = tx->match("m1")->version;
                        if (!tx->update_match(match_row("m1", version + 1), version)) ++overtaken;
                        tx->commit();
                    }
                } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    errors.push_back(e.what());
                }
            });
    threads.clear();
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(overtaken, 0);
    EXPECT_EQ(servers[0]->begin(Mode::Read)->match("m1")->version, kServers * kThreads * kEach);
}

// Another server's writer held past the busy wait makes a write fail as Busy, which the front
// tries again; a reader never waits for a writer and sees only what was committed.
TEST_F(StorePostgres, AWriterHeldPastTheWaitIsBusyForAnotherServerWhileReadersRead) {
    auto first = open();
    auto second = open();
    {
        auto tx = first->begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
        tx->commit();
    }
    auto held = first->begin(Mode::Write);
    ASSERT_TRUE(held->insert_account(account("a2", "bo@example.com")));
    {
        auto read = second->begin(Mode::Read);
        EXPECT_TRUE(read->account_by_id("a1").has_value());
        EXPECT_FALSE(read->account_by_id("a2").has_value());
    }
    {
        // The begin goes out with the first statement, which meets the held lock.
        auto waiting = second->begin(Mode::Write);
        EXPECT_THROW(waiting->account_by_id("a1"), Busy);
    }
    held->commit();
    auto tx = second->begin(Mode::Write);
    EXPECT_TRUE(tx->account_by_id("a2").has_value());
    ASSERT_TRUE(tx->insert_account(account("a3", "cy@example.com")));
    tx->commit();
}

TEST_F(StorePostgres, ServersStartingTogetherApplyEachStepOnce) {
    constexpr int kServers = 6;
    std::latch start(kServers);
    std::mutex mutex;
    std::vector<std::string> errors;
    std::vector<std::jthread> threads;
    for (int i = 0; i < kServers; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            auto opened = open_postgresql(url);
            std::lock_guard lock(mutex);
            if (!opened)
                errors.push_back(opened.error());
            else if ((*opened)->schema_version() != kSchemaSteps)
                errors.push_back("a server saw the schema half made");
        });
    threads.clear();
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(Raw(Backend::Postgres, url).text("SELECT string_agg(step::text, ',' ORDER BY step) FROM schema_steps"),
              "1,2,3,4,5,6,7,8,9,10,11,12,13");
}

// A restart of the database server drops every pooled connection; the next transaction finds
// a new one instead of failing.
TEST_F(StorePostgres, AConnectionTheServerDroppedIsReplaced) {
    auto s = open();
    {
        auto tx = s->begin(Mode::Write);
        ASSERT_TRUE(tx->insert_account(account("a1", "ada@example.com")));
        tx->commit();
        auto read = s->begin(Mode::Read);  // a second pooled connection
        EXPECT_TRUE(read->account_by_id("a1").has_value());
    }
    test_support::drop_postgres_connections();
    EXPECT_TRUE(s->begin(Mode::Read)->account_by_id("a1").has_value());
    auto tx = s->begin(Mode::Write);
    ASSERT_TRUE(tx->insert_account(account("a2", "bo@example.com")));
    tx->commit();
    EXPECT_EQ(s->schema_version(), kSchemaSteps);
}

struct PostgresRefusal {
    const char* what;
    // Prepares the fresh database at `url` (or not) and returns the URL to open.
    std::function<std::string(const std::string& url)> prepare;
    // The sentence with {name} for the URL as shown; a reason of libpq's follows when it ends
    // in ": ".
    const char* sentence;
};

const PostgresRefusal kPostgresRefusals[] = {
    {"another program's database",
     [](const std::string& url) {
         Raw(Backend::Postgres, url).exec("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me')");
         return url;
     },
     "{name} is not a zorv-server database"},
    {"a newer server's database",
     [](const std::string& url) {
         (void)open_postgresql(url);
         Raw(Backend::Postgres, url).exec("INSERT INTO schema_steps VALUES (99, '2030-01-01T00:00:00.000Z')");
         return url;
     },
     "{name} was made by a newer zorv-server (schema step 99; this one knows steps up to 13)"},
    {"a wrong password",
     [](const std::string& url) {
         const auto at = url.find('@');
         return url.substr(0, at - test_support::postgres_password(url).size()) + "not-the-password-4471" +
                url.substr(at);
     },
     "{name} cannot be opened: "},
    {"a database that does not exist",
     [](const std::string& url) { return url.substr(0, url.rfind('/')) + "/zorv_missing"; },
     "{name} cannot be opened: "},
    {"no server at the address",
     [](const std::string& url) {
         // Port 1 is privileged: no test server listens there.
         const auto colon = url.rfind(':');
         return url.substr(0, colon) + ":1" + url.substr(url.find('/', colon));
     },
     "{name} cannot be opened: "},
};

TEST_F(StorePostgres, RefusesDatabasesItCannotUseAndNeverShowsThePassword) {
    for (const auto& c : kPostgresRefusals) {
        SCOPED_TRACE(c.what);
        auto made = test_support::fresh_postgres_database();
        ASSERT_TRUE(made.has_value()) << made.error();
        const std::string target = c.prepare(*made);
        const auto name = postgresql_name(target);
        ASSERT_TRUE(name.has_value()) << name.error();
        auto opened = open_postgresql(target);
        ASSERT_FALSE(opened.has_value());
        const std::string expected = fmt::format(fmt::runtime(c.sentence), fmt::arg("name", *name));
        if (expected.ends_with(": ")) {
            EXPECT_TRUE(opened.error().starts_with(expected)) << opened.error();
            EXPECT_GT(opened.error().size(), expected.size()) << "a reason follows";
            EXPECT_EQ(opened.error().find('\n'), std::string::npos) << opened.error();
        } else {
            EXPECT_EQ(opened.error(), expected);
        }
        const auto password = test_support::postgres_password(target);
        EXPECT_EQ(name->find(password), std::string::npos) << *name;
        EXPECT_EQ(opened.error().find(password), std::string::npos) << opened.error();
    }
    EXPECT_EQ(Raw(Backend::Postgres, url).text("SELECT 1"), "1");
}

TEST_F(StorePostgres, TheShownNameKeepsEverythingButThePassword) {
    EXPECT_EQ(postgresql_name(url), without_password());
    EXPECT_EQ(postgresql_name("postgres://db.example:6543/zorv?password=hunter2-x&sslmode=require"),
              "postgresql://db.example:6543/zorv");
    for (const char* unreadable : {"postgresql://ada:s3cr%zz@host/db", "postgresql://ada:s3cr@host/db?bogus=s3cr",
                                   "/srv/zorv.sqlite3"}) {
        const auto name = postgresql_name(unreadable);
        ASSERT_FALSE(name.has_value()) << unreadable;
        EXPECT_EQ(name.error(), "the database URL is not a PostgreSQL URL libpq can read");
        EXPECT_EQ(open_postgresql(unreadable).error(), name.error());
    }
    // The server refuses a password in its address; libpq takes it from PGPASSWORD or ~/.pgpass.
    EXPECT_TRUE(holds_password(url));
    for (const char* with : {"postgresql://ada:s3cr@host/db", "postgres://host/db?password=s3cr&sslmode=require"})
        EXPECT_TRUE(holds_password(with)) << with;
    for (const char* without : {"postgresql://ada@host:5432/db", "postgresql://ada:@host/db", "postgresql://host/db"})
        EXPECT_FALSE(holds_password(without)) << without;
    EXPECT_TRUE(is_postgresql_url("postgresql://h/db"));
    EXPECT_TRUE(is_postgresql_url("postgres://h/db"));
    EXPECT_FALSE(is_postgresql_url("postgresql.sqlite3"));
    EXPECT_FALSE(is_postgresql_url("./postgres://x"));
}

}  // namespace
}  // namespace zorv_server::store
