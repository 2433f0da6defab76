/*
 * Turns the command line into a checked Options, or into one error text that main prints above the
 * help. parse_options walks the arguments as option and value pairs, passing numbers through a
 * range check against the bounds in load.hpp and server URLs through loopback_endpoint. Rules that
 * join several options are tested after the walk, so the order of the options does not matter.
 * Options keeps the URLs as text; main runs loopback_endpoint on them again and dereferences the
 * result unchecked, so a URL accepted here must be accepted there too.
 */
#include <fmt/format.h>

#include <charconv>
#include <type_traits>

#include "load.hpp"

namespace zorv_load {

namespace {

// The ranges and defaults in this text are typed by hand. A change to a kMost or kLongest
// constant, to a default in Options, or to a literal bound in parse_options (16 threads, say) has
// to be repeated here.
constexpr std::string_view kHelp =
    "usage: zorv-load (--server URL... [--server-pid PID...] | --spawn PROGRAM [--processes N]\n"
    "                 [--database TEXT] [--server-arg ARG...] [--server-log FILE])\n"
    "                 [--players N] [--matches N] [--duration SECONDS] [--grace SECONDS]\n"
    "                 [--mix computer|lobby] [--sign-ups N] [--think MS] [--threads N]\n"
    "                 [--request-timeout SECONDS] [--start-timeout SECONDS] [--json FILE]\n"
    "\n"
    "Simulated players against game servers on this computer: each signs up, makes a profile and\n"
    "plays matches through HTTP and live links as the game does; then every match's commands are\n"
    "read back and checked gap-free. Prints requests per second and latency per route, failures,\n"
    "and the servers' CPU and memory, then what a server is sized by: commands a second, p50, p99\n"
    "and max of commands and of match creation, live ping p99, server CPU a command, the rounds a\n"
    "minute the finished matches kept, failures and gap-free matches. Exits 0 when nothing failed\n"
    "and every match is gap-free.\n"
    "\n"
    "The sizing set: a server pinned to two cores, the players on others, at 500, 1000 and 2000\n"
    "players; sign-ups are a phase of their own, left out of the play figures:\n"
    "  taskset -c 0,1 zorv-server --listen 127.0.0.1:9100 --database /tmp/size.sqlite3 \\\n"
    "      --connections-per-address 4096 --links-per-address 4096 --log-level warn &\n"
    "  taskset -c 2-7 zorv-load --server http://127.0.0.1:9100 --server-pid $! --players 500 \\\n"
    "      --duration 60 --grace 120 --sign-ups 32 --threads 4\n"
    "and again with a fresh database for --players 1000 and 2000. The ceiling: --players 500\n"
    "--think 50 --matches 5; players who think longer wait on the computers' moves more than on\n"
    "the server, and do not fill it.\n"
    "\n"
    "  --server URL        a server's base URL, loopback only (http://127.0.0.1:9008); given\n"
    "                      more than once, the players spread over them in turn\n"
    "  --server-pid PID    the process behind a --server, for its CPU and memory; repeatable\n"
    "  --spawn PROGRAM     start this zorv-server instead, on free loopback ports, and stop it at\n"
    "                      the end\n"
    "  --processes N       how many servers --spawn starts, 1 to 8 (default 1); they share the\n"
    "                      database\n"
    "  --database TEXT     the --database of each started server (default: a fresh SQLite file\n"
    "                      in a temporary folder, removed at the end)\n"
    "  --server-arg ARG    one more argument for each started server; repeatable\n"
    "  --server-log FILE   where the started servers write (default: discarded)\n"
    "  --players N         simulated players, 1 to 2000, even for the lobby mix (default 50)\n"
    "  --matches N         matches per player, or per pair in the lobby mix, 1 to 100 (default 1)\n"
    "  --duration SECONDS  no match starts past this much play, 1 to 900 (default 300)\n"
    "  --grace SECONDS     then the matches still playing get this long, 1 to 600 (default 120);\n"
    "                      what is still playing past it is left and counted\n"
    "  --mix computer      each player plays against computer squads (the default)\n"
    "  --mix lobby         players pair up: one hosts a lobby, the other joins it by its code, and\n"
    "                      they play each other; with several servers, host and guest are on\n"
    "                      different ones\n"
    "  --sign-ups N        players signing up at once, 1 to 2000 (default 4): each sign-up costs\n"
    "                      the server two Argon2id hashes, on its small hashing pool\n"
    "  --think MS          a player's pause before each command, on average (uniform from half\n"
    "                      to one and a half of it), 0 to 10000 (default 1000); 0: flat out\n"
    "  --threads N         the load generator's threads, 1 to 16 (default 2)\n"
    "  --request-timeout SECONDS\n"
    "                      a request or link unanswered this long fails, 1 to 600 (default 10);\n"
    "                      a match standing still for 60 s, or twice this when longer, is left\n"
    "                      and counted\n"
    "  --start-timeout SECONDS\n"
    "                      a started server not listening this long fails, 1 to 900 (default 30)\n"
    "  --json FILE         also write the figures as JSON\n"
    "  --help              print this text and exit\n";

// Reads the whole text as one decimal number from `least` to `most`, both included, or gives none.
// The range test works in T, so the bounds have to fit it.
template <class T>
std::optional<T> number(std::string_view text, T least, T most) {
    T value{};
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer is compared too: "50x" reads 50 but stops one short and is refused. A leading plus,
    // a minus sign for an unsigned T, and a value too large for T come back as faults.
    if (text.empty() || fault != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace

std::string_view help_text() { return kHelp; }

std::expected<tcp::endpoint, std::string> loopback_endpoint(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (!url.starts_with(kScheme)) return std::unexpected(fmt::format("{} is not an http:// address", url));
    std::string_view rest = url.substr(kScheme.size());
    while (rest.ends_with('/')) rest.remove_suffix(1);
    // Trailing slashes are gone by now, so a slash still here means a path. Callers append their
    // own absolute paths, and one given here would be lost from the endpoint.
    if (rest.find('/') != std::string_view::npos)
        return std::unexpected(fmt::format("{} has a path; give the base URL alone", url));
    std::string_view host, port;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        // The size test has to come before the index: with "[::1]" there is no character after the
        // bracket to look at.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::unexpected(fmt::format("{} names no port", url));
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
    } else {
        // Searching from the right takes the last colon as the one before the port.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos) return std::unexpected(fmt::format("{} names no port", url));
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    const auto p = number<unsigned>(port, 1, 65535);
    if (!p) return std::unexpected(fmt::format("{} has no port from 1 to 65535", url));
    // make_address reads numeric addresses and does no name lookup, so this one name is replaced
    // by hand; other host names fail below.
    if (host == "localhost") host = "127.0.0.1";
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(host), ec);
    if (ec || !address.is_loopback())
        return std::unexpected(
            fmt::format("{} is not a loopback address; zorv-load loads this computer only", url));
    // The cast cannot cut the port short, since number() capped it at 65535.
    return tcp::endpoint(address, static_cast<std::uint16_t>(*p));
}

// Stops at the first argument that is wrong. The repeatable options (--server, --server-pid,
// --server-arg) add to their lists; for the others a later value replaces an earlier one.
std::expected<Options, std::string> parse_options(std::span<const std::string_view> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        // Handled before the value check because it takes no value. The walk goes on after it, so
        // a bad argument elsewhere is still reported in place of the help.
        if (option == "--help") {
            o.help = true;
            continue;
        }
        if (i + 1 >= args.size()) return std::unexpected(fmt::format("{} needs a value", option));
        // Steps over the value as well, and takes it as it stands even when it starts with dashes.
        // That lets "--server-arg --log-level" hand an option on to the started server.
        const std::string_view value = args[++i];
        const auto bad = [&] { return std::unexpected(fmt::format("{} {} is out of range", option, value)); };
        // The value as a number from `least` to `most`, into `to`; false when it is not one.
        const auto count = [&](auto& to, unsigned least, unsigned most) {
            const auto n = number<unsigned>(value, least, most);
            // The number is converted to the field's own type, so the field sets the unit:
            // "--think 50" becomes 50 milliseconds, "--duration 50" becomes 50 seconds. On a bad
            // value the field keeps what it had.
            if (n) to = std::remove_reference_t<decltype(to)>(*n);
            return n.has_value();
        };
        if (option == "--server") {
            // Checked at once, so the error names what is wrong with this URL; the parsed endpoint
            // is dropped and the text kept.
            if (auto checked = loopback_endpoint(value); !checked) return std::unexpected(checked.error());
            o.servers.emplace_back(value);
        } else if (option == "--server-pid") {
            const auto pid = number<int>(value, 1, 1 << 22);
            if (!pid) return bad();
            o.pids.push_back(*pid);
        } else if (option == "--spawn") {
            o.spawn = std::filesystem::path(value);
        } else if (option == "--processes") {
            if (!count(o.processes, 1, kMostProcesses)) return bad();
        } else if (option == "--database") {
            o.database = std::string(value);
        } else if (option == "--server-arg") {
            o.server_args.emplace_back(value);
        } else if (option == "--server-log") {
            o.server_log = std::filesystem::path(value);
        } else if (option == "--players") {
            if (!count(o.players, 1, kMostPlayers)) return bad();
        } else if (option == "--matches") {
            if (!count(o.matches, 1, kMostMatches)) return bad();
        } else if (option == "--duration") {
            if (!count(o.duration, 1, static_cast<unsigned>(kLongestDuration.count()))) return bad();
        } else if (option == "--grace") {
            if (!count(o.grace, 1, static_cast<unsigned>(kLongestGrace.count()))) return bad();
        } else if (option == "--mix") {
            if (value == "computer") {
                o.mix = Mix::Computer;
            } else if (value == "lobby") {
                o.mix = Mix::Lobby;
            } else {
                return std::unexpected(fmt::format("--mix is computer or lobby, not {}", value));
            }
        } else if (option == "--sign-ups") {
            if (!count(o.sign_ups, 1, kMostPlayers)) return bad();
        } else if (option == "--think") {
            if (!count(o.think, 0, static_cast<unsigned>(kLongestThink.count()))) return bad();
        } else if (option == "--threads") {
            if (!count(o.threads, 1, 16)) return bad();
        } else if (option == "--request-timeout") {
            if (!count(o.request_timeout, 1, static_cast<unsigned>(kLongestRequestTimeout.count()))) return bad();
        } else if (option == "--start-timeout") {
            if (!count(o.start_timeout, 1, static_cast<unsigned>(kLongestStartTimeout.count()))) return bad();
        } else if (option == "--json") {
            o.json = std::filesystem::path(value);
        } else {
            return std::unexpected(fmt::format("{} is not an option", option));
        }
    }
    // Returns before the combination rules, or a plain --help would be refused for naming neither
    // --server nor --spawn.
    if (o.help) return o;
    // Equal sides mean both or neither was given: with neither, false == false; with both, true ==
    // true. Exactly one of them makes the sides differ.
    if (o.spawn.has_value() == !o.servers.empty())
        return std::unexpected(std::string("give either --server (one or more) or --spawn"));
    // The process count has no "not given" state, so it is compared with its default; "--processes
    // 1" beside --server therefore passes.
    if (!o.spawn && (o.database || !o.server_args.empty() || o.server_log || o.processes != 1))
        return std::unexpected(
            std::string("--processes, --database, --server-arg and --server-log go with --spawn"));
    if (o.spawn && !o.pids.empty())
        return std::unexpected(
            std::string("--server-pid goes with --server; started servers are watched anyway"));
    // Players are paired by position, 0 with 1, 2 with 3 and so on, and the play phase looks up a
    // host's guest at index + 1. With 3 players, the host at index 2 would look past the end of
    // the list.
    if (o.mix == Mix::Lobby && (o.players < 2 || o.players % 2 != 0))
        return std::unexpected(
            fmt::format("the lobby mix pairs players up: {} is not an even number", o.players));
    return o;
}

}  // namespace zorv_load
