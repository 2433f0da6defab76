#pragma once
// Mutated match states, as a hostile or broken server might send them: states taken from
// random play, changed in one to four places, then passed through `wire::from_state`. Every
// state the gate accepts must survive resolution, the reach and aim queries, the computer's
// placement, a `to_state` round trip and a few hundred random legal steps, with a legal next
// step always at hand until the match finishes. For the mutation test and `zorv_sim mutate`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <engine/check.hpp>

#include <fmt/format.h>

#include "random_play.hpp"
#include "server_records/match_state.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::sim {

namespace api = zorv_server_api;

struct MutantResult {
    bool accepted = false;
    std::string fault;  // what went wrong with an accepted state, empty when nothing did
};

constexpr std::uint64_t kMutantsPerMatch = 8;

// States of one random match of 2 to 6 squads on a 6 to 12 board, spread over its play: the
// sources of mutants kMutantsPerMatch x match onward.
inline std::vector<api::MatchState> source_states(std::uint64_t match) {
    PlayOptions options;
    options.min_squads = 2;
    options.max_squads = 6;
    options.min_side = 6;
    options.max_side = 12;
    options.check = false;
    RandomPlay play(match, options);
    Match m = play.build();
    std::vector<api::MatchState> out;
    for (std::uint64_t k = 0; k < kMutantsPerMatch; ++k) {
        const std::uint64_t steps = play.below(50);
        for (std::uint64_t s = 0; s < steps && play.step(m); ++s) {
        }
        out.push_back(wire::to_state(m));
    }
    return out;
}

// One to four changes of the kinds a faulty server makes: numbers at the edges, lists cut or
// grown, pieces stacked on one tile, phases and endings out of step with the rest.
inline void mutate(api::MatchState& s, std::uint64_t seed) {
    SplitMix64 rng{seed ^ 0x6d75746174696f6eULL};
    const auto below = [&](std::uint64_t n) { return n == 0 ? std::uint64_t{0} : rng.below(n); };
    const auto small = [&] { return static_cast<std::int32_t>(below(9)) - 2; };
    const auto squad = [&] { return static_cast<std::int32_t>(below(s.turns.size() + 1)); };
    const auto tile = [&] {
        return api::Position{static_cast<std::int32_t>(below(static_cast<std::uint64_t>(std::max(s.width, 1)))),
                             static_cast<std::int32_t>(below(static_cast<std::uint64_t>(std::max(s.height, 1))))};
    };
    // A number as a server could grow it: small, or near the top of int32.
    const auto number = [&] {
        constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
        return below(3) == 0 ? top - static_cast<std::int32_t>(below(3)) : static_cast<std::int32_t>(below(40));
    };
    const auto robot = [&]() -> api::Robot& { return s.robots[below(s.robots.size())]; };
    const auto occupied_tile = [&] {
        for (std::size_t tries = 0; tries < 8 && !s.robots.empty(); ++tries)
            if (const auto& p = robot().position) return *p;
        return tile();
    };
    static constexpr std::array phases{"deploy", "command", "await_act", "resolving", "upgrade", "finished"};
    static constexpr std::array tiles{"water", "lava", "abyss", "ice", "ground"};
    static constexpr std::array endings{"last_standing", "none_standing", "points", "round_limit", "stalemate", "surrender"};
    const int changes = 1 + static_cast<int>(below(4));
    for (int change = 0; change < changes; ++change) {
        switch (below(30)) {
            case 0: if (!s.order.empty()) s.order[below(s.order.size())] = squad(); break;
            case 1: s.order.push_back(squad()); break;
            case 2: if (!s.order.empty()) s.order.pop_back(); break;
            case 3: s.order.clear(); break;
            case 4: s.slot += small(); break;
            case 5: s.phase = phases[below(phases.size())]; break;
            case 6:
                if (!s.deployment.empty()) s.deployment[below(s.deployment.size())].robot = static_cast<std::int32_t>(below(s.robots.size()));
                break;
            case 7: if (!s.robots.empty()) robot().position = tile(); break;
            case 8: if (!s.robots.empty()) robot().position = occupied_tile(); break;
            case 9: if (!s.robots.empty()) robot().position.reset(); break;
            case 10: if (!s.robots.empty()) robot().hp = static_cast<std::int32_t>(below(3) == 0 ? 0 : below(256)); break;
            case 11: if (!s.energy.empty()) s.energy[below(s.energy.size())] = number(); break;
            case 12: if (!s.scores.empty()) s.scores[below(s.scores.size())] = number(); break;
            case 13: s.round = number(); break;
            case 14: s.winner = squad(); break;
            case 15: s.ending = endings[below(endings.size())]; break;
            case 16: s.tiles.push_back({tiles[below(tiles.size())], occupied_tile(), {}}); break;
            case 17: s.terrain.push_back({2, below(2) ? "boulder" : "tower", occupied_tile(), {}, 0,
                                          below(2) ? std::optional<std::int32_t>(squad()) : std::nullopt});
                break;
            case 18: s.tiles.push_back({"flag_base", tile(), squad()}); break;
            case 19:
                if (!s.commands.empty()) s.commands[below(s.commands.size())].robot = static_cast<std::int32_t>(below(s.robots.size()));
                break;
            case 20: if (!s.robots.empty()) robot().respawnRound = below(2) ? std::optional<std::int32_t>(number()) : std::nullopt; break;
            case 21: if (!s.used.empty()) s.used[below(s.used.size())] = !s.used[below(s.used.size())]; break;
            case 22:
                if (!s.actions.empty()) {
                    auto& a = s.actions[below(s.actions.size())];
                    if (a.robot) a.robot = static_cast<std::int32_t>(below(s.robots.size()));
                    if (a.commandSlot) a.commandSlot = static_cast<std::int32_t>(below(s.commands.size() + 1));
                }
                break;
            case 23:
                if (!s.creatures.empty()) {
                    auto& c = s.creatures[below(s.creatures.size())];
                    c.position = below(2) ? std::optional<api::Position>(occupied_tile()) : std::nullopt;
                    c.hp = static_cast<std::int32_t>(below(20));
                }
                break;
            case 24: s.items.push_back({{}, below(2) ? "flag" : "payload", occupied_tile(), {}, {}, {}});
                if (s.items.back().kind == "flag") s.items.back().team = squad();
                break;
            case 25: s.area = api::Area{tile(), static_cast<std::int32_t>(1 + below(6))}; break;
            case 26: s.roundLimit = below(2) ? std::optional<std::int32_t>(5 + below(26)) : std::nullopt;
                s.scoreToWin = below(2) ? std::optional<std::int32_t>(1 + below(40)) : std::nullopt;
                s.respawns = below(2) == 0;
                break;
            case 27: if (!s.robots.empty()) robot().flag = squad(); break;
            case 28: if (!s.robots.empty()) robot().payload = below(2) == 0; break;
            default:
                for (auto& pair : s.orderBalance) pair = below(2) ? number() : -number();
                s.resolution += small();
                break;
        }
    }
}

