/*
 * Turns the command line into a CommandLine, or into a Usage error at the first argument it can't
 * take. parse_command_line walks the arguments in pairs of option and value and hands each value
 * to a small parser that checks its form and range. Most results wait in local optionals, which
 * tell an option given twice from one not given, and are copied over the defaults at the end.
 * Nothing is opened, resolved or created here.
 */
#include "zorv_server/front/options.hpp"

#include <charconv>
#include <utility>

namespace zorv_server {

namespace {

// The ranges and defaults are written out by hand here, while the parsers below take most of their
// bounds from constants: a change to one needs the other.
constexpr std::string_view kHelp =
    "usage: zorv-server [--listen HOST:PORT] [--database PATH|URL] [--tls-cert FILE --tls-key FILE]"
    " [--matchmaking-wait SECONDS] [--connections-per-address N] [--links-per-address N]"
    " [--header-timeout SECONDS] [--handshake-timeout SECONDS] [--keep-alive-timeout SECONDS]"
    " [--sign-ups-per-hour N] [--log-level LEVEL]\n"
    "\n"
    "The ZORV game server: accounts, lobbies and matches over HTTP and WebSocket on one port.\n"
    "\n"
    "  --listen HOST:PORT  the address to serve (default 127.0.0.1:9008, where the game looks);\n"
    "                      an IPv6 address goes in brackets, as [::1]:9008\n"
    "  --database PATH     the SQLite database, created when missing (default\n"
    "                      zorv-server/zorv-server.sqlite3 in the per-user data folder)\n"
    "  --database postgresql://USER@HOST:PORT/NAME\n"
    "                      a PostgreSQL database instead, in libpq's URL form; keep its\n"
    "                      password in PGPASSWORD or ~/.pgpass, not in the URL\n"
    "  --tls-cert FILE     serve https with this PEM certificate chain; needs --tls-key\n"
    "  --tls-key FILE      the PEM private key of --tls-cert\n"
    "  --matchmaking-wait SECONDS\n"
    "                      how long a matchmaking search waits for players before computer\n"
    "                      squads take the empty seats, 0 to 3600 (default 20)\n"
    "  --connections-per-address N\n"
    "                      the connections one client address may hold open, live links\n"
    "                      among them, 1 to 4096 (default 64; an IPv6 address counts by its\n"
    "                      /64); the server holds 8192 in all, and past 6553 each new one\n"
    "                      first closes those that have not finished their request headers\n"
    "                      or TLS handshake, then the longest idle kept-alive ones (never a\n"
    "                      live link)\n"
    "  --links-per-address N\n"
    "                      the live links one client address may hold open, 1 to 4096\n"
    "                      (default 32)\n"
    "  --header-timeout SECONDS\n"
    "                      how long a connection may take to send a request's headers, from\n"
    "                      its opening or the request's first byte, 1 to 3600 (default 10)\n"
    "  --handshake-timeout SECONDS\n"
    "                      how long a TLS handshake may take, 1 to 3600 (default 5)\n"
    "  --keep-alive-timeout SECONDS\n"
    "                      how long a kept-alive connection may wait with nothing sent, 1 to\n"
    "                      3600 (default 30)\n"
    "  --sign-ups-per-hour N\n"
    "                      the accounts one client address may make in an hour (an IPv6\n"
    "                      address by its /64), 1 to 100000 (default 30); past it 429\n"
    "  --log-level LEVEL   error, warn, info or debug: the least a log line must weigh to be\n"
    "                      written to standard error (default info: the start and the stop,\n"
    "                      errors, and refusals and shed connections, at most one line a\n"
    "                      second for each address; debug adds one line a request)\n"
    "  --help              print this text and exit\n"
    "\n"
    "Password checks (sign-in with a password, sign-up) run on at most half the cores, after\n"
    "everything else: a flood of them answers a new sign-in 503 with Retry-After once their\n"
    "queue is full, but does not slow the matches, and a returning player's sign-in with a\n"
    "refresh token never waits for it. One account makes at most 5 matches at once, then one\n"
    "every 3 seconds (429 with Retry-After).\n"
    "\n"
    "Stops on SIGINT or SIGTERM as soon as the requests in flight are answered.\n";

std::expected<std::uint16_t, Usage> parse_port(std::string_view text) {
    // Five digits hold any port, and the cap keeps the number far from overflow before the range
    // check refuses 65536 to 99999.
    if (text.empty() || text.size() > 5) return std::unexpected(Usage{});
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end is compared too: "80a"
    // parses 80 but leaves the "a" and is refused. It takes no plus sign, and no minus for an
    // unsigned value.
    if (fault != std::errc{} || end != text.data() + text.size()) return std::unexpected(Usage{});
    // Port 0, which would let the system pick one, can't be asked for on the command line.
    if (value < 1 || value > 65535) return std::unexpected(Usage{});
    return static_cast<std::uint16_t>(value);
}

// Whole seconds from 0 to the longest wait, digits only.
std::optional<std::chrono::seconds> parse_wait(std::string_view text) {
    // The cap is on characters, not on the value, so leading zeros count: "0020" is 20 seconds,
    // "00020" is refused.
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Zero passes, unlike in parse_timeout: it means a search that doesn't wait.
    if (std::chrono::seconds(value) > kLongestMatchmakingWait) return std::nullopt;
    return std::chrono::seconds(value);
}

// A count from 1 to `most`, digits only.
std::optional<std::size_t> parse_count(std::string_view text, std::size_t most) {
    // Nine digits reach 999999999 at most, which fits a 32-bit size_t, so the parse can't
    // overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > most) return std::nullopt;
    return value;
}

// Whole seconds from 1 to the longest timeout, digits only.
std::optional<std::chrono::seconds> parse_timeout(std::string_view text) {
    // Goes through parse_count and so shares its lower bound of 1: a timeout of 0 is refused.
    const auto value = parse_count(text, static_cast<std::size_t>(kLongestTimeout.count()));
    if (!value) return std::nullopt;
    return std::chrono::seconds(*value);
}

std::optional<engine::log::Level> parse_level(std::string_view text) {
    constexpr std::pair<std::string_view, engine::log::Level> kLevels[] = {
        {"error", engine::log::Level::Error},
        {"warn", engine::log::Level::Warn},
        {"info", engine::log::Level::Info},
        {"debug", engine::log::Level::Debug},
    };
    // The match is exact, so "Info" or "warning" is refused.
    for (const auto& [name, level] : kLevels)
        if (text == name) return level;
    return std::nullopt;
}

// An option given twice is refused rather than guessed at.
template <class T>
bool set_once(std::optional<T>& slot, std::string_view value) {
    // An empty value is refused as well, so a filled slot holds some text. The slot's type must be
    // constructible from a string_view.
    if (slot || value.empty()) return false;
    slot = T(value);
    return true;
}

}  // namespace

std::string_view help_text() { return kHelp; }

std::expected<Listen, Usage> parse_listen(std::string_view text) {
    std::string_view host;
    std::string_view port;
    // In "[::1]:9008" the closing bracket is at 4, so the host is the 3 characters from 1, "::1",
    // and the port starts at 6.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        // The size test comes before the index, so "[::1]" with nothing after the bracket is
        // refused without reading past the end.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::unexpected(Usage{});
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        // Brackets are kept for IPv6: a host without a colon, as in "[localhost]:9008", is
        // refused.
        if (host.find(':') == std::string_view::npos) return std::unexpected(Usage{});
    } else {
        const auto colon = text.find(':');
        // A bare IPv6 address would leave the port unclear: it must be bracketed.
        if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
            return std::unexpected(Usage{});
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // Catches ":9008". Whether the host is an address at all is left to Server::start.
    if (host.empty()) return std::unexpected(Usage{});
    auto number = parse_port(port);
    if (!number) return std::unexpected(number.error());
    return Listen{std::string(host), *number};
}

std::expected<CommandLine, Usage> parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    // These start empty although CommandLine has defaults: a default in the line itself could not
    // be told from a value the user gave.
    std::optional<Listen> listen;
    std::optional<std::chrono::seconds> wait;
    std::optional<std::size_t> connections;
    std::optional<std::size_t> links;
    std::optional<engine::log::Level> level;
    std::optional<std::chrono::seconds> header_timeout, handshake_timeout, keep_alive_timeout;
    std::optional<std::size_t> sign_ups;
    // A timeout option: parsed, and refused when given twice.
    const auto take_timeout = [](std::optional<std::chrono::seconds>& slot, std::string_view value) {
        const auto parsed = parse_timeout(value);
        // Worked out before the slot is overwritten; afterwards a first value and a repeat would
        // look alike. A repeat does overwrite the slot, but the false result ends the whole parse.
        const bool taken = parsed && !slot;
        slot = parsed;
        return taken;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--help") {
            // Parsing goes on after --help, so a bad option later in the line still gives a Usage
            // error. It takes no value and may be repeated.
            line.help = true;
            continue;
        }
        // "--database --listen" lacks a value; it does not name a file "--listen".
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return std::unexpected(Usage{});
        // Steps over the value, so the loop's own step lands on the next option.
        const std::string_view value = args[++i];
        // Stays false for an option that no branch knows, so unknown options and bad values leave
        // by the same check below.
        bool taken = false;
        if (option == "--listen") {
            auto parsed = parse_listen(value);
            if (!parsed || listen) return std::unexpected(Usage{});
            listen = *parsed;
            taken = true;
        } else if (option == "--database") {
            // Database and TLS paths go straight into the line: they are optionals there too, so
            // set_once can see a repeat.
            taken = set_once(line.database, value);
        } else if (option == "--tls-cert") {
            taken = set_once(line.tls_cert, value);
        } else if (option == "--tls-key") {
            taken = set_once(line.tls_key, value);
        } else if (option == "--matchmaking-wait") {
            const auto parsed = parse_wait(value);
            // The test for a repeat must come before the assignment in the next line, here and in
            // the branches of the same shape.
            taken = parsed && !wait;
            wait = parsed;
        } else if (option == "--connections-per-address") {
            const auto parsed = parse_count(value, kMostConnectionsPerAddress);
            taken = parsed && !connections;
            connections = parsed;
        } else if (option == "--links-per-address") {
            // Bounded by the connections' maximum, as a live link is also an open connection of
            // its address.
            const auto parsed = parse_count(value, kMostConnectionsPerAddress);
            taken = parsed && !links;
            links = parsed;
        } else if (option == "--header-timeout") {
            taken = take_timeout(header_timeout, value);
        } else if (option == "--handshake-timeout") {
            taken = take_timeout(handshake_timeout, value);
        } else if (option == "--keep-alive-timeout") {
            taken = take_timeout(keep_alive_timeout, value);
        } else if (option == "--sign-ups-per-hour") {
            const auto parsed = parse_count(value, 100'000);
            taken = parsed && !sign_ups;
            sign_ups = parsed;
        } else if (option == "--log-level") {
            const auto parsed = parse_level(value);
            taken = parsed && !level;
            level = parsed;
        }
        if (!taken) return std::unexpected(Usage{});
    }
    // Checked after the loop because the two options may come in either order.
    if (line.tls_cert.has_value() != line.tls_key.has_value()) return std::unexpected(Usage{});
    // From here only the options that were given replace the line's defaults.
    if (listen) {
        line.host = listen->host;
        line.port = listen->port;
    }
    if (wait) line.matchmaking_wait = *wait;
    if (connections) line.connections_per_address = *connections;
    if (links) line.links_per_address = *links;
    if (level) line.log_level = *level;
    if (header_timeout) line.header_timeout = *header_timeout;
    if (handshake_timeout) line.handshake_timeout = *handshake_timeout;
    if (keep_alive_timeout) line.keep_alive_timeout = *keep_alive_timeout;
    if (sign_ups) line.sign_ups_per_hour = *sign_ups;
    return line;
}

// Joins the path and no more: the folder need not exist yet.
std::filesystem::path default_database(const std::filesystem::path& data_root) {
    return data_root / "zorv-server" / "zorv-server.sqlite3";
}

}  // namespace zorv_server
