// zorv_launch_bench: launches the real `zorv` under a virtual X server, as a new user would
// (an empty data folder), and reports per run:
//   - the time from launch to the first swapped frame and to the first frame that shows the
//     title's demonstration board, with the process's CPU time at each;
//   - resident memory on the title page, steady and peak;
//   - CPU per frame on the title page: the software renderer's threads (llvmpipe-*) and the
//     main thread, from /proc/<pid>/task/*/stat over a window of frames;
//   - resident memory on the match screen, during a replay of a four-squad match between
//     computer squads (a replay file this tool writes), steady and peak;
// with the machine's load beside each run, then min / median / max over the runs.
//
//   zorv_launch_bench [--runs N] [--program PATH] [--display :N] [--title-seconds S]
//                     [--match-seconds S] [--no-match]
//   zorv_launch_bench --write-replay PATH     only writes the four-squad replay file
//   zorv_launch_bench --steady SCENES [--program PATH]... [--raster-threads N] [--seconds S]
//                     [--server PATH]
//       steady frames of each scene (forest, volcanic, tundra, void: the title on that map;
//       match: the four-squad replay; paused: that replay paused on its first state, the
//       board's stream still flowing; rest: the same on a board with no stream, where nothing
//       moves; menu: the first menu page; lobby: the lobby page of a lobby the player hosts, on
//       a zorv-server of its own; lobby-forest, lobby-volcanic, lobby-tundra, lobby-void: that page
//       reached from the title on that map), per run: frames shown a
//       second and the interval between them at p50 and p99, the loop's turns a second (a
//       turn that changed nothing is not shown), the software renderer's and the main
//       thread's CPU a turn, and the process's CPU per 1/60 s. Programs given more than once
//       take turns, scene by scene; LP_NUM_THREADS is set to N for the program.
//
// The lobby scene starts the game server (by default zorv-server beside the first program) on a
// free loopback port with a database of its own, and signs up, makes the profile and hosts
// the lobby there through the game's own client before the program starts.
//
// Without --display it starts its own Xvfb on a free display. The program reports its marks
// through ZORV_LAUNCH_REPORT and opens the replay through ZORV_OPEN_REPLAY.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "account_records/replay.hpp"
#include "engine/thread_name.hpp"
#include "zorv_game/net/client.hpp"
#include "zorv_rules/ai.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zorv_rules::rules;
namespace api = zorv_server_api;
namespace fallback = zorv_rules::ai::fallback;

double now_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string load_average() {
    std::string text = read_all("/proc/loadavg");
    std::istringstream in(text);
    std::string a, b, c;
    in >> a >> b >> c;
    return fmt::format("{} {} {}", a, b, c);
}

// ---- the replay of a four-squad match between computer squads ----

struct Recorder {
    api::MatchReplay replay;
    std::int64_t sequence = 0;
    void step(const Match& m, std::string kind, std::optional<std::int32_t> team = std::nullopt) {
        api::MatchReplayStep s;
        s.command.kind = std::move(kind);
        s.command.team = team;
        s.command.sequence = ++sequence;
        s.command.actorProfileId = "bot";
        s.command.createdAt = "2026-01-01T00:00:00Z";
        s.state = zorv_rules::wire::to_state(m);
        replay.steps.push_back(std::move(s));
    }
};

