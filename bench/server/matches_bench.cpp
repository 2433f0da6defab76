// Hosted matches under load: 1,000 computer-only matches played at once by the runner's workers
// over a real SQLite file, each worker's turn of commands in one store write; and, while a hall
// like that plays, the round trip of one player's commands over loopback HTTP.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../zorv_rules/tools/computer_play.hpp"
#include "account_records/auth.hpp"
#include "account_records/profile.hpp"
#include "engine/log.hpp"
#include "loopback_client.hpp"
#include "server_records/match.hpp"
#include "server_records/requests.hpp"
#include "temp_folder.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/clock.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/live/live.hpp"
#include "zorv_server/play/matches.hpp"
#include "zorv_server/store/store.hpp"

namespace {

using zorv_server::bench::Connection;
using zorv_server::bench::request;

using zorv_server::test_support::TempFolder;

namespace api = zorv_server_api;
namespace hosted = zorv_server::matches;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;

constexpr std::size_t kMatches = 1'000;
// Short matches so every one ends quickly: the least round limit the rules take, on an 8x8 board.
constexpr std::uint32_t kRoundLimit = 5;
constexpr std::int8_t kSide = 8;
// Both ends are included: boards have 2, 3 or 4 squads.
constexpr std::size_t kMinSquads = 2, kMaxSquads = 4;
constexpr rules::Mode kModes[] = {rules::Mode::Elimination, rules::Mode::CaptureTheFlag, rules::Mode::AreaCapture,
                                  rules::Mode::TowerDefense, rules::Mode::Payload};
// Past this the matches count as stuck and the run reports how far they got.
constexpr auto kFinishLimit = 600s;

constexpr std::size_t kPlayerCommands = 2'000;  // timed commands at most
constexpr auto kPlayerLimit = 300s;
// Decides the word "within" or "PAST" in the printed line; a miss does not fail the run.
constexpr double kP99TargetMs = 20.0;
// Slept before each polling read, so the measured waits for a turn are coarser by about this much
// plus the read itself.
constexpr auto kPollPause = 5ms;

const std::string kEmail = "player@example.com";
const std::string kPassword = "a bench password long enough";

// Warnings and errors of the server, counted; the terminal's speed is no part of the server's.
struct Faults {
    // Atomic because the sink can be called from several threads at once.
    std::atomic<std::uint64_t> count{0};
    std::mutex mutex;
    std::string first;

