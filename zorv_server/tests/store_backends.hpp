#pragma once
// The storage backends a test runs on: a SQLite file in a folder of its own, or a fresh
// database on the tests' PostgreSQL server.

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "postgres_cluster.hpp"
#include "zorv_server/store/store.hpp"

namespace zorv_server::test_support {

enum class Backend { Sqlite, Postgres };

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// Where a new empty store lives: a file in `folder`, or a new database on the test server (its
// URL); throws, failing the test, when the backend cannot be had. Every open of it is another
// instance on the same database.
inline std::string fresh_place(Backend backend, const std::filesystem::path& folder) {
    if (backend == Backend::Sqlite) return (folder / "zorv.db").string();
    auto made = fresh_postgres_database();
    if (!made) throw std::runtime_error(made.error());
    return *made;
}

inline std::expected<std::unique_ptr<store::Store>, std::string> open_store(Backend backend,
                                                                             const std::string& where) {
    return backend == Backend::Sqlite ? store::open_sqlite(where) : store::open_postgresql(where);
}

// The store at `where`; throws when it cannot be opened.
inline std::shared_ptr<store::Store> opened_store(Backend backend, const std::string& where) {
    auto opened = open_store(backend, where);
    if (!opened) throw std::runtime_error(opened.error());
    return std::shared_ptr<store::Store>(std::move(*opened));
}

// A new empty store; throws, failing the test, when the backend cannot be had.
inline std::shared_ptr<store::Store> fresh_store(Backend backend, const std::filesystem::path& folder) {
    return opened_store(backend, fresh_place(backend, folder));
}

}  // namespace zorv_server::test_support

#define ON_BOTH_BACKENDS(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(, suite,                                                                      \
                             ::testing::Values(::zorv_server::test_support::Backend::Sqlite,               \
                                               ::zorv_server::test_support::Backend::Postgres),            \
                             ::zorv_server::test_support::backend_name)
