// zorv_sim: plays whole matches from seeds with random legal commands and reports how they
// ended. A development tool for finding rule faults and measuring the rules engine.
//
//   zorv_sim [matches] [first seed] [round limit] [most squads]
//   zorv_sim computer [matches per mode and squad count] [first seed]
//   zorv_sim mutate [mutants] [first seed] [steps per accepted state]
//   zorv_sim mutant <seed>          prints that mutant's state and what the gate says
//   zorv_sim state <file> [seed] [steps]   the gate and the mutants' checks on a saved state

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <fmt/format.h>

#include "computer_play.hpp"
#include "random_play.hpp"
#include "state_mutation.hpp"

namespace {

int mutation_sweep(std::uint64_t mutants, std::uint64_t first, std::uint64_t steps) {
    using namespace zorv_rules;
    std::uint64_t accepted = 0, faults = 0;
    std::map<std::string, std::uint64_t> kinds;
    const auto start = std::chrono::steady_clock::now();
    sim::each_mutant(first, mutants, steps, [&](std::uint64_t seed, const sim::MutantResult& r) {
        accepted += r.accepted;
        if ((seed - first + 1) % 10000 == 0) {
            fmt::print("{} mutants, {} faults so far\n", seed - first + 1, faults);
            std::fflush(stdout);
        }
        if (r.fault.empty()) return;
        ++faults;
        ++kinds[r.fault.substr(0, r.fault.find(" after "))];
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
    if (argc > 1 && std::string(argv[1]) == "computer")
        return sim::computer_sweep(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100,
                                   argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    if (argc > 2 && std::string(argv[1]) == "mutant") {
        const std::uint64_t seed = std::strtoull(argv[2], nullptr, 10);
        const auto state = sim::mutant_state(seed);
        std::string text;
        state.serialize(text);
        const auto m = wire::from_state(state);
        fmt::print("{}\n{}\n", text, m ? "accepted" : "refused: " + m.error());
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "state") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto state = zorv_server_api::read_match_state_json(text);
        if (!state) {
            fmt::print("unreadable: {}\n", state.error());
            return 1;
        }
        const auto r = sim::try_state(*state, argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1,
                                      argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 300);
        fmt::print("{}\n", !r.accepted ? "refused: " + wire::from_state(*state).error() : r.fault.empty() ? "plays on" : r.fault);
        return r.fault.empty() ? 0 : 1;
    }
    if (argc > 1 && std::string(argv[1]) == "mutate")
        return mutation_sweep(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000,
                              argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1,
                              argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 300);
    const std::uint64_t matches = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000;
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    sim::PlayOptions options;
    if (argc > 3) options.round_limit = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (argc > 4) options.max_squads = std::max<std::size_t>(options.min_squads, std::strtoull(argv[4], nullptr, 10));

    std::map<std::string, std::uint64_t> endings;
    std::uint64_t steps = 0, events = 0, rounds = 0, faults = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t seed = first; seed < first + matches; ++seed) {
        const sim::PlayResult r = sim::RandomPlay(seed, options).play();
        steps += r.steps;
        events += r.events;
        rounds += r.final_match.round;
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
    const double n = matches == 0 ? 1.0 : static_cast<double>(matches);
    fmt::print("{} matches, {} faults, {:.1f} rounds, {:.0f} steps and {:.0f} events per match, {:.3f} ms per match\n",
               matches, faults, static_cast<double>(rounds) / n, static_cast<double>(steps) / n,
               static_cast<double>(events) / n, 1000.0 * seconds / n);
    return faults == 0 ? 0 : 1;
}
