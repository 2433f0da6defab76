// zorv_sim: plays whole matches from seeds with random legal commands and reports how they
// ended. A development tool for finding rule faults and measuring the rules engine.
//
// Every argument is checked: a count that is no number is refused with a message (--help for
// the list).
//
//   zorv_sim [matches] [first seed] [round limit] [most squads]
//   zorv_sim computer [matches per mode and squad count] [first seed]
//   zorv_sim mutate [mutants] [first seed] [steps per accepted state]
//   zorv_sim mutant <seed>          prints that mutant's state and what the gate says
//   zorv_sim state <file> [seed] [steps]   the gate and the mutants' checks on a saved state

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "computer_play.hpp"
#include "random_play.hpp"
#include "state_mutation.hpp"

namespace {

// Runs the sweep and tallies what each_mutant reports, one result per seed. A refused state is a
// normal outcome: it adds to neither accepted nor faults. The return value becomes the exit code,
// 0 only when no accepted state had a fault.
int mutation_sweep(std::uint64_t mutants, std::uint64_t first, std::uint64_t steps) {
    using namespace zorv_rules;
    std::uint64_t accepted = 0, faults = 0;
    std::map<std::string, std::uint64_t> kinds;
    const auto start = std::chrono::steady_clock::now();
    sim::each_mutant(first, mutants, steps, [&](std::uint64_t seed, const sim::MutantResult& r) {
        accepted += r.accepted;
        // Seeds are absolute, so the progress count subtracts first: with first = 5, seed 10004 is
        // the 10000th mutant. This has to stand before the early return below, or progress would
        // show only on faulty mutants.
        if ((seed - first + 1) % 10000 == 0) {
            fmt::print("{} mutants, {} faults so far\n", seed - first + 1, faults);
            std::fflush(stdout);
        }
        if (r.fault.empty()) return;
        ++faults;
        // Groups faults by the text before " after ", so "no legal step in phase X after 12 steps"
        // and the same after 40 steps share one kind. Without that text find gives npos and substr
        // keeps the whole message.
        ++kinds[r.fault.substr(0, r.fault.find(" after "))];
        // Only the first 50 faults are printed singly; later ones still count in the kinds listed
        // at the end.
        if (faults <= 50) fmt::print("mutant {}: {}\n", seed, r.fault);
    });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& [what, count] : kinds) fmt::print("{:8} {}\n", count, what);
    fmt::print("{} mutants, {} accepted, {} faults, {:.1f} s\n", mutants, accepted, faults, seconds);
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zorv_rules;
    CLI::App app{"Plays whole matches from seeds with random legal commands and reports how they ended."};
    // A count: decimal digits that fit 64 bits (CLI11 alone would wrap "-5" round to a huge
    // count and hold a too large one at the largest).
    const CLI::Validator digits(
        [](std::string& text) {
            std::uint64_t value = 0;
            const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
            // An empty return tells CLI11 the text is accepted. from_chars takes no sign for an
            // unsigned value and reports overflow as an error, while the end check refuses
            // trailing text: "12x" parses as 12 but stops before the x.
            if (!text.empty() && fault == std::errc{} && end == text.data() + text.size()) return std::string();
            return fmt::format("\"{}\" is not a whole number from 0 to {}", text, UINT64_MAX);
        },
        "COUNT");
    // Binds one checked option to a variable. capture_default_str records the value held at this
    // moment for --help, so each variable needs its default before it is passed here.
    const auto count = [&](CLI::App* on, const char* name, auto& to, const char* what) {
        return on->add_option(name, to, what)->check(digits)->capture_default_str();
    };
    std::uint64_t matches = 1000, first = 1;
    sim::PlayOptions options;
    // Kept apart from options.max_squads so the typed value can be raised to the minimum after
    // parsing.
    std::size_t most_squads = options.max_squads;
    count(&app, "matches", matches, "matches to play");
    count(&app, "first-seed", first, "the first match's seed");
    count(&app, "round-limit", options.round_limit, "rounds before a match is called");
    count(&app, "most-squads", most_squads, "squads in a match at most");

    std::uint64_t computer_matches = 100, computer_first = 1;
    CLI::App* computer = app.add_subcommand("computer", "the computer opponent against itself in every mode");
    count(computer, "matches", computer_matches, "matches per mode and squad count");
    count(computer, "first-seed", computer_first, "the first match's seed");