    // The sink holds a pointer to this object, so the object must stay in place while it is
    // installed. Both benchmarks declare it ahead of their loop, so it outlives the runners and
    // servers built inside.
    void listen() {
        engine::log::set_sink([this](const engine::log::Record& r) {
            if (r.level < engine::log::Level::Warn) return;
            // fetch_add returns the old count, so exactly one caller sees 0 and stores its text;
            // later records just raise the count.
            if (count.fetch_add(1) == 0) {
                std::lock_guard lock(mutex);
                first = r.target + ": " + r.text;
            }
        });
    }
    // Replaces the sink before the members it points to are gone.
    ~Faults() { engine::log::set_sink({}); }
};

// The board of match `i`: modes and squad counts in turn, each on its own seed, canonical as the
// wire carries it.
rules::Match board(std::size_t i) {
    // The mode changes with every match and the squad count after each full round of the five
    // modes. Match 7 gets kModes[2], AreaCapture, and 2 + (7 / 5) % 3 = 3 squads, from seed 1,049;
    // match 15 is back at the first mode with 2 squads.
    const rules::Mode mode = kModes[i % std::size(kModes)];
    const std::size_t squads = kMinSquads + (i / std::size(kModes)) % (kMaxSquads - kMinSquads + 1);
    const rules::Match m = zorv_rules::sim::computer_board(mode, squads, 1'000 + 7 * i, kRoundLimit, kSide);
    // The match goes out to its state and back, so the runner is given the form a reader of that
    // state would rebuild. A board that fails this is a broken setup, and the throw ends the run
    // instead of measuring it.
    auto back = wire::from_state(wire::to_state(m));
    if (!back) throw std::runtime_error("a bench board does not read back from its state: " + back.error());
    return std::move(*back);
}

// Plans a match with a computer in every seat, one seat for each entry in the board's turns, so no
// outside client is needed to play it to the end.
hosted::NewMatch computer_match(std::size_t i) {
    namespace palette = zorv_rules::palette;
    hosted::NewMatch plan;
    plan.kind = "lobby";
    // Set before the loop below, which takes the number of seats from it.
    plan.match = board(i);
    plan.seed = i;
    for (std::size_t t = 0; t < plan.match.turns.size(); ++t) {
        hosted::NewSeat seat;
        seat.computer = true;
        seat.record.ai = true;
        // Teams count from 0 while the shown names count from 1: seat 0 is "Computer 1".
        seat.record.team = static_cast<std::int32_t>(t);
        seat.record.name = fmt::format("Computer {}", t + 1);
        // Must be the same id that finished() reads with, since that read is made as a computer
        // seat.
        seat.record.controllerProfileId = "computer";
        // The index wraps around the palette, so more seats than colours would repeat colours
        // instead of reading past its end.
        seat.record.primaryColor = std::string(palette::PRIMARY[t % palette::PRIMARY.size()].id);
        seat.record.secondaryColor = std::string(palette::SECONDARY[t % palette::SECONDARY.size()].id);
        plan.seats.push_back(std::move(seat));
    }
    return plan;
}

// Built in full before any match is created, which keeps the making of boards out of
// create_seconds.
std::vector<hosted::NewMatch> computer_matches() {
    std::vector<hosted::NewMatch> out;
    out.reserve(kMatches);
    for (std::size_t i = 0; i < kMatches; ++i) out.push_back(computer_match(i));
    return out;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// What the computer matches did in one run.
struct HallRun {
    double create_seconds = 0.0;  // all 1,000 created, before any plays
    double wall_seconds = 0.0;    // from the start of play to the last finish
    std::uint64_t commands = 0;   // stored meanwhile, a player's among them
    std::uint64_t finished = 0;
    std::size_t live_at_start = 0;  // in memory when play began
    std::string fault;
};

// Whether a hall match has finished. The runner drops a match from memory once it is settled,
// and a computer seat reads only a match in memory, so a refusal means it has finished.
bool finished(hosted::Runner& runner, const std::string& id) {
    const auto read = runner.read(id, "computer");
    return !read || read->status == "finished";
}

// The hall's matches, created while nothing plays yet.
struct Hall {
    std::vector<std::string> ids;
    double create_seconds = 0.0;
    std::string fault;
};

// Creates the matches one after another and stops at the first refusal. The ids made so far stay
// in the result along with the fault, so a caller must check fault before it relies on having all
// of them.
Hall create_hall(hosted::Runner& runner, std::vector<hosted::NewMatch> plans) {
    Hall hall;
    const auto began = std::chrono::steady_clock::now();
    hall.ids.reserve(plans.size());
    // Each plan is moved into the runner, which leaves the vector's entries spent; it is this
    // function's own copy.
    for (auto& plan : plans) {
        auto made = runner.create(std::move(plan));
        if (!made) {
            hall.fault = fmt::format("a match was not created: {}", made.error().message);
            break;
        }
        hall.ids.push_back(made->id);
    }
    hall.create_seconds = seconds_since(began);
    return hall;
}

// Waits from the start of play until every hall match has finished (or the limit passes). The
// runner's finished count may hold other matches too (the player's), so the ids are checked.
HallRun finish_hall(hosted::Runner& runner, Hall hall, hosted::Counts before,
                    std::chrono::steady_clock::time_point began) {
    // The caller takes `before` and `began` ahead of starting play, so the differences below leave
    // out the creation of the matches. The hall comes by value because its id list is used up as
    // matches finish.
    HallRun run;
    run.create_seconds = hall.create_seconds;
    run.live_at_start = before.live;
    for (;;) {
        const hosted::Counts now = runner.counts();
        // The counter is a cheap first test; reading matches one by one starts when it could cover
        // the whole hall. If the player has finished 3 matches of its own, the count reaches 1,000
        // with 3 hall matches still playing, and the ids keep the loop going until those end too.
        if (now.finished - before.finished >= kMatches) {
            // Ids of finished matches are dropped, so each later pass asks about the remaining
            // ones alone.
            std::erase_if(hall.ids, [&](const std::string& id) { return finished(runner, id); });
            if (hall.ids.empty()) break;
        }
        // A stuck hall ends here with a fault; the figures below are still filled in, but callers
        // report the fault instead of them.
        if (std::chrono::steady_clock::now() - began > kFinishLimit) {
            run.fault = fmt::format("{} of {} matches finished in {} s", now.finished - before.finished, kMatches,
                                    kFinishLimit.count());
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    run.wall_seconds = seconds_since(began);
    run.commands = runner.counts().commands - before.commands;
    // After a normal end the list is empty, so this equals kMatches.
    run.finished = kMatches - hall.ids.size();
    return run;
}

// Gives the same run twice: as counters in the benchmark's own output and as one readable line.
// Callers leave before this when the run has a fault, so the rate comes from a hall that played to
// its end.
void report(benchmark::State& state, const HallRun& run) {
    state.counters["matches"] = static_cast<double>(run.finished);
    state.counters["commands"] = static_cast<double>(run.commands);
    state.counters["commands_per_s"] = static_cast<double>(run.commands) / run.wall_seconds;
    state.counters["wall_s"] = run.wall_seconds;
    state.counters["create_s"] = run.create_seconds;
    state.counters["live_at_start"] = static_cast<double>(run.live_at_start);
    fmt::print("{} computer matches ({} rounds at most, {}x{} boards, {} to {} squads): {} commands in {:.2f} s, "
               "{:.0f} commands/s; {} live at the start, created beforehand in {:.2f} s\n",
               run.finished, kRoundLimit, kSide, kSide, kMinSquads, kMaxSquads, run.commands, run.wall_seconds,
               static_cast<double>(run.commands) / run.wall_seconds, run.live_at_start, run.create_seconds);
}

// Measures the runner by itself, with no HTTP in between. Each iteration builds a fresh store and
// hall with the clock paused, then times the play from start() on.
void ComputerMatches(benchmark::State& state) {
    Faults faults;
    faults.listen();
    for (auto _ : state) {
        state.PauseTiming();
        auto plans = computer_matches();
        // Declared ahead of the runner, which takes over the store, so it is destroyed after the
        // runner and the database's folder outlasts its user.
        TempFolder folder{"zorv-bench"};
        auto store = zorv_server::store::open_sqlite(folder.path() / "matches.sqlite3");
        if (!store) {
            state.SkipWithError(store.error().c_str());
            return;
        }
        // Also declared before the runner that is handed it, and so destroyed after it.
        zorv_server::live::Hub hub;
        hosted::Runner runner(std::shared_ptr(std::move(*store)), std::make_shared<zorv_server::SystemClock>(), hub);
        Hall hall = create_hall(runner, std::move(plans));
        if (!hall.fault.empty()) {
            state.SkipWithError(hall.fault.c_str());
            return;
        }
        // Taken after creation and before start(), so the counts later subtracted from it cover
        // play alone.
        const hosted::Counts before = runner.counts();
        state.ResumeTiming();
        // A clock of the run's own: the benchmark's time also takes in runner.stop() and the
        // report, while wall_seconds ends when the last match is seen finished.
        const auto began = std::chrono::steady_clock::now();
        runner.start();
        const HallRun run = finish_hall(runner, std::move(hall), before, began);
        runner.stop();
        if (!run.fault.empty()) {
            state.SkipWithError(run.fault.c_str());
            return;
        }
        report(state, run);
    }
    if (faults.count > 0) fmt::print("the server logged {} warnings, the first: {}\n", faults.count.load(), faults.first);
}
// One iteration is a whole hall of matches, so it is not repeated. Real time is used because the
// work happens on the runner's threads, which the calling thread's CPU time would miss.
BENCHMARK(ComputerMatches)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// ---- one player over loopback ----------------------------------------------------------------

// The player's client: signed in, with a profile, on one kept-alive connection.
class Player {
public:
    // Runs the sign-up in the order the steps depend on: register, log in for a token, then create
    // a profile with that token. The first refusal throws, so a constructed Player can send
    // commands right away.
    explicit Player(std::uint16_t port) : connection_(io_, port) {
        const std::string credentials = auth_api::EmailCredentials{kEmail, auth_api::Secret(kPassword)}.json();
        auto reg = request(http::verb::post, "/v1/auth/email/register", credentials);
        if (connection_.send(reg).result_int() != 201) throw std::runtime_error("the player was not registered");
        auto login = request(http::verb::post, "/v1/auth/email/login", credentials);
        const auto signed_in = connection_.send(login);
        auto session = auth_api::read_authenticated_session_json(signed_in.body());
        if (signed_in.result_int() != 200 || !session) throw std::runtime_error("the player did not sign in");
        // The two calls above go straight through connection_ without a token; send() adds this
        // value to its requests and so is used from here on.
        bearer_ = "Bearer " + session->accessToken.reveal();
        api::ProfileCreate create{std::nullopt, "bench_player", std::nullopt, "coral", "mint"};
        const auto made = send(http::verb::post, "/v1/api/profiles", create.json());
        auto profile = api::read_profile_json(made.body());
        if (made.result_int() != 201 || !profile) throw std::runtime_error("the player's profile was not made");
        profile_id_ = profile->id;
    }

    const std::string& profile_id() const { return profile_id_; }

    // Blocks until the reply is in. An HTTP refusal comes back as an ordinary response for the
    // caller to judge by its status, while a failed connection throws.
    http::response<http::string_body> send(http::verb method, const std::string& target, std::string body = {}) {
        auto r = request(method, target, std::move(body), bearer_);
        return connection_.send(r);
    }

private:
    // Declared before connection_, which is built on it; members are initialised in this order.
    boost::asio::io_context io_;
    Connection connection_;
    std::string bearer_;
    std::string profile_id_;
};

// What the player sends next, from the match as last read.
struct Next {
    http::verb method = http::verb::get;
    std::string target;
    std::string body;
    bool command = false;  // a command the runner records, not a read
};

// Chooses one request from the last record alone and sends nothing itself. Cases with nothing to
// do break out of the switch to the plain read at the end, which the caller treats as a poll. Each
// command carries the version of the record it was decided from.
Next next_request(const api::Match& record, const std::string& profile_id) {
    const std::string base = "/v1/api/matches/" + record.id;
    auto m = wire::from_state(record.state);
    if (!m) throw std::runtime_error("the player's match does not read back: " + m.error());
    // The player is taken to hold team 0, so any other active team means waiting.
    const bool ours = m->active_team() == 0;
    switch (m->phase) {
        case rules::Phase::Deploy:
        case rules::Phase::Command:
            if (!ours) break;
            // The fallback computer player picks the move, so the bench needs no strategy of its
            // own; when it offers no placement the turn is passed.
            if (const auto p = zorv_rules::ai::fallback::placement(*m)) {
                api::PlaceCommand place{record.version, {p->x, p->y}, static_cast<std::int32_t>(p->robot)};
                return {http::verb::post, base + ":place", place.json(), true};
            }
            return {http::verb::post, base + ":pass", api::PassCommand{record.version}.json(), true};
        case rules::Phase::AwaitAct:
        case rules::Phase::Upgrade: {
            const auto& marks = record.readyProfileIds;
            // Already marked ready, so this polls until the phase moves on instead of sending the
            // mark again.
            if (std::find(marks.begin(), marks.end(), profile_id) != marks.end()) break;
            return {http::verb::post, base + ":ready", fmt::format("{{\"expectedVersion\":{}}}", record.version), true};
        }
        case rules::Phase::Resolving:
        case rules::Phase::Finished: break;
    }
    return {http::verb::get, base, {}, false};
}

// Expects ascending order and picks an existing sample, rounding the index down, with no blending
// of neighbours. With 2,000 samples, p99 is index 0.99 * 1,999 = 1,979.01, so entry 1,979, and p50
// is entry 999.
double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

struct Latencies {
    std::vector<double> ms;
    void add(std::chrono::steady_clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    // Must run after the last add() and before p50(), p99() or max(), which read by position.
    void sort() { std::sort(ms.begin(), ms.end()); }
    double p50() const { return percentile(ms, 0.50); }
    double p99() const { return percentile(ms, 0.99); }
    double max() const { return ms.empty() ? 0.0 : ms.back(); }
};

// Runs the whole server with a hall of computer matches in it, while this thread plays as one HTTP
// client and times its requests. A second thread watches the hall, and its result is merged into
// the report once both are done.
void PlayerCommandsDuringMatches(benchmark::State& state) {
    Faults faults;
    faults.listen();
    for (auto _ : state) {
        state.PauseTiming();
        auto plans = computer_matches();
        TempFolder folder{"zorv-bench"};
        auto store = zorv_server::store::open_sqlite(folder.path() / "server.sqlite3");
        if (!store) {
            state.SkipWithError(store.error().c_str());
            return;
        }
        zorv_server::ServerOptions options;
        // Port 0 lets the system choose a free one; the player asks the server for the real number
        // after it has started.
        options.port = 0;
        // The bench's player follows no live link, so its computer opponents need not wait for one.
        options.matches.join_grace = 0s;
        zorv_server::Server server(options, std::shared_ptr(std::move(*store)),
                                   std::make_shared<zorv_server::SystemClock>());
        Hall created = create_hall(server.runner(), std::move(plans));
        if (!created.fault.empty()) {
            state.SkipWithError(created.fault.c_str());
            return;
        }
        // Both baselines come before server.start(), so the time the server needs to start counts
        // towards the hall's play.
        const hosted::Counts before = server.runner().counts();
        const auto play_began = std::chrono::steady_clock::now();
        if (auto started = server.start(); !started) {
            state.SkipWithError(started.error().c_str());
            return;
        }
        state.ResumeTiming();
        // The watcher sets this after it has written run, and the player's loop stops on it. The
        // run itself is read after the join.
        std::atomic<bool> hall_done{false};
        HallRun run;
        // Captures locals by reference, so they are declared before the thread and must live until
        // it is joined. It moves from `created`, which this thread no longer touches.
        std::thread hall([&] {
            run = finish_hall(server.runner(), std::move(created), before, play_began);
            hall_done = true;
        });
        // Signs up while the hall plays; a refusal still lets the hall finish before the report.
        std::optional<Player> signed_up;
        std::string fault;
        try {
            signed_up.emplace(server.port());
        } catch (const std::exception& e) {
            // Kept as text instead of leaving at once: the hall thread is running and has to be
            // joined before its std::thread is destroyed.
            fault = e.what();
        }

        Latencies commands, reads, waits;
        std::vector<double> command_at;  // seconds into the hall's play
        // Set when a match is made and again after the read that follows each command. The next
        // command closes the interval, so a wait includes the polling pauses and reads in between.
        std::optional<std::chrono::steady_clock::time_point> waiting_since;
        std::uint64_t refused = 0, player_matches = 0;
        std::optional<api::Match> current;
        // Times one full exchange, from building the request to having the whole reply; parsing
        // the record falls outside it.
        const auto timed = [&](Latencies& into, http::verb method, const std::string& target, std::string body) {
            const auto sent = std::chrono::steady_clock::now();
            auto reply = signed_up->send(method, target, std::move(body));
            into.add(std::chrono::steady_clock::now() - sent);
            return reply;
        };
        // The match as the server holds it now; false (and the fault) when it cannot be read.
        const auto reread = [&](const http::response<http::string_body>& reply) {
            auto record = api::read_match_json(reply.body());
            if (reply.result_int() != 200 || !record) {
                fault = fmt::format("the player's match could not be read: {} {}", reply.result_int(), reply.body());
                return false;
            }
            current = std::move(*record);
            return true;
        };
        const auto began = std::chrono::steady_clock::now();
        // The player stops as soon as the hall is done, so its samples come from a server under
        // load. The command and time limits can end it earlier, and a failed sign-up skips the
        // loop entirely.
        while (signed_up && !hall_done && commands.ms.size() < kPlayerCommands &&
               std::chrono::steady_clock::now() - began < kPlayerLimit) {
            // The first pass and the end of each match both lead here. Creating a match is not
            // timed into commands or reads, and either 200 or 201 counts as success.
            if (!current || current->status == "finished") {
                const auto made = signed_up->send(http::verb::post, "/v1/api/matches", R"({"kind":"matchmaking"})");
                auto record = api::read_match_json(made.body());
                if ((made.result_int() != 200 && made.result_int() != 201) || !record) {
                    fault = fmt::format("the player's match was not made: {} {}", made.result_int(), made.body());
                    break;
                }
                current = std::move(*record);
                ++player_matches;
                waiting_since = std::chrono::steady_clock::now();
                continue;
            }
            const Next next = next_request(*current, signed_up->profile_id());
            if (!next.command) {
                // Waiting on the computers: a real client hears their moves live; this one polls.
                std::this_thread::sleep_for(kPollPause);
                if (!reread(timed(reads, next.method, next.target, next.body))) break;
                // Polls land in reads, not in commands, and leave waiting_since running.
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            if (waiting_since) waits.add(now - *waiting_since);
            // Measured from the hall's start instead of the player's, so it can be compared with
            // the hall's wall time below.
            command_at.push_back(std::chrono::duration<double>(now - play_began).count());
            // A command's reply holds the state alone; the read after it brings the whole record.
            if (timed(commands, next.method, next.target, next.body).result_int() != 200) ++refused;
            // This read follows a refused command too, so the next choice is made from the current
            // version and a refusal does not stop the player.
            if (!reread(timed(reads, http::verb::get, "/v1/api/matches/" + current->id, {}))) break;
            waiting_since = std::chrono::steady_clock::now();
        }
        // Here `began` is when the player's loop started, so the sign-up is left out of the
        // printed span.
        const double player_from = std::chrono::duration<double>(began - play_began).count();
        const double player_to = seconds_since(play_began);
        // Waits for the hall even when the player has stopped early. It has to come before
        // server.stop(), since the thread is reading the server's runner, and before run is used.
        hall.join();
        server.stop();
        // The player's fault is shown ahead of the hall's when both have one.
        if (!fault.empty() || !run.fault.empty()) {
            state.SkipWithError((fault.empty() ? run.fault : fault).c_str());
            return;
        }
        report(state, run);
        // Sorting loses the order in which commands were sent; the times needed for that are kept
        // apart in command_at.
        commands.sort();
        reads.sort();
        state.counters["command_p50_ms"] = commands.p50();
        state.counters["command_p99_ms"] = commands.p99();
        state.counters["command_max_ms"] = commands.max();
        state.counters["player_commands"] = static_cast<double>(commands.ms.size());
        state.counters["read_p99_ms"] = reads.p99();
        waits.sort();
        // Shows whether the samples are spread over the run: for a hall that played 60 s, this
        // counts the commands sent before the 30 s mark.
        const auto early = std::count_if(command_at.begin(), command_at.end(),
                                         [&](double t) { return t < run.wall_seconds / 2; });
        fmt::print("the player's turn came back after p50 {:.0f} ms, max {:.0f} ms; {} of its commands in the "
                   "first half of the hall's play\n",
                   waits.p50(), waits.max(), early);
        fmt::print("player over loopback from {:.1f} s to {:.1f} s of the hall's play, {} matches of its own: "
                   "{} commands p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms ({} the target of {:.0f} ms); "
                   "{} reads p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms; {} refused\n",
                   player_from, player_to, player_matches, commands.ms.size(), commands.p50(), commands.p99(), commands.max(),
                   commands.p99() <= kP99TargetMs ? "within" : "PAST", kP99TargetMs, reads.ms.size(), reads.p50(),
                   reads.p99(), reads.max(), refused);
    }
    if (faults.count > 0) fmt::print("the server logged {} warnings, the first: {}\n", faults.count.load(), faults.first);
}
// A single iteration already gathers up to kPlayerCommands samples, and real time counts the
// server's threads, as with the benchmark above.
BENCHMARK(PlayerCommandsDuringMatches)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
