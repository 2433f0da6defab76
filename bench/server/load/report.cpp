/*
 * Collects latencies, failures and counters from a load run and turns them into a printed report,
 * a JSON file and a pass or fail result. Samples go into Stats under its mutex, and the report
 * side works on copies taken under that same lock. Both outputs take each phase through rows_of
 * for the latency table and the play phase through sizing_of for the capacity figures, so their
 * numbers agree apart from rounding. Server CPU is the difference between two sample_process
 * readings, one before and one after the phase, paired by index.
 */
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "load.hpp"
#include "server_records/json.hpp"

namespace zorv_load {

namespace {

// The first examples of a failure kind are kept; later ones only raise its count, so a fault
// repeated thousands of times can't fill memory or the report.
constexpr std::size_t kExamples = 3;
constexpr std::size_t kExampleBytes = 240;
// Sets the wording of the last latency line only. passed() doesn't look at it, so a slow run can
// still pass.
constexpr double kCommandTargetMs = 50.0;

// Every match command verb is one route to the server; this row takes them together.
constexpr std::string_view kCommandPrefix = "POST /v1/api/matches/{}:";
constexpr std::string_view kCommandsRow = "POST /v1/api/matches/{}:* (every command)";
// Every HTTP request of the phase together, link upgrades included; live pings are not requests.
constexpr std::string_view kAllRow = "all HTTP requests";

// Picks a real sample by nearest rank instead of interpolating. The caller must sort first. With
// 100 samples, 0.99 gives 0.99 * 99 + 0.5 = 98.51, so index 98; with 4 samples, 0.50 gives exactly
// 2, the third value. An empty list gives 0.
double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

struct Row {
    std::string route;
    std::size_t count = 0;
    double p50 = 0, p99 = 0, max = 0;
};

// Builds one row for each route in the map's order, then appends the combined rows. The commands
// row overlaps the single command routes and the last row overlaps both, so adding up the counts
// of the result would count requests more than once.
std::vector<Row> rows_of(const Phase& phase, bool with_commands) {
    std::vector<Row> rows;
    std::vector<double> commands, all;
    // latencies() returns a copy that lives for the whole loop, so sorting in place here leaves
    // the order inside Stats alone and needs no lock.
    for (auto& [route, ms] : phase.stats.latencies()) {
        std::sort(ms.begin(), ms.end());
        rows.push_back(
            {route, ms.size(), percentile(ms, 0.50), percentile(ms, 0.99), ms.empty() ? 0.0 : ms.back()});
        // Raw samples are pooled, because percentiles of separate routes can't be merged
        // afterwards: two p99 values say nothing exact about the p99 of both together.
        if (route.starts_with(kCommandPrefix)) commands.insert(commands.end(), ms.begin(), ms.end());
        // kMatchPace samples are durations of whole matches, not of requests; minutes-long values
        // would swamp the percentiles of the combined row.
        if (!route.starts_with("live ") && route != kMatchPace) all.insert(all.end(), ms.begin(), ms.end());
    }
    // Takes ms.back() without a check, so it must only be called with a non-empty list; both calls
    // below test for that.
    const auto together = [&](std::string_view name, std::vector<double>& ms) {
        std::sort(ms.begin(), ms.end());
        rows.push_back({std::string(name), ms.size(), percentile(ms, 0.50), percentile(ms, 0.99), ms.back()});
    };
    if (with_commands && !commands.empty()) together(kCommandsRow, commands);
    if (!all.empty()) together(kAllRow, all);
    return rows;
}

std::optional<Row> commands_row(const std::vector<Row>& rows) {
    for (const auto& row : rows)
        if (row.route == kCommandsRow) return row;
    return std::nullopt;
}

std::optional<Row> row_named(const std::vector<Row>& rows, std::string_view route) {
    for (const auto& row : rows)
        if (row.route == route) return row;
    return std::nullopt;
}

// What an operator sizes a server by, from the play phase.
struct Sizing {
    double seconds = 0;
    Row commands, creation, ping;
    double server_cpu_seconds = 0;
    bool cpu_read = false;
    std::uint64_t finished = 0, rounds = 0;
    double match_minutes = 0;