// Runs an accepted match through everything the client does with one; the first fault, or
// an empty text. `steps` random legal steps follow, drawn from `seed`.
inline std::string survive(const Match& accepted, std::uint64_t seed, std::uint64_t steps) {
    {
        Match copy = accepted;
        (void)copy.resolve_all();
        (void)wire::to_state(copy);
    }
    const Match& m = accepted;
    for (std::size_t r = 0; r < m.robots.size(); ++r) {
        (void)m.can_take_slot(r);
        (void)m.respawn_in(r);
        if (!m.robots[r].living()) continue;
        // Aims from a few of the tiles it reaches: the first, and some way down the list.
        const std::vector<Pos> reach = m.reachable(r);
        for (std::size_t i = 0; i < reach.size(); i += 1 + reach.size() / 3)
            for (const Ability& aim : m.attacks(r, reach[i].x, reach[i].y)) (void)m.can_aim(r, reach[i].x, reach[i].y, aim);
    }
    (void)ai::fallback::placement(m);

    const auto round_trip = [](const Match& match) -> std::string {
        const auto back = wire::from_state(wire::to_state(match));
        if (!back) return fmt::format("its own state is refused: {}", back.error());
        Match same = *back;
        same.settings.creatures = match.settings.creatures;
        if (!(same == match)) return "its own state reads back different";
        return {};
    };
    if (auto fault = round_trip(m); !fault.empty()) return fault;

    PlayOptions options;
    options.check = false;
    RandomPlay play(seed, options);
    Match live = accepted;
    for (std::uint64_t s = 0; s < steps && live.phase != Phase::Finished; ++s) {
        const Phase before = live.phase;
        if (!play.step(live)) return fmt::format("no legal step in phase {} after {} steps", debug_name(before), s);
        if (s % 32 == 31)
            if (auto fault = round_trip(live); !fault.empty()) return fmt::format("after {} steps {}", s + 1, fault);
    }
    return round_trip(live);
}

// Mutant `seed` alone, as the sweep makes it.
inline api::MatchState mutant_state(std::uint64_t seed) {
    api::MatchState s = source_states(seed / kMutantsPerMatch)[seed % kMutantsPerMatch];
    mutate(s, seed);
    return s;
}

// A stop inside the rules, thrown by the fail hook below so that one faulty mutant is
// reported and the sweep goes on.
struct Stopped {
    std::string message;
};

inline MutantResult try_state(const api::MatchState& s, std::uint64_t seed, std::uint64_t steps) {
    auto previous = engine::set_fail_hook([](std::string_view message, const std::source_location& where) {
        throw Stopped{fmt::format("stopped: {} ({}:{})", message, where.file_name(), where.line())};
    });
    MutantResult result;
    try {
        const auto m = wire::from_state(s);
        if (m) result = {true, survive(*m, seed, steps)};
    } catch (const Stopped& stop) {
        result = {true, stop.message};
    }
    engine::set_fail_hook(std::move(previous));
    return result;
}

// Mutants first .. first + count - 1, each source match played once; `report` (seed, result)
// hears of every one.
template <class Report>
void each_mutant(std::uint64_t first, std::uint64_t count, std::uint64_t steps, Report&& report) {
    std::uint64_t match = first / kMutantsPerMatch;
    std::vector<api::MatchState> sources = source_states(match);
    for (std::uint64_t seed = first; seed < first + count; ++seed) {
        if (seed / kMutantsPerMatch != match) sources = source_states(match = seed / kMutantsPerMatch);
        api::MatchState s = sources[seed % kMutantsPerMatch];
        mutate(s, seed);
        report(seed, try_state(s, seed, steps));
    }
}

}  // namespace zorv_rules::sim
