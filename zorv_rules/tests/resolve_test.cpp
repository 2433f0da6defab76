/*
 * Runs queued actions on small hand-built boards and checks the match they leave behind. Each test
 * places its units, fills m.actions through queue() and calls resolve_next() or resolve_all().
 * resolve_next() works from m.resolution onward, passes over entries whose actor cannot act and
 * stops after one that does; when no entry is left it goes on into the round end. This only works
 * in Phase::Resolving, the phase a match from board() starts in.
 */
#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// The slot is read from m.actions.size() before the push, so it equals the index the entry is
// about to get: a robot queued after one creature gets slot 1. Creatures get no slot.
void queue(Match& m, Unit actor, Ability ability) {
    const std::optional<std::size_t> slot = actor.is_robot() ? std::optional<std::size_t>{m.actions.size()} : std::nullopt;
    m.actions.push_back({actor, ability, slot});
}

// Who struck first in each event, for the events that carry one.
std::optional<Unit> actor_of(const Resolution& r) {
    // Attack and beam events sit in a Boxed, so the star reaches the box and the arrow its event;
    // a repair is stored directly.
    if (const auto* a = std::get_if<Boxed<AttackEvent>>(&r)) return (*a)->attacker;
    if (const auto* b = std::get_if<Boxed<BeamEvent>>(&r)) return Unit::robot((*b)->robot);
    if (const auto* p = std::get_if<RepairEvent>(&r)) return Unit::robot(p->robot);
    return std::nullopt;
}

// Seven entries are barred for seven reasons: destroyed, frozen, paralyzed, standing in smoke,
// carrying the payload, standing on the ~ tile, and a creature given something other than a lane.
// A single resolve_next() call has to pass over them all.
TEST(Resolve, EntriesThatCannotActAreSkippedIntoTheRoundEnd) {
    Match m = board({"......", "~.....", "......"});
    const auto gone = add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.robots[gone].hp = 0;
    const auto frozen = add_bot(m, Kind::Cannon, 0, at(1, 0));
    m.robots[frozen].debuff = Debuff::Frozen;
    m.robots[frozen].debuff_rounds = 2;
    const auto stunned = add_bot(m, Kind::Cannon, 0, at(2, 0));
    m.robots[stunned].debuff = Debuff::Paralyzed;
    m.robots[stunned].debuff_rounds = 2;
    const auto smoked = add_bot(m, Kind::Cannon, 0, at(3, 0));
    m.effects.push_back(TileEffect{2, EffectKind::Smoke, at(3, 0), std::nullopt});
    const auto carrier = add_bot(m, Kind::Cannon, 0, at(4, 0));
    m.robots[carrier].payload = true;
    const auto stranded = add_bot(m, Kind::Cannon, 0, at(0, 1));
    const auto golem = add_creature(m, CreatureKind::RockGolem, at(1, 1));
    // Keeps a second squad in the match. With squad 0 alone it would finish as LastStanding and
    // never reach the upgrade phase.
    const auto enemy = add_bot(m, Kind::Cannon, 1, at(5, 2));
    for (const auto r : {gone, frozen, stunned, smoked, stranded}) queue(m, Unit::robot(r), Ability::lane(Direction::South));
    queue(m, Unit::robot(carrier), Ability::repair());
    queue(m, Unit::creature(golem), Ability::repair());  // a creature only ever takes a Lane
    const Match before = m;

    EXPECT_FALSE(m.resolve_next());
    EXPECT_EQ(m.phase, Phase::Upgrade);
    // m.resolution ends one past the last entry, and the skipped entries stay in m.actions; the
    // queue is walked, not consumed.
    EXPECT_EQ(m.resolution, m.actions.size());
    EXPECT_EQ(m.actions, before.actions);
    EXPECT_EQ(m.robots[enemy], before.robots[enemy]);
    EXPECT_EQ(m.robots[frozen].debuff_rounds, 1);  // the round end counted down
}