    // The rates here return 0 when their divisor is 0, so a phase without time, commands or
    // finished matches prints zeros and not inf or nan.
    double commands_per_second() const { return seconds > 0 ? static_cast<double>(commands.count) / seconds : 0; }
    // Charges the whole server CPU of the phase to the commands, including what other requests and
    // live pings cost. 12 s over 6000 commands gives 2 ms.
    double cpu_ms_per_command() const {
        return commands.count > 0 ? server_cpu_seconds * 1000.0 / static_cast<double>(commands.count) : 0;
    }
    // match_minutes adds up the length of each match, not wall time, so matches played side by
    // side don't raise the pace: two 3-minute matches with 30 rounds in total give 5 rounds a
    // minute.
    double rounds_per_minute() const { return match_minutes > 0 ? static_cast<double>(rounds) / match_minutes : 0; }
};

// Reduces the play phase to its capacity figures. A route that was never called becomes an empty
// Row, so its figures read as zero and callers need no special case.
Sizing sizing_of(const Phase& play) {
    Sizing z;
    z.seconds = play.seconds;
    const auto rows = rows_of(play, true);
    z.commands = row_named(rows, kCommandsRow).value_or(Row{});
    // A match against the computer is made by its request, a lobby's by its host's start.
    z.creation = row_named(rows, "POST /v1/api/matches")
                     .value_or(row_named(rows, "POST /v1/api/lobbies/{}:start").value_or(Row{}));
    z.ping = row_named(rows, "live ping (WebSocket round trip)").value_or(Row{});
    // Stays true only if there is at least one server sample and each of them was readable both
    // before and after. The printed report relies on this to leave out a CPU sum that would be
    // partial.
    z.cpu_read = !play.after.empty();
    for (std::size_t i = 0; i < play.after.size(); ++i) {
        if (!play.after[i].read || !play.before[i].read) z.cpu_read = false;
        // CPU readings are totals since the process began, so only the difference belongs to this
        // phase. before must hold an entry for each one in after, in the same order.
        z.server_cpu_seconds += play.after[i].cpu_seconds - play.before[i].cpu_seconds;
    }
    const auto counters = play.stats.counters();
    if (const auto it = counters.find(std::string(kRoundsFinished)); it != counters.end()) z.rounds = it->second;
    const auto latencies = play.stats.latencies();
    // Each kMatchPace sample stands for one finished match, so the number of samples is the match
    // count and their sum the time played: 180000 ms adds 3 minutes.
    if (const auto it = latencies.find(std::string(kMatchPace)); it != latencies.end()) {
        z.finished = it->second.size();
        for (const double ms : it->second) z.match_minutes += ms / 60'000.0;
    }
    return z;
}

std::uint64_t total_failures(const Run& run) {
    return run.sign_up.stats.failure_count() + run.play.stats.failure_count() +
           run.check.stats.failure_count();
}

double mib(std::uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

// The phase's rows as printed.
std::vector<Row> print_phase(const Phase& phase, std::size_t players) {
    fmt::print("\n{}: {} players, {:.1f} s{}\n", phase.name, players, phase.seconds,
               phase.finished ? "" : " (STOPPED at its bound)");
    // The phase name decides whether the combined commands row appears; json_phase makes the same
    // test, so a renamed play phase would lose the row in both.
    const auto rows = rows_of(phase, phase.name == "play");
    if (!rows.empty()) {
        fmt::print("  {:<52} {:>8} {:>9} {:>9} {:>9} {:>9}\n", "route", "count", "req/s", "p50 ms", "p99 ms",
                   "max ms");
        for (const auto& r : rows) {
            fmt::print("  {:<52} {:>8} {:>9.1f} {:>9.2f} {:>9.2f} {:>9.2f}\n", r.route, r.count,
                       phase.seconds > 0 ? static_cast<double>(r.count) / phase.seconds : 0.0, r.p50, r.p99,
                       r.max);
        }
    }
    for (std::size_t i = 0; i < phase.after.size(); ++i) {
        const auto& b = phase.before[i];
        const auto& a = phase.after[i];
        if (!a.read || !b.read) {
            fmt::print("  server pid {}: not readable in /proc\n", a.pid);
            continue;
        }
        // CPU seconds divided by wall seconds gives the average number of busy cores: 30 s of CPU
        // in a 20 s phase is 1.5 cores.
        const double cpu = a.cpu_seconds - b.cpu_seconds;
        fmt::print(
            "  server pid {}: CPU {:.1f} s ({:.2f} cores); RSS {:.0f} MiB at the end, {:.0f} MiB at most\n",
            a.pid, cpu, phase.seconds > 0 ? cpu / phase.seconds : 0.0, mib(a.rss_kib), mib(a.peak_rss_kib));
    }
    fmt::print("  zorv-load itself: CPU {:.1f} s ({:.2f} cores)\n", phase.own_cpu_seconds,
               phase.seconds > 0 ? phase.own_cpu_seconds / phase.seconds : 0.0);
    const auto counters = phase.stats.counters();
    if (!counters.empty()) {
        std::string line;
        for (const auto& [what, n] : counters)
            line += fmt::format("{}{} {}", line.empty() ? "" : "; ", what, n);
        fmt::print("  {}\n", line);
    }
    return rows;
}

void print_failures(const Phase& phase) {
    for (const auto& [kind, f] : phase.stats.failures()) {
        fmt::print("  {} x{} ({})\n", kind, f.count, phase.name);
        for (const auto& e : f.examples) fmt::print("      {}\n", e);
    }
}

// Appends one phase as a complete JSON object and leaves the commas between phases to the caller.
// Names and examples go through write_string, which adds the quotes as well, so the text around
// those calls must not have any. In the fmt strings a doubled brace is a literal one; the plain
// strings use single braces.
void json_phase(std::string& out, const Phase& phase) {
    namespace json = zorv_server_api::json;
    out += "{\"name\":";
    json::write_string(out, phase.name);
    out += fmt::format(",\"seconds\":{:.3f},\"finished\":{},\"routes\":[", phase.seconds, phase.finished);
    bool first = true;
    for (const auto& r : rows_of(phase, phase.name == "play")) {
        out += first ? "" : ",";
        first = false;
        out += "{\"route\":";
        json::write_string(out, r.route);
        out += fmt::format(
            ",\"count\":{},\"perSecond\":{:.2f},\"p50Ms\":{:.3f},\"p99Ms\":{:.3f},\"maxMs\":{:.3f}}}",
            r.count, phase.seconds > 0 ? static_cast<double>(r.count) / phase.seconds : 0.0, r.p50, r.p99,
            r.max);
    }
    out += "],\"servers\":[";
    for (std::size_t i = 0; i < phase.after.size(); ++i) {
        const auto& b = phase.before[i];
        const auto& a = phase.after[i];
        out += fmt::format("{}{{\"pid\":{},\"cpuSeconds\":{:.2f},\"rssKib\":{},\"peakRssKib\":{}}}",
                           i ? "," : "", a.pid, a.cpu_seconds - b.cpu_seconds, a.rss_kib, a.peak_rss_kib);
    }
    out += fmt::format("],\"loadCpuSeconds\":{:.2f},\"counters\":{{", phase.own_cpu_seconds);
    first = true;
    for (const auto& [what, n] : phase.stats.counters()) {
        out += first ? "" : ",";
        first = false;
        json::write_string(out, what);
        out += fmt::format(":{}", n);
    }
    out += "},\"failures\":[";
    first = true;
    for (const auto& [kind, f] : phase.stats.failures()) {
        out += first ? "" : ",";
        first = false;
        out += "{\"kind\":";
        json::write_string(out, kind);
        out += fmt::format(",\"count\":{},\"examples\":[", f.count);
        for (std::size_t i = 0; i < f.examples.size(); ++i) {
            if (i) out += ",";
            json::write_string(out, f.examples[i]);
        }
        out += "]}";
    }
    out += "]}";
}

}  // namespace

// Safe to call from several threads. The conversion is done before the lock to keep it short, and
// the key string is built only for the first sample of a route.
void Stats::latency(std::string_view route, Clock::duration took) {
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::lock_guard lock(mutex_);
    auto it = ms_.find(route);
    if (it == ms_.end()) it = ms_.emplace(std::string(route), std::vector<double>{}).first;
    it->second.push_back(ms);
}

void Stats::failure(std::string kind, std::string example) {
    // Cuts before taking the lock. The mark is added after the cut, so a stored example can be
    // slightly longer than kExampleBytes.
    if (example.size() > kExampleBytes) {
        example.resize(kExampleBytes);
        example += "…";
    }
    std::lock_guard lock(mutex_);
    auto& f = failures_[kind];
    ++f.count;
    if (f.examples.size() < kExamples) f.examples.push_back(std::move(example));
}

// Adds n to the counter, creating it at 0 on first use; a call with n = 0 therefore still makes
// the counter show up in the report.
void Stats::count(std::string_view what, std::uint64_t n) {
    std::lock_guard lock(mutex_);
    auto it = counters_.find(what);
    if (it == counters_.end()) it = counters_.emplace(std::string(what), 0).first;
    it->second += n;
}

// This getter and the two after it copy under the lock, so callers can iterate, sort or format at
// leisure while other threads go on recording. Each copy is a separate moment: two getters called
// in a row may not match while load is still running.
std::map<std::string, std::vector<double>> Stats::latencies() const {
    std::lock_guard lock(mutex_);
    return {ms_.begin(), ms_.end()};
}
std::map<std::string, Stats::Failure> Stats::failures() const {
    std::lock_guard lock(mutex_);
    return {failures_.begin(), failures_.end()};
}
std::map<std::string, std::uint64_t> Stats::counters() const {
    std::lock_guard lock(mutex_);
    return {counters_.begin(), counters_.end()};
}
std::uint64_t Stats::failure_count() const {
    std::lock_guard lock(mutex_);
    std::uint64_t n = 0;
    // Adds the counts, not the kept examples, which stop at kExamples.
    for (const auto& [kind, f] : failures_) n += f.count;
    return n;
}

// Reads CPU time and memory of a process from /proc. If the stat line is missing or has no closing
// bracket it returns early without setting read, which the reports take as not readable.
ProcessSample sample_process(int pid) {
    ProcessSample s;
    s.pid = pid;
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string text;
    if (!std::getline(stat, text)) return s;
    // The command name may hold spaces and brackets; the fields after it are plain.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return s;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Counting starts at 3 because the pid and the name, fields 1 and 2, were cut off with the
    // bracket and the space after it. Fields 14 and 15 are user and system time in clock ticks.
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stoull(field);
        if (n == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    // With 100 ticks a second, 250 user and 50 system ticks give 3.0 s. The fallback avoids
    // dividing by zero or by the -1 that sysconf returns on failure.
    s.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(ticks > 0 ? ticks : 100);
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string line;
    while (std::getline(status, line)) {
        const auto kib = [&](std::string_view key) -> std::optional<std::uint64_t> {
            if (!line.starts_with(key)) return std::nullopt;
            // stoull skips the blanks after the key and stops at the unit, so "VmRSS:   2048 kB"
            // yields 2048.
            return std::stoull(line.substr(key.size()));
        };
        if (const auto v = kib("VmRSS:")) s.rss_kib = *v;
        if (const auto v = kib("VmHWM:")) s.peak_rss_kib = *v;
    }
    s.read = true;
    return s;
}

// A run passes only if nothing failed, all three phases ended by themselves and every checked
// match was gap-free. At least one match must have been checked, since otherwise 0 == 0 would let
// a run that verified nothing pass.
bool passed(const Run& run) {
    return total_failures(run) == 0 && run.sign_up.finished && run.play.finished && run.check.finished &&
           run.verdict.matches_checked > 0 && run.verdict.gap_free == run.verdict.matches_checked;
}

void print_report(const Run& run) {
    const auto& o = run.options;
    std::string servers;
    for (const auto& s : run.servers) servers += fmt::format("{}{}", servers.empty() ? "" : ", ", s.port());
    fmt::print(
        "zorv-load: {} players, mix {}, {} match{} each{}, think {} ms, {} server process{} (ports {})\n",
        o.players, o.mix == Mix::Computer ? "computer" : "lobby", o.matches, o.matches == 1 ? "" : "es",
        o.mix == Mix::Lobby ? " pair" : "", o.think.count(), run.servers.size(),
        run.servers.size() == 1 ? "" : "es", servers);
    // The first entry is the load at the start and the last one that at the end. With a single
    // entry the end shows "-", so the same reading isn't printed twice.
    fmt::print("load average (1, 5, 15 min) at the start {}, at the end {}; {} cores\n",
               run.loads.empty() ? "-" : run.loads.front(), run.loads.size() < 2 ? "-" : run.loads.back(),
               ::sysconf(_SC_NPROCESSORS_ONLN));
    print_phase(run.sign_up, o.players);
    const auto play_rows = print_phase(run.play, o.players);
    print_phase(run.check, o.players);
    const auto& v = run.verdict;
    fmt::print("\nmatches checked {}, gap-free {}, finished {}\n", v.matches_checked, v.gap_free, v.finished);
    const auto failures = total_failures(run);
    if (failures == 0) {
        fmt::print("failures: none\n");
    } else {
        fmt::print("failures: {}\n", failures);
        print_failures(run.sign_up);
        print_failures(run.play);
        print_failures(run.check);
    }
    const Sizing z = sizing_of(run.play);
    fmt::print("\nsizing (the play phase):\n");
    fmt::print("  commands {} at {:.1f} a second; p50 {:.2f} / p99 {:.2f} / max {:.2f} ms\n", z.commands.count,
               z.commands_per_second(), z.commands.p50, z.commands.p99, z.commands.max);
    fmt::print("  match creation {}: p50 {:.2f} / p99 {:.2f} / max {:.2f} ms\n", z.creation.count, z.creation.p50,
               z.creation.p99, z.creation.max);
    fmt::print("  live ping p99 {:.2f} ms\n", z.ping.p99);
    if (z.cpu_read)
        fmt::print("  server CPU {:.1f} s ({:.2f} cores), {:.3f} ms a command\n", z.server_cpu_seconds,
                   z.seconds > 0 ? z.server_cpu_seconds / z.seconds : 0.0, z.cpu_ms_per_command());
    else
        fmt::print("  server CPU not readable (no local --server-pid)\n");
    fmt::print("  pace: {:.2f} rounds a minute over {} finished matches\n", z.rounds_per_minute(), z.finished);
    fmt::print("  failures {}; gap-free {} of {} matches\n", failures, v.gap_free, v.matches_checked);
    // Without any command in the play phase there is no such row, and the line is left out instead
    // of reporting 0 ms as within the target.
    if (const auto c = commands_row(play_rows))
        fmt::print("command latency p99 {:.2f} ms: {} the target of {:.0f} ms\n", c->p99,
                   c->p99 <= kCommandTargetMs ? "within" : "PAST", kCommandTargetMs);
    fmt::print("{}\n", passed(run) ? "PASS: no failure, every match gap-free" : "FAIL");
    // Pushes the report out of the stdio buffer now, so it is visible even when stdout is a pipe
    // or file and the process goes on or ends abruptly.
    std::fflush(stdout);
}

// Builds the whole document in memory, with the phases in the order they are printed, and then
// writes it in one go, replacing an existing file. "finished" is a boolean inside a phase but a
// number of matches at the top level.
std::expected<void, std::string> write_json(const Run& run, const std::filesystem::path& file) {
    const auto& o = run.options;
    std::string out = fmt::format(
        "{{\"players\":{},\"mix\":\"{}\",\"matches\":{},\"thinkMs\":{},\"processes\":{},", o.players,
        o.mix == Mix::Computer ? "computer" : "lobby", o.matches, o.think.count(), run.servers.size());
    out += "\"loadAverage\":[";
    for (std::size_t i = 0; i < run.loads.size(); ++i) {
        if (i) out += ",";
        zorv_server_api::json::write_string(out, run.loads[i]);
    }
    out += "],\"phases\":[";
    json_phase(out, run.sign_up);
    out += ",";
    json_phase(out, run.play);
    out += ",";
    json_phase(out, run.check);
    const auto& v = run.verdict;
    const Sizing z = sizing_of(run.play);
    out += fmt::format(
        "],\"sizing\":{{\"commands\":{},\"commandsPerSecond\":{:.2f},\"commandP50Ms\":{:.3f},"
        "\"commandP99Ms\":{:.3f},\"commandMaxMs\":{:.3f},\"creations\":{},\"creationP50Ms\":{:.3f},"
        "\"creationP99Ms\":{:.3f},\"creationMaxMs\":{:.3f},\"pingP99Ms\":{:.3f},\"serverCpuSeconds\":{:.2f},"
        "\"serverCpuMsPerCommand\":{:.4f},\"finishedMatches\":{},\"roundsPerMinute\":{:.3f}}}",
        z.commands.count, z.commands_per_second(), z.commands.p50, z.commands.p99, z.commands.max,
        z.creation.count, z.creation.p50, z.creation.p99, z.creation.max, z.ping.p99, z.server_cpu_seconds,
        z.cpu_ms_per_command(), z.finished, z.rounds_per_minute());
    out += fmt::format(
        ",\"matchesChecked\":{},\"gapFree\":{},\"finished\":{},\"failures\":{},\"passed\":{}}}\n",
        v.matches_checked, v.gap_free, v.finished, total_failures(run), passed(run));
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << out;
    // A failed open also leaves the stream in a failed state and turns the write into a no-op, so
    // this one test covers both cases.
    if (!f) return std::unexpected(fmt::format("{} could not be written", file.string()));
    return {};
}

// Returns the three load averages as one string, or "-" if they can't be read, the same mark
// print_report uses for a missing value.
std::string current_load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return in ? a + " " + b + " " + c : std::string("-");
}

}  // namespace zorv_load
