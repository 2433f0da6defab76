// The work done once the round's queue is used up: burns, scoring by position, flags going
// home, the end of the match or the count-down into the upgrade phase.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

namespace {

// The far edges are excluded: a corner at (2, 3) with size 3 covers x 2 to 4 and y 3 to 5.
bool inside(const Area& a, Pos p) {
    return a.corner.x <= p.x && int{p.x} < a.corner.x + a.size && a.corner.y <= p.y && int{p.y} < a.corner.y + a.size;
}

void add_score(Match& m, std::size_t team, std::uint32_t points) {
    if (team < m.scores.size()) m.scores[team] += points;
}

// The one squad, among the seated ones, holding the highest score; a missing score reads as 0.
std::optional<Team> sole_leader(const Match& m) {
    std::optional<Team> leader;
    std::uint32_t best = 0;
    std::size_t at_best = 0;
    for (std::size_t s = 0; s < m.turns.size(); ++s) {
        const std::uint32_t score = s < m.scores.size() ? m.scores[s] : 0;
        // The first squad sets the mark even at 0. Scores 3, 5, 5 leave at_best at 2, so nobody
        // leads.
        if (s == 0 || score > best) {
            best = score;
            leader = static_cast<Team>(s);
            at_best = 1;
        } else if (score == best) {
            ++at_best;
        }
    }
    return at_best == 1 ? leader : std::nullopt;
}

// A count of 0 means no limit by rounds, which is how shields are stored. A debuff set to 3 goes
// to 2, then 1, and is cleared on the third call, along with the squad credited for a burn.
template <class U>
void count_down(U& unit) {
    if (unit.buff_rounds > 0) {
        if (unit.buff_rounds == 1) unit.buff.reset();
        --unit.buff_rounds;
    }
    if (unit.debuff_rounds > 0) {
        if (unit.debuff_rounds == 1) {
            unit.debuff.reset();
            unit.burn_team.reset();
        }
        --unit.debuff_rounds;
    }
}

}  // namespace

// Settles the round once: burns, points, flags, then either an ending or the step into Upgrade.
// The event is nullopt if the match was already decided, or if no burn and no scorer was recorded,
// even though the phase has changed.
std::optional<RoundEndEvent> Match::round_end() {
    check_victory();
    if (phase == Phase::Finished) return std::nullopt;

    RoundEndEvent ev;

    // Burns: everyone burning at the start of this step burns once, robots first.
    std::vector<Unit> burning;
    for (std::size_t i = 0; i < robots.size(); ++i)
        if (robots[i].living() && robots[i].debuff == Debuff::Burn) burning.push_back(Unit::robot(i));
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        const Creature& c = creatures[i];
        if (c.position && c.hp > 0 && c.debuff == Debuff::Burn) burning.push_back(Unit::creature(i));
    }
    for (const Unit unit : burning) {
        const auto at = board::unit_position(*this, unit);
        if (!at) continue;
        const std::optional<Team> fire_of = unit.is_robot() ? robots[unit.index].burn_team : creatures[unit.index].burn_team;
        // A burn goes through wound, so a shield can absorb it.
        const bool shielded = wound(board::piece_of(unit), 1);
        const bool destroyed = !board::unit_living(*this, unit);
        if (mode == Mode::Elimination && unit.is_robot() && destroyed && fire_of && *fire_of != robots[unit.index].team)
            add_score(*this, *fire_of, 1);
        ev.burns.push_back(BurnRecord{unit, *at, shielded, destroyed, 1});
    }

    if (mode == Mode::AreaCapture) {
        std::vector<Scorer> inside_area;
        if (area)
            for (std::size_t i = 0; i < robots.size(); ++i)
                if (robots[i].living() && inside(*area, *robots[i].position)) inside_area.push_back({i, *robots[i].position});
        std::vector<std::uint32_t> counts(scores.size(), 0);
        for (const Scorer& s : inside_area)
            if (robots[s.robot].team < counts.size()) ++counts[robots[s.robot].team];
        if (!counts.empty()) {
            const std::uint32_t most = *std::ranges::max_element(counts);
            // A tie scores nothing. With counts 3, 1, 0 the margin is 2, so the first two robots
            // of the leading squad in robot order each bring a point.
            if (std::ranges::count(counts, most) == 1) {
                const auto leader = static_cast<std::size_t>(std::ranges::find(counts, most) - counts.begin());
                std::uint32_t second = 0;
                for (std::size_t s = 0; s < counts.size(); ++s)
                    if (s != leader) second = std::max(second, counts[s]);
                // Only the lead over the runner-up scores, by the leader's first robots in.
                std::uint32_t margin = most - second;
                for (const Scorer& s : inside_area) {
                    if (margin == 0) break;
                    if (robots[s.robot].team != leader) continue;
                    ev.scorers.push_back(s);
                    add_score(*this, leader, 1);
                    --margin;
                }
            }
        }
    }

    if (mode == Mode::Payload) {
        for (std::size_t i = 0; i < robots.size(); ++i) {
            // The first living carrier found brings one point, and the loop stops there.
            if (!robots[i].living() || !robots[i].payload) continue;
            add_score(*this, robots[i].team, 1);
            ev.scorers.push_back({i, *robots[i].position});
            break;
        }
    }

    // Teams are collected first because return_flag appends to items, which would upset a loop
    // over them. The flags put back have no return round, and the erase has already run by then.
    std::vector<Team> going_home;
    for (const Item& item : items)
        if (item.kind.variant == ItemKind::Flag && item.returns_round && *item.returns_round <= round)
            going_home.push_back(item.kind.team);
    std::erase_if(items, [&](const Item& item) { return item.returns_round && *item.returns_round <= round; });
    for (const Team team : going_home) return_flag(team);

    // Burns and position points may have decided the match, so this test precedes the round limit
    // and the stalemate check.
    check_victory();
    if (phase != Phase::Finished) {
        // A limit of 20 ends the match at the end of round 20.
        if (settings.round_limit && round >= *settings.round_limit) {
            finish(sole_leader(*this), Ending::RoundLimit);
        } else {
            // One squad that can still win is enough to go on.
            bool goes_on = false;
            for (std::size_t s = 0; s < turns.size() && !goes_on; ++s) goes_on = can_reach_score(static_cast<Team>(s));
            if (!goes_on) {
                finish(sole_leader(*this), Ending::Stalemate);
            } else {
                // An effect with 1 round left drops to 0 here and is erased.
                for (TileEffect& e : effects)
                    if (e.rounds_left > 0) --e.rounds_left;
                std::erase_if(effects, [](const TileEffect& e) { return e.rounds_left == 0; });
                for (Bot& b : robots) count_down(b);
                for (Creature& c : creatures) count_down(c);
                for (std::uint32_t& e : energy) ++e;
                // Leaving Resolving is what ends the loop in resolve_all.
                phase = Phase::Upgrade;
            }
        }
    }

    if (ev.burns.empty() && ev.scorers.empty()) return std::nullopt;
    return ev;
}

}  // namespace zorv_rules::rules
