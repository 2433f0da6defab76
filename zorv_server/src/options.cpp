/*
 * Reads the server's command line strictly: anything doubtful ends in an empty Usage rather than a
 * guess. parse_command_line takes the arguments as options followed by values and gives each value
 * to parse_listen, parse_wait or set_once, which refuse bad text. The address and the wait are
 * held back in optionals until the loop ends, so whatever CommandLine holds from the start stands
 * when an option is not given.
 */
#include "zorv_server/options.hpp"

#include <charconv>

namespace zorv_server {

namespace {

// The defaults and limits are written out as text here and change only by hand with the values
// they describe.
constexpr std::string_view kHelp =
    "usage: zorv-server [--listen HOST:PORT] [--database PATH|URL] [--tls-cert FILE --tls-key FILE]"
    " [--matchmaking-wait SECONDS]\n"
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
    "  --help              print this text and exit\n"
    "\n"
    "Stops on SIGINT or SIGTERM once the requests in flight are answered.\n";

// At most five characters keep the number to 99999, so it fits `unsigned` before the range check.
// from_chars takes no blanks or signs and stops at the first character that is not a digit, so
// "80x" leaves `end` short of the text and is refused; "00080" reads as 80.
std::expected<std::uint16_t, Usage> parse_port(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::unexpected(Usage{});
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size()) return std::unexpected(Usage{});
    if (value < 1 || value > 65535) return std::unexpected(Usage{});
    return static_cast<std::uint16_t>(value);
}

// Whole seconds from 0 to the longest wait, digits only.
std::optional<std::chrono::seconds> parse_wait(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (std::chrono::seconds(value) > kLongestMatchmakingWait) return std::nullopt;
    return std::chrono::seconds(value);
}

// An option given twice is refused rather than guessed at.
template <class T>
bool set_once(std::optional<T>& slot, std::string_view value) {
    if (slot || value.empty()) return false;
    slot = T(value);
    return true;
}

}  // namespace

std::string_view help_text() { return kHelp; }

std::expected<Listen, Usage> parse_listen(std::string_view text) {
    std::string_view host;
    std::string_view port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        // The length is checked before the character after the bracket is read. For [::1]:9008 the
        // bracket closes at 4, so the host is "::1" and the port starts at 6.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::unexpected(Usage{});
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        // Brackets are for IPv6 only: [localhost]:9008 is refused.
        if (host.find(':') == std::string_view::npos) return std::unexpected(Usage{});
    } else {
        const auto colon = text.find(':');
        // A bare IPv6 address would leave the port unclear: it must be bracketed.
        if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
            return std::unexpected(Usage{});
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty()) return std::unexpected(Usage{});
    auto number = parse_port(port);
    if (!number) return std::unexpected(number.error());
    return Listen{std::string(host), *number};
}

std::expected<CommandLine, Usage> parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    std::optional<Listen> listen;
    std::optional<std::chrono::seconds> wait;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--help") {
            // Takes no value, and the loop goes on, so a mistake later in the line is still
            // refused.
            line.help = true;
            continue;
        }
        // "--database --listen" lacks a value; it does not name a file "--listen".
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return std::unexpected(Usage{});
        const std::string_view value = args[++i];
        // Stays false for an unknown option, a bad value or a repeat, and each of these ends in
        // Usage.
        bool taken = false;
        if (option == "--listen") {
            auto parsed = parse_listen(value);
            if (!parsed || listen) return std::unexpected(Usage{});
            listen = *parsed;
            taken = true;
        } else if (option == "--database") {
            taken = set_once(line.database, value);
        } else if (option == "--tls-cert") {
            taken = set_once(line.tls_cert, value);
        } else if (option == "--tls-key") {
            taken = set_once(line.tls_key, value);
        } else if (option == "--matchmaking-wait") {
            const auto parsed = parse_wait(value);
            // Worked out before `wait` is assigned, or else the first use would look like a
            // repeat.
            taken = parsed && !wait;
            wait = parsed;
        }
        if (!taken) return std::unexpected(Usage{});
    }
    // A certificate without its key, or a key without its certificate, is refused.
    if (line.tls_cert.has_value() != line.tls_key.has_value()) return std::unexpected(Usage{});
    if (listen) {
        line.host = listen->host;
        line.port = listen->port;
    }
    if (wait) line.matchmaking_wait = *wait;
    return line;
}

// Only names the path; no folder or file is created here.
std::filesystem::path default_database(const std::filesystem::path& data_root) {
    return data_root / "zorv-server" / "zorv-server.sqlite3";
}

}  // namespace zorv_server