    std::uint64_t mutants = 100000, mutants_first = 1, mutant_steps = 300;
    CLI::App* mutate = app.add_subcommand("mutate", "mutated states through the gate, and play on the accepted");
    count(mutate, "mutants", mutants, "mutants to try");
    count(mutate, "first-seed", mutants_first, "the first mutant's seed");
    count(mutate, "steps", mutant_steps, "steps played on each accepted state");

    std::uint64_t mutant_seed = 0;
    CLI::App* mutant = app.add_subcommand("mutant", "prints that mutant's state and what the gate says");
    count(mutant, "seed", mutant_seed, "the mutant's seed")->required();

    std::string state_file;
    std::uint64_t state_seed = 1, state_steps = 300;
    CLI::App* state = app.add_subcommand("state", "the gate and the mutants' checks on a saved state");
    state->add_option("file", state_file, "a match state as JSON")->required()->check(CLI::ExistingFile);
    count(state, "seed", state_seed, "the seed of the play on it");
    count(state, "steps", state_steps, "steps to play on it");
    // At most one subcommand; with none, control falls through to the random matches at the end of
    // main.
    app.require_subcommand(0, 1);
    // Returns from main on a parse error or --help, so everything below works with checked values.
    CLI11_PARSE(app, argc, argv);

    if (*computer) return sim::computer_sweep(computer_matches, computer_first);
    if (*mutate) return mutation_sweep(mutants, mutants_first, mutant_steps);
    // Remakes the mutant as the sweep does: seed 19 is state 19 % 8 = 3 of source match 19 / 8 =
    // 2. The exit code is 0 whether the gate accepts or refuses, as nothing is played here.
    if (*mutant) {
        const auto mutated = sim::mutant_state(mutant_seed);
        std::string text;
        mutated.serialize(text);
        const auto m = wire::from_state(mutated);
        fmt::print("{}\n{}\n", text, m ? "accepted" : "refused: " + m.error());
        return 0;
    }
    if (*state) {
        std::ifstream in(state_file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto saved = zorv_server_api::read_match_state_json(text);
        if (!saved) {
            fmt::print("unreadable: {}\n", saved.error());
            return 1;
        }
        const auto r = sim::try_state(*saved, state_seed, state_steps);
        // A refusal carries no text in the result, so the gate runs again to fetch its error.
        // Refusal must be tested first, because its fault is empty too and would read as "plays
        // on". For the same reason a refused file exits with 0.
        fmt::print("{}\n", !r.accepted ? "refused: " + wire::from_state(*saved).error() : r.fault.empty() ? "plays on" : r.fault);
        return r.fault.empty() ? 0 : 1;
    }
    // Keeps the range valid when the typed maximum is below min_squads.
    options.max_squads = std::max(options.min_squads, most_squads);

    std::map<std::string, std::uint64_t> endings;
    std::uint64_t steps = 0, events = 0, rounds = 0, faults = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t seed = first; seed < first + matches; ++seed) {
        const sim::PlayResult r = sim::RandomPlay(seed, options).play();
        steps += r.steps;
        events += r.events;
        rounds += r.final_match.round;
        // A broken match has already added its steps, events and rounds to the totals, but gets no
        // entry in endings, so those counts sum to matches minus faults. The printed seed replays
        // it under the same round limit and squad maximum.
        if (!r.broken.empty()) {
            ++faults;
            fmt::print("seed {}: {} (after {} steps, round {})\n", seed, r.broken, r.steps, r.final_match.round);
            continue;
        }
        const auto& m = r.final_match;
        ++endings[fmt::format("{} {}", rules::debug_name(m.mode), m.ending ? rules::debug_name(*m.ending) : "none")];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& [what, count] : endings) fmt::print("{:40} {}\n", what, count);
    // Zero matches would otherwise divide by zero in the averages.
    const double n = matches == 0 ? 1.0 : static_cast<double>(matches);
    fmt::print("{} matches, {} faults, {:.1f} rounds, {:.0f} steps and {:.0f} events per match, {:.3f} ms per match\n",
               matches, faults, static_cast<double>(rounds) / n, static_cast<double>(steps) / n,
               static_cast<double>(events) / n, 1000.0 * seconds / n);
    return faults == 0 ? 0 : 1;
}
