#pragma once
// The program's command line as plain data, read apart from the process so every refusal can be
// tested without starting one.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/log.hpp"

namespace zorv_server {

inline constexpr std::string_view kUsage =
    "usage: zorv-server [--listen HOST:PORT] [--database PATH|URL] [--tls-cert FILE --tls-key FILE]"
    " [--matchmaking-wait SECONDS] [--connections-per-address N] [--links-per-address N]"
    " [--header-timeout SECONDS] [--handshake-timeout SECONDS] [--keep-alive-timeout SECONDS]"
    " [--sign-ups-per-hour N] [--log-level LEVEL]";

// The usage line, then what each option does.
std::string_view help_text();

// The address the client looks for when nothing else is set.
inline constexpr std::string_view kDefaultHost = "127.0.0.1";
inline constexpr std::uint16_t kDefaultPort = 9008;
// How long a matchmaking search waits for players before computer squads fill the empty seats.
inline constexpr std::chrono::seconds kDefaultMatchmakingWait{20};
inline constexpr std::chrono::seconds kLongestMatchmakingWait{3600};
// What one client address may hold open: connections of every kind, and the live links among
// them. A household's few players never come near; one address alone cannot fill the server.
inline constexpr std::size_t kDefaultConnectionsPerAddress = 64;
inline constexpr std::size_t kDefaultLinksPerAddress = 32;
inline constexpr std::size_t kMostConnectionsPerAddress = 4096;  // the server's own cap
// How long a connection may take over its request headers, a TLS handshake, and how long a
// kept-alive connection may sit with nothing sent.
inline constexpr std::chrono::seconds kDefaultHeaderTimeout{10};
inline constexpr std::chrono::seconds kDefaultHandshakeTimeout{5};
inline constexpr std::chrono::seconds kDefaultKeepAliveTimeout{30};
inline constexpr std::chrono::seconds kLongestTimeout{3600};
// New accounts one address may make in an hour.
inline constexpr std::size_t kDefaultSignUpsPerHour = 30;

struct CommandLine {
    bool help = false;
    std::string host = std::string(kDefaultHost);  // "::1" for "[::1]:9008"
    std::uint16_t port = kDefaultPort;
    // A SQLite file, or a postgresql:// URL; none: the per-user default file.
    std::optional<std::filesystem::path> database;
    std::optional<std::filesystem::path> tls_cert;  // given together with tls_key, or neither
    std::optional<std::filesystem::path> tls_key;
    std::chrono::seconds matchmaking_wait = kDefaultMatchmakingWait;
    std::size_t connections_per_address = kDefaultConnectionsPerAddress;
    std::size_t links_per_address = kDefaultLinksPerAddress;
    std::chrono::seconds header_timeout = kDefaultHeaderTimeout;
    std::chrono::seconds handshake_timeout = kDefaultHandshakeTimeout;
    std::chrono::seconds keep_alive_timeout = kDefaultKeepAliveTimeout;
    std::size_t sign_ups_per_hour = kDefaultSignUpsPerHour;
    engine::log::Level log_level = engine::log::Level::Info;  // the least a line must weigh to be written
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// A command line the program refuses: it prints kUsage and exits 2, whatever was wrong.
struct Usage {
    friend bool operator==(Usage, Usage) = default;
};

struct Listen {
    std::string host;
    std::uint16_t port = 0;
    friend bool operator==(const Listen&, const Listen&) = default;
};

// "HOST:PORT", or "[V6]:PORT" for an IPv6 address; the port from 1 to 65535.
std::expected<Listen, Usage> parse_listen(std::string_view text);

// The arguments after the program's name.
std::expected<CommandLine, Usage> parse_command_line(std::span<const std::string_view> args);

// Where the database lives when none is named: its own private folder under the data root.
std::filesystem::path default_database(const std::filesystem::path& data_root);

}  // namespace zorv_server