// `stream`: the board has its stream (the default), else none.
std::optional<std::string> four_squad_replay(std::uint64_t seed, bool stream) {
    constexpr std::size_t kSquads = 4;
    const Settings settings = Settings::defaults(Mode::Elimination, kSquads);
    zorv_rules::wire::BoardChoices choices;
    if (!stream) choices.stream = zorv_rules::wire::StreamChoice::Disabled;
    Match m = Match::generate(Map::EvergreenForest, 12, 12, seed, kSquads, settings, choices);
    const std::vector<std::array<Kind, 3>> squads{{Kind{5}, Kind{6}, Kind{7}},
                                                  {Kind{8}, Kind{9}, Kind{10}},
                                                  {Kind{11}, Kind{12}, Kind{13}},
                                                  {Kind{14}, Kind{15}, Kind{16}}};
    m = Match::with_mode(Match::with_squads(std::move(m), squads), Mode::Elimination);
    Recorder r;
    r.replay.initialState = zorv_rules::wire::to_state(m);
    for (int steps = 0; steps < 20000 && m.phase != Phase::Finished; ++steps) {
        bool moved = true;
        switch (m.phase) {
            case Phase::Deploy:
            case Phase::Command:
                if (const auto p = fallback::placement(m)) {
                    moved = p->move().apply(m);
                    r.step(m, "place");
                } else if (m.phase == Phase::Deploy) {
                    moved = false;
                } else if (const auto d = fallback::order(m)) {
                    moved = d->move().apply(m);
                    r.step(m, "order");
                } else {
                    moved = zorv_rules::ai::Move{zorv_rules::ai::Move::Pass{}}.apply(m);
                    r.step(m, "pass");
                }
                break;
            case Phase::AwaitAct:
                m.phase = Phase::Resolving;
                m.resolution = 0;
                (void)m.resolve_all();
                r.step(m, "act");
                break;
            case Phase::Resolving: (void)m.resolve_all(); break;
            case Phase::Upgrade:
                for (const Team squad : m.turns)
                    while (const auto u = fallback::upgrade(m, squad)) {
                        if (!m.upgrade(u->first, u->second)) break;
                        r.step(m, "upgrade", static_cast<std::int32_t>(squad));
                    }
                m.next_round();
                r.step(m, "next_round");
                break;
            case Phase::Finished: break;
        }
        if (!moved) return std::nullopt;
    }
    if (m.phase != Phase::Finished) return std::nullopt;
    api::Match& match = r.replay.match;
    match.id = "launch-bench";
    match.kind = "custom";
    match.state = r.replay.steps.empty() ? r.replay.initialState : r.replay.steps.back().state;
    for (std::int32_t team = 0; team < static_cast<std::int32_t>(kSquads); ++team) {
        api::MatchSeat seat;
        seat.team = team;
        seat.ai = true;
        seat.name = fmt::format("Bot {}", team + 1);
        match.seats.push_back(seat);
    }
    api::MatchHistoryEntry summary;
    summary.matchId = match.id;
    summary.kind = match.kind;
    summary.finishedAt = "2026-01-01T00:00:00Z";
    summary.map = "evergreen_forest";
    summary.mode = "elimination";
    summary.width = summary.height = 12;
    summary.rounds = static_cast<std::int32_t>(m.round);
    summary.result = "win";
    summary.replayAvailable = true;
    return zorv_rules::replay::ReplayFile::make(summary, std::move(r.replay)).serialize();
}

// The replay of the first seed whose match the computer squads play to the end.
std::optional<std::string> playable_replay(bool stream = true) {
    for (std::uint64_t seed = 1; seed < 20; ++seed)
        if (auto text = four_squad_replay(seed, stream)) return text;
    return std::nullopt;
}

// ---- the program under test ----

struct Marks {
    std::map<std::string, std::pair<double, double>> first;  // name: monotonic s, process CPU s
    std::vector<double> frames;                              // monotonic s of each swap
    std::vector<double> unshown;                             // of each frame that changed nothing, not swapped
};

Marks read_marks(const fs::path& report) {
    Marks marks;
    std::istringstream in(read_all(report));
    std::string name;
    long long mono = 0, cpu = 0;
    while (in >> name >> mono >> cpu) {
        if (name == "frame")
            marks.frames.push_back(static_cast<double>(mono) * 1e-9);
        else if (name == "unshown")
            marks.unshown.push_back(static_cast<double>(mono) * 1e-9);
        else
            marks.first.try_emplace(name, static_cast<double>(mono) * 1e-9, static_cast<double>(cpu) * 1e-9);
    }
    return marks;
}

// Resident and peak resident memory in MiB.
std::pair<double, double> memory(pid_t pid) {
    std::istringstream in(read_all(fmt::format("/proc/{}/status", pid)));
    std::string line;
    double rss = 0, hwm = 0;
    while (std::getline(in, line)) {
        if (line.starts_with("VmRSS:")) rss = std::atof(line.c_str() + 6) / 1024.0;
        if (line.starts_with("VmHWM:")) hwm = std::atof(line.c_str() + 6) / 1024.0;
    }
    return {rss, hwm};
}

