#pragma once
// A real PostgreSQL server for the storage tests: one per test process, started in a temporary
// folder on the first call and stopped when the tests end. It listens on a free loopback port
// only, and asks for a password made for this run. As root it runs as the unprivileged user
// `nobody`, since PostgreSQL refuses to run as root.

#include <expected>
#include <string>

namespace zorv_server::test_support {

// The URL, password included, of a new empty database of its own; or why the server could not
// be had, naming scripts/setup when its programs are missing.
std::expected<std::string, std::string> fresh_postgres_database();

// The password in one of those URLs, postgresql://USER:PASSWORD@HOST:PORT/NAME.
inline std::string postgres_password(const std::string& url) {
    const auto from = url.find(':', url.find("://") + 3) + 1;
    return url.substr(from, url.find('@') - from);
}

// The same URL without its password, as the server program takes it (the password then comes
// from PGPASSWORD).
inline std::string without_postgres_password(const std::string& url) {
    const auto scheme = url.find("://") + 3;
    const auto colon = url.find(':', scheme);
    return url.substr(0, colon) + url.substr(url.find('@'));
}

// Ends every connection to the test server's databases but the asking one, as a restart of
// the server would.
void drop_postgres_connections();

}  // namespace zorv_server::test_support
