#pragma once
// Whole matches with the computer opponent in every seat, for the tests, zorv_sim and the
// benchmarks. Every decision goes through Move::apply, as the match screen applies it; a
// decision the rules refuse is a fault of the opponent and stops the match.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "random_play.hpp"
#include "zorv_rules/ai.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::sim {

struct ComputerResult {
    Match final_match;
    std::uint64_t decisions = 0;  // placements, orders, passes and purchases accepted
    std::uint64_t steps = 0;      // decisions, acts and resolution steps
    std::string refused;          // the first decision the rules refused, empty when none was
};

// A random board (as RandomPlay builds it) of the given mode and squad count: the first seed
// from `seed` on whose board has that mode. A side of 0 leaves RandomPlay's sizes.
inline Match computer_board(Mode mode, std::size_t squads, std::uint64_t seed, std::uint32_t round_limit = 8,
                            std::int8_t side = 0) {
    PlayOptions options;
    options.min_squads = options.max_squads = squads;
    options.round_limit = round_limit;
    if (side > 0) options.min_side = options.max_side = side;
    for (;; ++seed) {
        Match m = RandomPlay(seed, options).build();
        if (m.mode == mode) return m;
    }
}

// One decision or one resolution step; false once the match is over or a decision was refused.
inline bool computer_step(Match& m, ComputerResult& result) {
    const auto apply = [&](const ai::Move& move, const char* what) {
        if (move.apply(m)) {
            ++result.decisions;
            return true;
        }
        result.refused = fmt::format("{} refused in round {} (phase {})", what, m.round, debug_name(m.phase));
        return false;
    };
    switch (m.phase) {
        case Phase::Deploy:
        case Phase::Command:
            if (const auto p = ai::fallback::placement(m)) return apply(p->move(), "placement");
            if (m.phase == Phase::Deploy) {
                result.refused = "no placement during deployment";
                return false;
            }
            if (const auto d = ai::fallback::order(m)) return apply(d->move(), "order");
            return apply(ai::Move{ai::Move::Pass{}}, "pass");
        case Phase::AwaitAct:
            m.phase = Phase::Resolving;
            m.resolution = 0;
            return true;
        case Phase::Resolving: m.resolve_next(); return true;
        case Phase::Upgrade:
            // Each computer squad, in squad order, buys what it is offered, one node at a time.
            for (const Team squad : m.turns)
                while (const auto u = ai::fallback::upgrade(m, squad)) {
                    if (!m.upgrade(u->first, u->second)) {
                        result.refused = fmt::format("upgrade of robot {} node {} refused", u->first, u->second);
                        return false;
                    }
                    ++result.decisions;
                }
            m.next_round();
            return true;
        case Phase::Finished: return false;
    }
    return false;
}

inline ComputerResult play_computers(Match m, std::uint64_t max_steps = 20000) {
    ComputerResult result{std::move(m), 0, 0, {}};
    while (result.steps < max_steps && computer_step(result.final_match, result)) ++result.steps;
    if (result.refused.empty() && result.final_match.phase != Phase::Finished)
        result.refused = fmt::format("stuck in phase {}", debug_name(result.final_match.phase));
    return result;
}

// zorv_sim computer [matches per case] [first seed]: that many computer-against-computer
// matches for every mode and squad count from 2 to 6; exits 1 when any decision was refused
// or any match did not finish.
inline int computer_sweep(std::uint64_t matches, std::uint64_t first_seed) {
    constexpr Mode kModes[] = {Mode::Elimination, Mode::CaptureTheFlag, Mode::AreaCapture, Mode::TowerDefense,
                               Mode::Payload};
    std::uint64_t faults = 0;
    for (const Mode mode : kModes) {
        for (std::size_t squads = 2; squads <= 6; ++squads) {
            std::uint64_t decisions = 0, rounds = 0, winners = 0;
            const auto start = std::chrono::steady_clock::now();
            for (std::uint64_t k = 0; k < matches; ++k) {
                const std::uint64_t seed = first_seed + 1000 * k;
                const ComputerResult r = play_computers(computer_board(mode, squads, seed));
                if (!r.refused.empty()) {
                    ++faults;
                    fmt::print("{} with {} squads, board seed {}: {}\n", debug_name(mode), squads, seed, r.refused);
                }
                decisions += r.decisions;
                rounds += r.final_match.round;
                winners += r.final_match.winner.has_value();
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double n = matches == 0 ? 1.0 : static_cast<double>(matches);
            fmt::print("{:16} {} squads: {:.1f} rounds, {:.0f} decisions, {} winners, {:.2f} ms per match\n",
                       debug_name(mode), squads, static_cast<double>(rounds) / n, static_cast<double>(decisions) / n,
                       winners, 1000.0 * seconds / n);
        }
    }
    fmt::print("{} faults\n", faults);
    return faults == 0 ? 0 : 1;
}

}  // namespace zorv_rules::sim
