// The tutorial script: the starting position and the 21 steps of both squads.

#include "zorv_rules/tutorial.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <variant>

#include "engine/overload.hpp"

namespace zorv_rules::tutorial {

using rules::Ability;
using rules::Direction;
using rules::Kind;
using rules::Match;
using rules::Phase;

namespace {

using Place = ai::Move::Place;
using Order = ai::Move::Order;
using Pass = ai::Move::Pass;

// The robot number counts over both squads, so order(3, ...) commands the trainer's first robot.
// The ability is a lane attack in direction d, and the last field of Order stays empty.
constexpr Step order(std::size_t robot, std::int8_t x, std::int8_t y, Direction d, std::uint8_t card) {
    return Step{Order{robot, x, y, Ability::lane(d), std::nullopt}, card};
}

// Robots 0 to 2 are the player's, 3 to 5 the trainer's.
constexpr std::array<Step, kSteps> kScript = {{
    {Place{5, 4, 0}, 0},
    {Place{0, 5, 5}, 1},
    {Place{3, 2, 4}, 0},
    {Place{1, 0, 1}, 2},
    {Place{4, 1, 3}, 0},
    {Place{2, 2, 1}, 2},
    order(3, 0, 2, Direction::North, 3),
    order(1, 0, 0, Direction::South, 5),
    order(5, 5, 2, Direction::South, 4),
    order(2, 2, 2, Direction::East, 6),
    order(0, 5, 4, Direction::South, 7),
    order(4, 2, 4, Direction::North, 3),
    {Act{}, 8},
    {Upgrade{1, 0}, 9},
    {NextRound{}, 10},
    {Pass{}, 11},
    order(3, 1, 2, Direction::East, 3),
    {Pass{}, 11},
    order(4, 2, 4, Direction::East, 3),
    order(1, 1, 0, Direction::South, 12),
    {Act{}, 13},
}};

}  // namespace

// Placements, orders and passes run through ai::Move, while the other actions act on the match
// directly. The result tells whether the step was legal, and progress relies on a false to end its
// replay.
bool Step::apply(Match& m) const {
    return std::visit(engine::Overload{
                          [&](const Place& p) { return ai::Move{p}.apply(m); },
                          [&](const Order& o) { return ai::Move{o}.apply(m); },
                          [&](const Pass& p) { return ai::Move{p}.apply(m); },
                          [&](const Upgrade& u) { return m.upgrade(u.robot, u.node); },
                          [&](const Act&) {
                              // The phase is tested before anything is written, so a refused Act
                              // leaves the match as it was.
                              if (m.phase != Phase::AwaitAct) return false;
                              m.phase = Phase::Resolving;
                              // Resolution is a position in the queued actions, so it goes back to
                              // 0 before resolve_all works through them.
                              m.resolution = 0;
                              m.resolve_all();
                              return true;
                          },
                          [&](const NextRound&) {
                              if (m.phase != Phase::Upgrade) return false;
                              // The purchases are dropped before start_round, so those of the
                              // finished upgrade phase do not carry over into the new round.
                              m.purchases.clear();
                              m.start_round();
                              return true;
                          },
                      },
                      action);
}

const std::array<Step, kSteps>& script() { return kScript; }

// Builds the same match on each call, which the replay in progress depends on.
Match start() {
    constexpr std::array<Kind, 3> kSquad = {Kind::Punch, Kind::Cannon, Kind::Air};
    constexpr std::array<std::array<Kind, 3>, 2> kSquads = {kSquad, kSquad};
    Match m = Match::with_squads(Match::with_terrain(rules::Map::EvergreenForest, 6, 6, {}, 2), kSquads);
    rules::Creature slime;
    slime.kind = rules::CreatureKind::Slime;
    slime.hp = 2;
    slime.position = rules::Pos{4, 5};
    m.creatures.push_back(slime);
    // The seed stays 0, so the creature plans of the script never change.
    auto& s = m.settings;
    // The settings take part in the comparison that progress makes, so changing a value here means
    // a tutorial already under way no longer matches the script.
    s.score_to_win = 2;
    s.round_limit = 20;
    s.creatures = 1;
    s.respawn_rounds = 3;
    s.flag_reset_rounds = 3;
    s.area_move_rounds = 3;
    s.tower_health = 8;
    s.respawns = false;
    s.step_resets_flag = true;
    s.flags_reset_with_time = true;
    s.flag_home_to_score = false;
    s.area_moves = true;
    s.tower_eliminates = true;
    s.area_size = 3;
    return m;
}

// Finds the step by replaying the script from the start and comparing whole matches. A match equal
// to the replay after two placements gives 2; one that equals no stage of the script gives
// nothing.
std::optional<std::size_t> progress(const Match& m) {
    Match s = start();
    // The creature count is a setting of board generation that the match state does not
    // carry, so a tutorial read back from the server must not be told apart by it.
    s.settings.creatures = m.settings.creatures;
    // The comparison comes before the step, so an untouched starting match gives 0.
    for (std::size_t k = 0; k < kSteps; ++k) {
        if (s == m) return k;
        if (!kScript[k].apply(s)) return std::nullopt;
    }
    // The loop compares only before a step, so the state after the last one is compared here and
    // gives kSteps.
    if (s == m) return kSteps;
    return std::nullopt;
}

// An empty result means either that the match left the script or that the script is finished. The
// bound also keeps the index inside kScript.
std::optional<Step> next(const Match& m) {
    const auto k = progress(m);
    if (!k || *k >= kSteps) return std::nullopt;
    return kScript[*k];
}

}  // namespace zorv_rules::tutorial
