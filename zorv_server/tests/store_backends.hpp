#pragma once
// The storage backends a test runs on: a SQLite file in a folder of its own, or a fresh
// database on the tests' PostgreSQL server.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "postgres_cluster.hpp"
#include "zorv_server/store.hpp"

namespace zorv_server::test_support {

enum class Backend { Sqlite, Postgres };

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// A new empty store; throws, failing the test, when the backend cannot be had.
inline std::shared_ptr<store::Store> fresh_store(Backend backend, const std::filesystem::path& folder) {
    std::string where = (folder / "zorv.db").string();
    if (backend == Backend::Postgres) {
        auto made = fresh_postgres_database();
        if (!made) throw std::runtime_error(made.error());
        where = *made;
    }
    auto opened = backend == Backend::Sqlite ? store::open_sqlite(where) : store::open_postgresql(where);
    if (!opened) throw std::runtime_error(opened.error());
    return std::shared_ptr<store::Store>(std::move(*opened));
}

}  // namespace zorv_server::test_support

#define ON_BOTH_BACKENDS(suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(, suite,                                                                      \
                             ::testing::Values(::zorv_server::test_support::Backend::Sqlite,               \
                                               ::zorv_server::test_support::Backend::Postgres),            \
                             ::zorv_server::test_support::backend_name)