TEST(Resolve, WhatFrozenAndCarryingRobotsMayStillDo) {
    struct Case {
        const char* what;
        std::optional<Debuff> debuff;
        bool payload;
        Ability ability;
        bool acts;
    };
    const Case cases[] = {
        {"a frozen robot still repairs", Debuff::Frozen, false, Ability::repair(), true},
        {"a frozen robot does not shoot", Debuff::Frozen, false, Ability::lane(Direction::East), false},
        {"a burning robot shoots", Debuff::Burn, false, Ability::lane(Direction::East), true},
        {"a payload carrier does not even repair", std::nullopt, true, Ability::repair(), false},
    };
    for (const auto& c : cases) {
        Match m = board({"....", "...."});
        const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
        m.robots[r].debuff = c.debuff;
        m.robots[r].payload = c.payload;
        // Stands on row 1, outside the lane fired east along row 0, so it keeps the match going
        // without being hit.
        add_bot(m, Kind::Cannon, 1, at(3, 1));
        queue(m, Unit::robot(r), c.ability);
        const auto ev = m.resolve_next();
        EXPECT_EQ(ev.has_value() && actor_of(*ev) == Unit::robot(r), c.acts) << c.what;
        // The phase tells the two outcomes apart: after a real action the match waits in Resolving
        // for the next call, while a skipped entry empties the queue and the round ends at once.
        EXPECT_EQ(m.phase, c.acts ? Phase::Resolving : Phase::Upgrade) << c.what;
    }
}

TEST(Resolve, QueueOrderIsResolutionOrder) {
    Match m = board({".....", ".....", "....."});
    const auto first = add_bot(m, Kind::Cannon, 0, at(0, 0));
    const auto second = add_bot(m, Kind::Cannon, 1, at(4, 2));
    const auto slime = add_creature(m, CreatureKind::Slime, at(2, 1));
    // The queue runs against the index order, with the creature first, then robot 1, then robot 0,
    // so resolving by index or by type of unit would show up as a wrong order.
    queue(m, Unit::creature(slime), Ability::lane(Direction::North));
    queue(m, Unit::robot(second), Ability::lane(Direction::North));
    queue(m, Unit::robot(first), Ability::lane(Direction::South));
    const auto events = m.resolve_all();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(actor_of(events[0]), Unit::creature(slime));
    EXPECT_EQ(actor_of(events[1]), Unit::robot(second));
    EXPECT_EQ(actor_of(events[2]), Unit::robot(first));
    EXPECT_EQ(m.phase, Phase::Upgrade);
    // The first call already ran the round end and left Resolving, so a second call finds nothing
    // to do.
    EXPECT_TRUE(m.resolve_all().empty());
}

TEST(Resolve, OutsideResolvingNothingHappens) {
    Match m = board({"...."});
    add_bot(m, Kind::Cannon, 0, at(0, 0));
    add_bot(m, Kind::Cannon, 1, at(3, 0));
    // This shot has an enemy on its row, so an unchanged match shows that the phase alone held it
    // back.
    queue(m, Unit::robot(0), Ability::lane(Direction::East));
    for (const Phase p : {Phase::Command, Phase::AwaitAct, Phase::Upgrade, Phase::Finished}) {
        m.phase = p;
        const Match before = m;
        EXPECT_TRUE(m.resolve_all().empty()) << debug_name(p);
        EXPECT_FALSE(m.resolve_next()) << debug_name(p);
        EXPECT_EQ(m, before) << debug_name(p);
    }
}