// CPU seconds of the software renderer's threads and of the main thread.
std::pair<double, double> thread_cpu(pid_t pid) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double renderer = 0, main = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fmt::format("/proc/{}/task", pid), error)) {
        const std::string stat = read_all(task.path() / "stat");
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        std::vector<std::string> fields;
        for (std::string f; rest >> f;) fields.push_back(f);
        if (fields.size() < 13) continue;
        const double cpu = (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;  // utime, stime
        if (comm.starts_with("llvmpipe")) renderer += cpu;
        if (task.path().filename() == std::to_string(pid)) main += cpu;
    }
    return {renderer, main};
}

struct Launch {
    pid_t pid = -1;
    double started = 0;
    fs::path report;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

Launch launch(const std::string& program, const std::string& display, const fs::path& folder,
              const std::optional<fs::path>& replay, const Environment& extra = {}) {
    Launch l;
    l.report = folder / "marks.txt";
    const fs::path data = folder / "data";
    fs::create_directories(data);
    l.started = now_s();
    l.pid = fork();
    if (l.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("ZORV_LAUNCH_REPORT", l.report.c_str(), 1);
        if (replay) setenv("ZORV_OPEN_REPLAY", replay->c_str(), 1);
        for (const auto& [name, value] : extra) setenv(name.c_str(), value.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return l;
}

// Ends and reaps a child; only stop() reaps, so the pid is still ours when it is signalled.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;  // reaped, or not ours to wait for
        sleep_s(0.05);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Whether the child still runs; an ended child is left unreaped for stop().
bool alive(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == 0;
}

struct Run {
    std::string load;
    std::optional<double> first_frame, demo_board, cpu_first, cpu_demo;
    double title_rss = 0, title_peak = 0;
    std::optional<double> renderer_ms, main_ms, fps;
    std::optional<double> match_rss, match_peak;
    std::map<std::string, double> steps;  // the program's other marks, s after launch
};

// Waits for a mark; none when the program ends or the time is up.
std::optional<std::pair<double, double>> wait_mark(const Launch& l, const std::string& name, double seconds) {
    const double until = now_s() + seconds;
    while (now_s() < until) {
        const Marks m = read_marks(l.report);
        if (const auto it = m.first.find(name); it != m.first.end()) return it->second;
        if (!alive(l.pid)) return std::nullopt;
        sleep_s(0.01);
    }
    return std::nullopt;
}

void title_run(Run& run, const std::string& program, const std::string& display, const fs::path& folder,
               double seconds) {
    const Launch l = launch(program, display, folder, std::nullopt);
    if (const auto first = wait_mark(l, "first_swap", 60)) {
        run.first_frame = first->first - l.started;
        run.cpu_first = first->second;
    }
    if (const auto demo = wait_mark(l, "demo_board", 30)) {
        run.demo_board = demo->first - l.started;
        run.cpu_demo = demo->second;
    }
    // Settle, then a window of frames for the CPU per frame and the steady memory.
    const double settle = std::min(2.0, seconds / 2);
    sleep_s(settle);
    const double a = now_s();
    const auto [r0, m0] = thread_cpu(l.pid);
    sleep_s(seconds - settle);
    const double b = now_s();
    const auto [r1, m1] = thread_cpu(l.pid);
    std::tie(run.title_rss, run.title_peak) = memory(l.pid);
    const Marks marks = read_marks(l.report);
    const auto frames = std::count_if(marks.frames.begin(), marks.frames.end(), [&](double t) { return t > a && t <= b; });
    if (frames > 0) {
        run.renderer_ms = (r1 - r0) * 1000.0 / static_cast<double>(frames);
        run.main_ms = (m1 - m0) * 1000.0 / static_cast<double>(frames);
        run.fps = static_cast<double>(frames) / (b - a);
    }
    for (const auto& [name, at] : marks.first) run.steps[name] = at.first - l.started;
    stop(l.pid);
}

void match_run(Run& run, const std::string& program, const std::string& display, const fs::path& folder,
               const fs::path& replay, double seconds) {
    const Launch l = launch(program, display, folder, replay);
    if (!wait_mark(l, "match_screen", 60)) {
        stop(l.pid);
        return;
    }
    double rss = 0, peak = 0;
    const double until = now_s() + seconds;
    while (now_s() < until && alive(l.pid)) {
        std::tie(rss, peak) = memory(l.pid);
        sleep_s(0.1);
    }
    run.match_rss = rss;
    run.match_peak = peak;
    stop(l.pid);
}

// ---- steady frames of one screen ----

// CPU seconds of the whole process.
double process_cpu(pid_t pid) {
    const std::string stat = read_all(fmt::format("/proc/{}/stat", pid));
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(stat.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    if (fields.size() < 13) return 0;
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A screen the steady figures are taken on: what the program is started with and the mark
// that says the screen is up.
struct Scene {
    std::string name;
    Environment environment;
    bool replay = false;
    std::string mark;
    bool lobby = false;  // needs a server with the player's lobby on it
    bool still_board = false;  // the replay's board has no stream
};

std::vector<Scene> scenes_named(const std::string& list) {
    const std::map<std::string, Scene> all{
        {"forest", {"title, forest", {{"ZORV_TRAILER_DEMO", "map=EvergreenForest"}}, false, "demo_board"}},
        {"volcanic", {"title, volcanic", {{"ZORV_TRAILER_DEMO", "map=VolcanicEdge"}}, false, "demo_board"}},
        {"tundra", {"title, tundra", {{"ZORV_TRAILER_DEMO", "map=WildTundra"}}, false, "demo_board"}},
        {"void", {"title, void", {{"ZORV_TRAILER_DEMO", "map=VoidStage"}}, false, "demo_board"}},
        {"match", {"match screen, four squads", {}, true, "match_screen"}},
        // The same replay paused on its first state: a board at rest, its stream flowing; and a
        // board with no stream, where nothing moves.
        {"paused", {"match screen paused", {{"ZORV_REPLAY_PAUSED", "1"}}, true, "match_screen"}},
        {"rest", {"match screen at rest", {{"ZORV_REPLAY_PAUSED", "1"}}, true, "match_screen", false, true}},
        // The first page a new player sees, over the demonstration: the sign-in page.
        {"menu", {"sign-in page", {{"ZORV_TRAILER_DEMO", "map=EvergreenForest"}}, false, "demo_board"}},
        {"lobby", {"lobby page", {{"ZORV_OPEN_LOBBY", "1"}}, false, "lobby_page", true}},
        // The same page reached from the title on each map: it costs what it shows, whatever came before.
        {"lobby-forest", {"lobby page after forest", {{"ZORV_OPEN_LOBBY", "after-title"}, {"ZORV_TRAILER_DEMO", "map=EvergreenForest"}}, false, "lobby_page", true}},
        {"lobby-volcanic", {"lobby page after volcanic", {{"ZORV_OPEN_LOBBY", "after-title"}, {"ZORV_TRAILER_DEMO", "map=VolcanicEdge"}}, false, "lobby_page", true}},
        {"lobby-tundra", {"lobby page after tundra", {{"ZORV_OPEN_LOBBY", "after-title"}, {"ZORV_TRAILER_DEMO", "map=WildTundra"}}, false, "lobby_page", true}},
        {"lobby-void", {"lobby page after void", {{"ZORV_OPEN_LOBBY", "after-title"}, {"ZORV_TRAILER_DEMO", "map=VoidStage"}}, false, "lobby_page", true}},
    };
    std::vector<Scene> out;
    std::istringstream in(list);
    for (std::string word; std::getline(in, word, ',');) {
        const auto it = all.find(word);
        if (it == all.end()) {
            fmt::print(stderr, "no scene {} (forest, volcanic, tundra, void, match, paused, rest, menu, lobby, lobby-forest, lobby-volcanic, lobby-tundra, lobby-void)\n", word);
            std::exit(2);
        }
        out.push_back(it->second);
    }
    return out;
}

struct Steady {
    std::optional<double> fps, turns, p50, p99, renderer_ms, main_ms, process_ms;
};

// ---- the game server of the lobby scene ----

// A loopback port nothing listens on just now.
std::optional<int> free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    std::optional<int> port;
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0)
        port = ntohs(at.sin_port);
    close(fd);
    return port;
}

bool answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(fd);
    return ok;
}

struct Server {
    pid_t pid = -1;
    std::string url;
};

// The server on a free loopback port, its database and log in `folder`; none when it does not
// answer within ten seconds.
std::optional<Server> start_server(const std::string& program, const fs::path& folder) {
    const auto port = free_port();
    if (!port) return std::nullopt;
    fs::create_directories(folder);
    const std::string listen = fmt::format("127.0.0.1:{}", *port);
    const std::string database = (folder / "server.sqlite3").string();
    const std::string log = (folder / "server.log").string();
    Server server{fork(), fmt::format("http://{}", listen)};
    if (server.pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), "--listen", listen.c_str(), "--database", database.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 200; ++i) {
        if (answers(*port)) return server;
        if (!alive(server.pid)) break;
        sleep_s(0.05);
    }
    stop(server.pid);
    return std::nullopt;
}

// A new account, signed in and saved as the game saves it under `data` (the program's
// XDG_DATA_HOME), with a profile that hosts an open lobby. The error names the step that failed.
std::expected<void, std::string> host_lobby(const std::string& url, const fs::path& data) {
    namespace net = zorv_game::net::client;
    net::ClientSettings settings;
    settings.base_url = url;
    settings.data_dir = data / "ZORV";
    settings.session = "default";
    net::Client client(settings);
    const std::string email = "bench@example.com";
    const auth_api::Secret password(std::string("launch-bench-password"));
    if (auto r = client.register_(email, password); !r) return std::unexpected("sign-up: " + r.error().message());
    if (auto r = client.login(email, password); !r) return std::unexpected("sign-in: " + r.error().message());
    if (auto r = client.create_profile("Bench", "sky", "lemon"); !r) return std::unexpected("profile: " + r.error().message());
    if (auto r = client.create_lobby(false); !r) return std::unexpected("lobby: " + r.error().message());
    return {};
}

double percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// Frames shown a second, the interval between them, the loop's turns a second (a turn that
// changed nothing shows nothing), and CPU a turn over `seconds` once the scene has been up for
// two seconds and the music has come; and the process's CPU per 1/60 s.
Steady steady_run(const std::string& program, const std::string& display, const fs::path& folder, const Scene& scene,
                  const fs::path& replay, const std::string& server_program, int raster_threads, double seconds) {
    Environment environment = scene.environment;
    if (raster_threads > 0) environment.emplace_back("LP_NUM_THREADS", std::to_string(raster_threads));
    Steady out;
    std::optional<Server> server;
    if (scene.lobby) {
        server = start_server(server_program, folder / "server");
        if (!server) {
            fmt::print(stderr, "{} does not start\n", server_program);
            return out;
        }
        if (const auto hosted = host_lobby(server->url, folder / "data"); !hosted) {
            fmt::print(stderr, "the lobby scene is not set up: {}\n", hosted.error());
            stop(server->pid);
            return out;
        }
        environment.emplace_back("ZORV_SERVER", server->url);
    }
    const Launch l = launch(program, display, folder, scene.replay ? std::optional(replay) : std::nullopt, environment);
    const auto end = [&] {
        stop(l.pid);
        if (server) stop(server->pid);
    };
    if (!wait_mark(l, scene.mark, 90)) {
        end();
        return out;
    }
    // The music is rendered in the background after start-up, a processor's worth for a while
    // on a slow machine: the process's figure is taken after it.
    if (!wait_mark(l, "themes_ready", 120))
        fmt::print(stderr, "{}: the music did not come; the process's figure counts it\n", scene.name);
    sleep_s(2.0);
    const double a = now_s();
    const auto [r0, m0] = thread_cpu(l.pid);
    const double p0 = process_cpu(l.pid);
    sleep_s(seconds);
    const double b = now_s();
    const auto [r1, m1] = thread_cpu(l.pid);
    const double p1 = process_cpu(l.pid);
    const Marks marks = read_marks(l.report);
    std::vector<double> intervals;
    double last = -1;
    std::size_t frames = 0;
    for (const double t : marks.frames) {
        if (t <= a || t > b) continue;
        if (last >= 0) intervals.push_back((t - last) * 1000.0);
        last = t;
        ++frames;
    }
    const auto unshown = std::count_if(marks.unshown.begin(), marks.unshown.end(), [&](double t) { return t > a && t <= b; });
    const double turns = static_cast<double>(frames) + static_cast<double>(unshown);
    out.fps = static_cast<double>(frames) / (b - a);
    out.turns = turns / (b - a);
    out.process_ms = (p1 - p0) * 1000.0 / ((b - a) * 60.0);
    if (turns > 0) {
        out.renderer_ms = (r1 - r0) * 1000.0 / turns;
        out.main_ms = (m1 - m0) * 1000.0 / turns;
    }
    if (!intervals.empty()) {
        out.p50 = percentile(intervals, 0.5);
        out.p99 = percentile(intervals, 0.99);
    }
    end();
    return out;
}

// ---- the virtual X server ----

struct Xvfb {
    pid_t pid = -1;
    std::string display;
};

std::optional<Xvfb> start_xvfb() {
    for (int n = 90; n < 200; ++n) {
        if (fs::exists(fmt::format("/tmp/.X11-unix/X{}", n)) || fs::exists(fmt::format("/tmp/.X{}-lock", n))) continue;
        Xvfb x;
        x.display = fmt::format(":{}", n);
        x.pid = fork();
        if (x.pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", x.display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (fs::exists(fmt::format("/tmp/.X11-unix/X{}", n))) return x;
            if (!alive(x.pid)) break;
            sleep_s(0.05);
        }
        stop(x.pid);
    }
    return std::nullopt;
}

// ---- the report ----

std::string shown(const std::optional<double>& v, fmt::format_string<const double&> form = "{:.3f} s") {
    return v ? fmt::format(form, *v) : "-";
}

void summary(const char* what, std::vector<double> values, const char* unit) {
    if (values.empty()) {
        fmt::print("  {:<34} -\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2 ? values[values.size() / 2]
                                            : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    fmt::print("  {:<34} {:8.3f} / {:8.3f} / {:8.3f} {}\n", what, values.front(), median, values.back(), unit);
}

template <class F>
std::vector<double> each(const std::vector<Run>& runs, F pick) {
    std::vector<double> out;
    for (const Run& r : runs)
        if (const std::optional<double> v = pick(r)) out.push_back(*v);
    return out;
}

// Where the four-squad replay is written: on its board with the stream, or on one without.
fs::path replay_path(const fs::path& work, bool still) {
    return work / (still ? "four-squads-still.zorv.json" : "four-squads.zorv.json");
}

// What the command line asks for.
struct Options {
    int runs = 3;
    std::string program;
    std::string display;
    double title_seconds = 6, match_seconds = 10;
    bool match = true;
    std::string write_replay;  // only writes the four-squad replay there
    std::string steady;        // the steady frames of these scenes instead of the launch
    std::vector<std::string> programs;
    int raster_threads = 0;
    double steady_seconds = 10;
    std::string server_program;  // the lobby scene's; beside the first program when not given
};

// The options, or nothing after printing the usage.
std::optional<Options> parse_options(int argc, char** argv) {
    Options o;
    o.program = (fs::path(argv[0]).parent_path().parent_path().parent_path() / "zorv").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                fmt::print(stderr, "{} needs a value\n", a);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--runs") o.runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--program") o.programs.push_back(value());
        else if (a == "--steady") o.steady = value();
        else if (a == "--raster-threads") o.raster_threads = std::max(1, std::atoi(value().c_str()));
        else if (a == "--seconds") o.steady_seconds = std::max(2.0, std::atof(value().c_str()));
        else if (a == "--display") o.display = value();
        else if (a == "--server") o.server_program = value();
        else if (a == "--title-seconds") o.title_seconds = std::max(2.0, std::atof(value().c_str()));
        else if (a == "--match-seconds") o.match_seconds = std::max(1.0, std::atof(value().c_str()));
        else if (a == "--no-match") o.match = false;
        else if (a == "--write-replay") o.write_replay = value();
        else {
            fmt::print(stderr,
                       "usage: zorv_launch_bench [--runs N] [--program PATH] [--display :N] [--title-seconds S] "
                       "[--match-seconds S] [--no-match]\n"
                       "       zorv_launch_bench --steady SCENES [--program PATH]... [--raster-threads N] "
                       "[--seconds S] [--runs N] [--display :N] [--server PATH]\n"
                       "       zorv_launch_bench --write-replay PATH\n");
            return std::nullopt;
        }
    }
    return o;
}

// The steady frames of each scene, every program in turn, and their medians.
void steady_frames(const Options& o, const std::vector<Scene>& scenes, const std::string& display, const fs::path& work) {
    fmt::print("steady frames on display {}, {} runs of {:.0f} s, LP_NUM_THREADS {}, {} of {} cores\n", display, o.runs,
               o.steady_seconds, o.raster_threads > 0 ? std::to_string(o.raster_threads) : "unset",
               engine::thread::processors(), std::thread::hardware_concurrency());
    for (std::size_t p = 0; p < o.programs.size(); ++p) fmt::print("  program {}: {}\n", p + 1, o.programs[p]);
    // By scene and program, every run's figures; the programs take turns, so a change in
    // the machine's load falls on all of them.
    std::vector<std::vector<std::vector<Steady>>> got(scenes.size(), std::vector<std::vector<Steady>>(o.programs.size()));
    for (int i = 0; i < o.runs; ++i)
        for (std::size_t s = 0; s < scenes.size(); ++s)
            for (std::size_t p = 0; p < o.programs.size(); ++p) {
                const std::string load = load_average();
                const Steady one = steady_run(o.programs[p], display, work / fmt::format("s{}-{}-{}", i, s, p), scenes[s],
                                              replay_path(work, scenes[s].still_board), o.server_program,
                                              o.raster_threads, o.steady_seconds);
                fmt::print("run {} {} program {} (load {}): {} fps shown, {} turns/s, interval p50 {} p99 {}, per turn {} "
                           "renderer, {} main thread; process {} per 1/60 s\n",
                           i + 1, scenes[s].name, p + 1, load, shown(one.fps, "{:.1f}"), shown(one.turns, "{:.1f}"),
                           shown(one.p50, "{:.1f} ms"),
                           shown(one.p99, "{:.1f} ms"), shown(one.renderer_ms, "{:.1f} ms"),
                           shown(one.main_ms, "{:.1f} ms"), shown(one.process_ms, "{:.2f} ms"));
                std::fflush(stdout);
                got[s][p].push_back(one);
            }
    fmt::print("medians over {} runs:\n", o.runs);
    fmt::print("  {:<28} {:>7} {:>7} {:>8} {:>8} {:>10} {:>10} {:>12}\n", "scene / program", "fps", "turns", "p50 ms",
               "p99 ms", "render ms", "main ms", "proc ms/60th");
    const auto median = [](const std::vector<Steady>& all, auto pick) -> std::optional<double> {
        std::vector<double> v;
        for (const Steady& one : all)
            if (const std::optional<double> x = pick(one)) v.push_back(*x);
        if (v.empty()) return std::nullopt;
        return percentile(v, 0.5);
    };
    for (std::size_t s = 0; s < scenes.size(); ++s)
        for (std::size_t p = 0; p < o.programs.size(); ++p) {
            const auto& all = got[s][p];
            fmt::print("  {:<28} {:>7} {:>7} {:>8} {:>8} {:>10} {:>10} {:>12}\n",
                       fmt::format("{} / {}", scenes[s].name, p + 1),
                       shown(median(all, [](const Steady& x) { return x.fps; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.turns; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.p50; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.p99; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.renderer_ms; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.main_ms; }), "{:.1f}"),
                       shown(median(all, [](const Steady& x) { return x.process_ms; }), "{:.2f}"));
        }
}

// The launch runs: the title page, then the match screen unless left out, and their spread.
void launch_runs(const Options& o, const std::string& display, const fs::path& work) {
    // A taskset around the bench holds the program to fewer processors than the machine has.
    fmt::print("{} on display {}, {} runs, {} of {} cores\n", o.program, display, o.runs, engine::thread::processors(),
               std::thread::hardware_concurrency());
    std::vector<Run> all;
    for (int i = 0; i < o.runs; ++i) {
        Run run;
        run.load = load_average();
        const fs::path folder = work / fmt::format("run{}", i + 1);
        title_run(run, o.program, display, folder / "title", o.title_seconds);
        if (o.match) match_run(run, o.program, display, folder / "match", replay_path(work, false), o.match_seconds);
        fmt::print("run {} (load {}): first frame {}, demonstration board {}, CPU by then {} / {}\n", i + 1, run.load,
                   shown(run.first_frame), shown(run.demo_board), shown(run.cpu_first), shown(run.cpu_demo));
        fmt::print("  title: {:.0f} MiB resident, {:.0f} MiB peak; per frame {} renderer, {} main thread ({} fps)\n",
                   run.title_rss, run.title_peak, shown(run.renderer_ms, "{:.2f} ms"), shown(run.main_ms, "{:.2f} ms"),
                   shown(run.fps, "{:.0f}"));
        if (o.match)
            fmt::print("  match screen, four squads: {} MiB resident, {} MiB peak\n",
                       shown(run.match_rss, "{:.0f}"), shown(run.match_peak, "{:.0f}"));
        std::string steps;
        std::vector<std::pair<double, std::string>> ordered;
        for (const auto& [name, at] : run.steps) ordered.emplace_back(at, name);
        std::sort(ordered.begin(), ordered.end());
        for (const auto& [at, name] : ordered) steps += fmt::format(" {} {:.3f}", name, at);
        fmt::print("  marks (s after launch):{}\n", steps);
        std::fflush(stdout);
        all.push_back(std::move(run));
    }
    fmt::print("min / median / max over {} runs:\n", o.runs);
    summary("first swapped frame", each(all, [](const Run& r) { return r.first_frame; }), "s");
    summary("demonstration board on screen", each(all, [](const Run& r) { return r.demo_board; }), "s");
    summary("CPU by the first frame", each(all, [](const Run& r) { return r.cpu_first; }), "s");
    summary("title resident, steady", each(all, [](const Run& r) { return std::optional(r.title_rss); }), "MiB");
    summary("title resident, peak", each(all, [](const Run& r) { return std::optional(r.title_peak); }), "MiB");
    summary("title renderer CPU per frame", each(all, [](const Run& r) { return r.renderer_ms; }), "ms");
    summary("title main thread CPU per frame", each(all, [](const Run& r) { return r.main_ms; }), "ms");
    if (o.match) {
        summary("match screen resident, steady", each(all, [](const Run& r) { return r.match_rss; }), "MiB");
        summary("match screen resident, peak", each(all, [](const Run& r) { return r.match_peak; }), "MiB");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed = parse_options(argc, argv);
    if (!parsed) return 2;
    Options& o = *parsed;
    if (!o.write_replay.empty()) {
        const auto text = playable_replay();
        if (!text) return 1;
        std::ofstream(o.write_replay, std::ios::binary) << *text;
        return 0;
    }
    if (o.programs.empty()) o.programs.push_back(o.program);
    o.program = o.programs.front();
    if (o.server_program.empty()) o.server_program = (fs::path(o.program).parent_path() / "zorv-server").string();
    for (const std::string& p : o.programs)
        if (access(p.c_str(), X_OK) != 0) {
            fmt::print(stderr, "no program at {} (give --program)\n", p);
            return 2;
        }
    const std::vector<Scene> scenes = o.steady.empty() ? std::vector<Scene>{} : scenes_named(o.steady);
    char pattern[] = "/tmp/zorv-launch-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path work = pattern;
    for (const bool still : {false, true}) {
        // The launch runs' match screen plays the board with its stream.
        const bool needed = (!still && o.match) || std::ranges::any_of(scenes, [&](const Scene& scene) {
                                return scene.replay && scene.still_board == still;
                            });
        if (!needed) continue;
        const auto text = playable_replay(!still);
        if (!text) {
            fmt::print(stderr, "no four-squad replay could be played\n");
            return 1;
        }
        std::ofstream(replay_path(work, still), std::ios::binary) << *text;
    }
    std::string display = o.display;
    std::optional<Xvfb> xvfb;
    if (display.empty()) {
        xvfb = start_xvfb();
        if (!xvfb) {
            fmt::print(stderr, "Xvfb does not start\n");
            return 1;
        }
        display = xvfb->display;
    }
    if (!scenes.empty()) steady_frames(o, scenes, display, work);
    else launch_runs(o, display, work);
    if (xvfb) stop(xvfb->pid);
    std::error_code error;
    fs::remove_all(work, error);
    return 0;
}