// A laser on (0, 0) fires east along row 0: full damage on the first tile, one less beyond.
TEST(Resolve, KillsScoreInEliminationAndPayBounty) {
    struct Case {
        const char* what;
        Mode mode;
        Team first_team, second_team;
        std::uint8_t laser_hp;
        std::uint32_t score, energy;
    };
    // In the first row the beam takes 2 from the 2 hp robot and 1 from the 1 hp robot behind it,
    // so both fall: score 2, energy 2. With a squadmate in front, only the second kill counts and
    // pays, which gives 1 and 1.
    const Case cases[] = {
        {"two enemies destroyed score 2 and pay 2", Mode::Elimination, 1, 1, 3, 2, 2},
        {"a squadmate destroyed scores nothing", Mode::Elimination, 0, 1, 3, 1, 1},
        {"kills score only in elimination, bounty pays anyway", Mode::Payload, 1, 1, 3, 0, 2},
        {"dying to spines still pays for the kill", Mode::Elimination, 1, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        Match m = board({".....", "....."});
        m.mode = c.mode;
        // Scores and energy are indexed by team, so a third squad needs a third entry in each,
        // besides its place in turns.
        m.turns = {0, 1, 2};
        m.scores = {0, 0, 0};
        m.energy = {0, 0, 0};
        const auto laser = add_bot(m, Kind::Laser, 0, at(0, 0), node_with(Kind::Laser, E::Bounty));
        m.robots[laser].hp = c.laser_hp;
        const auto a = add_bot(m, Kind::Cannon, c.first_team, at(1, 0));
        m.robots[a].hp = 2;
        // Team 2 in a row stands for a Shardback in place of the second robot. Its spines destroy
        // a laser with 1 hp, yet the robot killed on the first tile still scores 1 and pays 1.
        if (c.second_team == 2) {
            add_creature(m, CreatureKind::Shardback, at(2, 0));
        } else {
            const auto b = add_bot(m, Kind::Cannon, c.second_team, at(2, 0));
            m.robots[b].hp = 1;
        }
        // Squads that stay in the match whatever happens on row 0.
        add_bot(m, Kind::Cannon, 0, at(4, 1));
        add_bot(m, Kind::Cannon, 1, at(3, 1));
        add_bot(m, Kind::Cannon, 2, at(2, 1));
        queue(m, Unit::robot(laser), Ability::lane(Direction::East));
        ASSERT_TRUE(m.resolve_next()) << c.what;
        EXPECT_EQ(m.scores[0], c.score) << c.what;
        EXPECT_EQ(m.energy[0], c.energy) << c.what;
        EXPECT_EQ(m.robots[laser].living(), c.laser_hp > 1) << c.what;
    }
}

TEST(Resolve, TowerDamageScoresInTowerDefense) {
    Match m = board({".....", "....."});
    m.mode = Mode::TowerDefense;
    // With this setting the fall of a tower removes its squad from the match, which the checks on
    // squad 2 rely on.
    m.settings.tower_eliminates = true;
    m.turns = {0, 1, 2};
    m.scores = {0, 0, 0};
    m.energy = {0, 0, 0};
    // PHASE BEAM burns on through the first tower into the second.
    const auto laser = add_bot(m, Kind::Laser, 0, at(0, 0), node_with(Kind::Laser, E::PhaseBeam));
    m.terrain.push_back(Terrain{5, TerrainKind::tower(1), at(1, 0)});
    // The beam is down to 1 damage on its second tile, just enough for this tower. Score counts
    // damage dealt, not towers felled: the first tower still stands with 3 and yields 2 points.
    m.terrain.push_back(Terrain{1, TerrainKind::tower(2), at(2, 0)});
    m.terrain.push_back(Terrain{5, TerrainKind::tower(0), at(0, 1)});
    // Squads 0 and 1 both remain after squad 2 is out, so the match stays in Resolving and does
    // not finish.
    add_bot(m, Kind::Cannon, 1, at(4, 1));
    // One robot of squad 2 is off the board until round 3 and the other stands shielded, so both
    // the pending return and the buff have to be cleared.
    const auto waiting = add_bot(m, Kind::Cannon, 2, at(3, 1));
    m.robots[waiting].position.reset();
    m.robots[waiting].hp = 0;
    m.robots[waiting].respawn_round = 3;
    const auto standing = add_bot(m, Kind::Cannon, 2, at(2, 1));
    m.robots[standing].buff = Buff::Shield;
    queue(m, Unit::robot(laser), Ability::lane(Direction::East));
    ASSERT_TRUE(m.resolve_next());
    EXPECT_EQ(m.scores, (std::vector<std::uint32_t>{3, 0, 0}));  // 2 off one tower, the last 1 of the other
    // The squad whose tower fell is out for good, waiting robots included.
    for (const auto r : {waiting, standing}) {
        EXPECT_FALSE(m.robots[r].position);
        EXPECT_EQ(m.robots[r].hp, 0);
        EXPECT_FALSE(m.robots[r].respawn_round);
        EXPECT_FALSE(m.robots[r].buff);
    }
    EXPECT_FALSE(m.in_match(2));
    EXPECT_EQ(m.phase, Phase::Resolving);
}

TEST(Resolve, VictoryRightAfterTheAction) {
    Match m = board({"...."});
    const auto cannon = add_bot(m, Kind::Cannon, 0, at(0, 0));
    const auto last = add_bot(m, Kind::Cannon, 1, at(2, 0));
    m.robots[last].hp = 1;
    queue(m, Unit::robot(cannon), Ability::lane(Direction::East));
    // A second shot that must stay unplayed: the first one destroys the last enemy, the match
    // finishes at once and m.resolution stops at 1.
    queue(m, Unit::robot(cannon), Ability::lane(Direction::East));
    ASSERT_TRUE(m.resolve_next());
    EXPECT_EQ(m.phase, Phase::Finished);
    EXPECT_EQ(m.ending, Ending::LastStanding);
    EXPECT_EQ(m.winner, Team{0});
    EXPECT_EQ(m.resolution, 1u);
    EXPECT_FALSE(m.resolve_next());
}

}  // namespace
}  // namespace zorv_rules::rules
