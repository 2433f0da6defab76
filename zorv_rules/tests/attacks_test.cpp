/*
 * Checks each kind of attack by placing units on a small board, calling one attack and comparing
 * both the event it returns and the match it leaves behind. The event tells what was aimed at,
 * struck, pushed or healed, while hp, positions, terrain and effects in the Match show what really
 * changed, so the two must agree. Robot attacks come first, from single shots to chains, followed
 * by creature attacks through creature_attack. Robots start with 3 hp unless a test sets another
 * value, and the expected numbers are worked out from that.
 */
#include <cstddef>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// ---- Shots, calls, volleys, beams and gusts ----

TEST(Volley, BothShotsAimedFirstAndRewardOnce) {
    Match m = board({".....", ".....", "....."});
    // SIPHON heals once even though both shells hurt someone.
    const auto cannon = add_bot(m, Kind::DualCannon, 0, at(2, 1), node_with(Kind::DualCannon, E::Siphon));
    m.robots[cannon].hp = 1;
    const auto behind = add_bot(m, Kind::Cannon, 1, at(0, 1));
    const VolleyEvent ev = m.volley(cannon, Direction::East);
    // With nobody to the east the forward shell runs to the last tile of the row and reports it as
    // its target without a strike.
    EXPECT_EQ(ev.strikes[0].target, at(4, 1));
    EXPECT_FALSE(ev.strikes[0].struck);
    EXPECT_EQ(ev.strikes[1].direction, Direction::West);
    EXPECT_EQ(ev.strikes[1].struck, Piece::robot(behind));
    EXPECT_TRUE(ev.strikes[1].wall_hit);
    // 3 - 1 - 1 = 1: the robot stands on the west edge, so the push has nowhere to go.
    EXPECT_EQ(m.robots[behind].hp, 1);  // the shell and the cliff wall

    const auto front = add_bot(m, Kind::Cannon, 1, at(4, 1));
    // Restored because the second volley takes another 2 from this robot, which had 1 left.
    m.robots[behind].hp = 3;
    const VolleyEvent both = m.volley(cannon, Direction::East);
    EXPECT_TRUE(both.strikes[0].pushed_off);
    EXPECT_FALSE(m.robots[front].living());
    EXPECT_TRUE(both.healed);
    EXPECT_EQ(m.robots[cannon].hp, 3);  // 1, +1 from the first volley, +1 from this one
    EXPECT_EQ(both.direction, Direction::East);
    EXPECT_EQ(both.robot, cannon);
    EXPECT_EQ(both.origin, at(2, 1));
}

// Every unit in the row is hit, since the beam passes through what it strikes. On the tile next to
// the laser it deals 2, so 3 hp become 1, and on later tiles 1, so 3 become 2. The distance
// decides, not the number of units already hit.
TEST(Beam, LaserLosesOneDamageAfterTheFirstTile) {
    struct Case {
        const char* what;
        int first, second;  // x of the two enemies on the row
        int first_hp, second_hp;
        std::size_t hits;
    };
    const Case cases[] = {
        {"unit on the first tile takes full damage", 1, 3, 1, 2, 2},
        {"an empty first tile still costs a point", 2, 3, 2, 2, 2},
    };
    for (const auto& c : cases) {
        Match m = board({"......"});
        const auto laser = add_bot(m, Kind::Laser, 0, at(0, 0));
        const auto a = add_bot(m, Kind::Cannon, 1, at(c.first, 0));
        const auto b = add_bot(m, Kind::Cannon, 1, at(c.second, 0));
        const BeamEvent ev = m.beam(laser, Direction::East);
        // For the laser only tiles with something on them make a hit, so five tiles in range still
        // give two entries.
        EXPECT_EQ(ev.hits.size(), c.hits) << c.what;
        EXPECT_EQ(int{m.robots[a].hp}, c.first_hp) << c.what;
        EXPECT_EQ(int{m.robots[b].hp}, c.second_hp) << c.what;
        // The beam ends on the last tile of the row even though the enemies stand before it.
        EXPECT_EQ(ev.end, at(5, 0)) << c.what;
    }
}

TEST(Beam, FlamethrowerReportsEveryTileAndBurnsOnlyWhereFireLands) {
    Match m = board({".~..", "...."});
    const auto flamer = add_bot(m, Kind::Flamethrower, 0, at(0, 0));
    const auto enemy = add_bot(m, Kind::Cannon, 1, at(3, 0));
    // The boulder lies beside the beam's row, so it adds no hit and stops nothing.
    add_rock(m, TerrainKind::Boulder, at(3, 1));
    const BeamEvent ev = m.beam(flamer, Direction::East);
    // One entry for each of the tiles (1, 0), (2, 0) and (3, 0), empty or not, which differs from
    // the laser.
    ASSERT_EQ(ev.hits.size(), 3u);
    EXPECT_EQ(ev.hits[0].damage, 0);  // an empty tile carries nothing
    EXPECT_FALSE(ev.hits[0].laid->tiles[0]);  // no fire on water
    EXPECT_EQ(ev.hits[1].laid->tiles[0], at(2, 0));
    EXPECT_EQ(ev.hits[2].laid->tiles[0], at(3, 0));
    // Three tiles were crossed but only two fires remain, as the water tile took none.
    EXPECT_EQ(m.effects.size(), 2u);
    EXPECT_EQ(m.robots[enemy].debuff, Debuff::Burn);
    EXPECT_EQ(m.robots[enemy].burn_team, Team{0});

    // A beam aimed off the board has no tiles and ends where it started.
    const BeamEvent none = m.beam(flamer, Direction::North);
    EXPECT_TRUE(none.hits.empty());
    EXPECT_EQ(none.end, at(0, 0));
}

TEST(Gust, DownwindFirstAndHurricaneBlowsTwice) {
    for (const bool hurricane : {false, true}) {
        Match m = board({"......", "......"});
        // A node value of 0 stands for a robot without upgrades.
        const auto tunnel = add_bot(m, Kind::WindTunnel, 0, at(0, 0), hurricane ? node_with(Kind::WindTunnel, E::Hurricane) : 0);
        const auto near = add_bot(m, Kind::Cannon, 1, at(1, 1));
        const auto far = add_creature(m, CreatureKind::RockGolem, at(3, 1));
        const GustEvent ev = m.gust(tunnel, Direction::East, 1);
        ASSERT_EQ(ev.blows.size(), hurricane ? 2u : 1u);
        for (const auto& blow : ev.blows) {
            ASSERT_EQ(blow.size(), 2u);
            EXPECT_EQ(blow[0].struck, Piece::creature(far));
            EXPECT_EQ(blow[1].struck, Piece::robot(near));
        }
        EXPECT_EQ(ev.path.size(), 6u);
        EXPECT_EQ(ev.path.front(), at(0, 1));
        // Each blow moves a unit one tile: the golem goes 3 to 4, then to 5 with the second blow,
        // and the robot 1 to 2, then to 3. A rock golem does not move in its own attack, yet wind
        // still pushes it.
        EXPECT_EQ(m.creatures[far].position, at(hurricane ? 5 : 4, 1));
        EXPECT_EQ(m.robots[near].position, at(hurricane ? 3 : 2, 1));
        EXPECT_EQ(m.robots[near].hp, 3);  // no GALE FORCE: wind alone does no harm
    }
}

TEST(Gust, LineOffTheBoardBlowsNothing) {
    Match m = board({"...", "..."});
    const auto tunnel = add_bot(m, Kind::WindTunnel, 0, at(0, 0));
    const GustEvent ev = m.gust(tunnel, Direction::South, 3);
    EXPECT_TRUE(ev.path.empty());
    ASSERT_EQ(ev.blows.size(), 1u);
    EXPECT_TRUE(ev.blows[0].empty());
    EXPECT_EQ(ev.line, 3);
}

// Facing follows the larger of the two distances from the robot at (2, 2). For (4, 3) that is 2
// across against 1 down, hence east.
TEST(Call, FacingFromTheTileAskedFor) {
    struct Case {
        Pos target, landing;
        Direction facing;
    };
    const Case cases[] = {
        {at(2, 0), at(2, 0), Direction::North},
        {at(4, 3), at(4, 3), Direction::East},
        {at(0, 4), at(0, 4), Direction::West},   // a tie faces along the row
        {at(2, 2), at(2, 2), Direction::East},   // its own tile
        {at(2, -3), at(2, 2), Direction::North},  // off the board: lands at home
        {at(2, 9), at(2, 2), Direction::South},
    };
    for (const auto& c : cases) {
        Match m = board({".....", ".....", ".....", ".....", "....."});
        const auto storm = add_bot(m, Kind::Storm, 0, at(2, 2));
        const AttackEvent ev = m.call(storm, c.target.x, c.target.y);
        EXPECT_EQ(ev.target, c.landing) << c.target.name();
        EXPECT_EQ(ev.direction, c.facing) << c.target.name();
    }
}

// An event has room for one of four plain directions, so a diagonal is reported through its
// number: 0 to 3 become north, east, south and west.
TEST(Shoot, DiagonalsReportTheDirectionOfTheirNumber) {
    const Direction expected[] = {Direction::North, Direction::East, Direction::South, Direction::West};
    for (std::uint8_t d = 0; d < 4; ++d) {
        Match m = board({".....", ".....", ".....", ".....", "....."});
        const auto bow = add_bot(m, Kind::Crossbow, 0, at(2, 2));
        const auto diag = static_cast<rules::Diagonal>(d);
        const AttackEvent ev = m.shoot(bow, diag);
        EXPECT_EQ(ev.direction, expected[d]) << debug_name(diag);
        // The expected tile comes from diagonal_path, so this checks that shoot agrees with that
        // query. The fixed board below pins down a real hit.
        EXPECT_EQ(ev.target, m.diagonal_path(bow, 2, 2, diag).tile) << debug_name(diag);
    }
    Match m = board({"....", "....", "...."});
    const auto bow = add_bot(m, Kind::Crossbow, 0, at(0, 2));
    const auto enemy = add_bot(m, Kind::Cannon, 1, at(2, 0));
    // From (0, 2) the shot crosses (1, 1) and meets the enemy on (2, 0).
    const AttackEvent ev = m.shoot(bow, rules::Diagonal::NorthEast);
    EXPECT_EQ(ev.struck, Piece::robot(enemy));
    EXPECT_EQ(m.robots[enemy].hp, 1);
}

// ---- Sweeps, bursts, yo-yos and chain lightning ----

TEST(Reward, MarksTheFirstEventThatHurtAUnit) {
    Match m = board({".....", ".....", "....."});
    const auto scythe = add_bot(m, Kind::Scythe, 0, at(2, 2), nodes_with(Kind::Scythe, {E::Deflector, E::Siphon}));
    m.robots[scythe].hp = 1;
    add_rock(m, TerrainKind::VolcanicRock, at(2, 1));  // ahead: terrain never counts
    const auto a = add_bot(m, Kind::Cannon, 1, at(3, 1));
    const auto b = add_bot(m, Kind::Cannon, 1, at(1, 1));
    const SweepEvent ev = m.sweep(scythe, Direction::North);
    EXPECT_FALSE(ev.strikes[0]->shielded_self);
    EXPECT_TRUE(ev.strikes[1]->shielded_self);
    EXPECT_FALSE(ev.strikes[2]->shielded_self);
    EXPECT_TRUE(ev.healed);
    // Two units were hurt, but the heal is paid once: 1 + 1 = 2.
    EXPECT_EQ(m.robots[scythe].hp, 2);
    EXPECT_EQ(m.robots[scythe].buff, Buff::Shield);
    EXPECT_EQ(m.robots[a].hp, 2);
    EXPECT_EQ(m.robots[b].hp, 2);
}

// Runs both sweepers over the same scene: an enemy ahead, a rock on the right and a burning empty
// tile on the left.
TEST(Sweep, BarricadeRaisesBouldersScytheCutsTerrain) {
    for (const Kind kind : {Kind::Barricade, Kind::Scythe}) {
        const bool barricade = kind == Kind::Barricade;
        Match m = board({".....", ".....", "....."});
        const auto sweeper = add_bot(m, kind, 0, at(2, 2));
        const auto enemy = add_bot(m, Kind::Cannon, 1, at(2, 1));
        add_rock(m, TerrainKind::VolcanicRock, at(3, 1));
        m.effects.push_back(TileEffect{2, EffectKind::Fire, at(1, 1), 1});
        const SweepEvent ev = m.sweep(sweeper, Direction::North);
        // Stops the test if a strike is absent, since the lines below dereference them.
        ASSERT_TRUE(ev.strikes[0] && ev.strikes[1] && ev.strikes[2]) << debug_name(kind);
        EXPECT_EQ(ev.strikes[0]->struck, Piece::robot(enemy));
        // Only a loss is required here, which lets one check serve both kinds.
        EXPECT_LT(m.robots[enemy].hp, 3) << debug_name(kind);
        // The rock keeps its 2 hp against the barricade and loses 1 to the scythe.
        EXPECT_EQ(int{m.terrain[0].hp}, barricade ? 2 : 1) << debug_name(kind);
        EXPECT_EQ(ev.strikes[2]->boulder.has_value(), barricade) << debug_name(kind);
        // The second piece of terrain is the boulder raised on the empty left tile. The scythe
        // raises none, so the fire there stays.
        EXPECT_EQ(m.terrain.size(), barricade ? 2u : 1u) << debug_name(kind);
        EXPECT_EQ(m.effects.empty(), barricade) << debug_name(kind);  // the boulder smothers the fire
    }
    Match m = board({"...", "..."});
    const auto edge = add_bot(m, Kind::Scythe, 0, at(1, 0));
    // All three tiles of the sweep lie off the board, and each leaves its slot empty.
    const SweepEvent ev = m.sweep(edge, Direction::North);
    EXPECT_FALSE(ev.strikes[0] || ev.strikes[1] || ev.strikes[2]);
}

// The four strikes run north, east, south, west. Boulder and tower fill the first two and are left
// alone by both kinds, the enemy is third, and the loose rock is fourth.
TEST(Burst, WhatEachBurstMoves) {
    struct Case {
        Kind kind;
        bool rock_moves;
        std::optional<Debuff> debuff;
    };
    const Case cases[] = {
        {Kind::Push, true, std::nullopt},
        {Kind::Shockwave, false, Debuff::Paralyzed},  // no damage, no knockback: rocks stay
    };
    for (const auto& c : cases) {
        Match m = board({".....", ".....", ".....", ".....", "....."});
        const auto burster = add_bot(m, c.kind, 0, at(2, 2));
        add_rock(m, TerrainKind::Boulder, at(2, 1));
        m.terrain.push_back(Terrain{5, TerrainKind::tower(1), at(3, 2)});
        const auto enemy = add_bot(m, Kind::Cannon, 1, at(2, 3));
        add_rock(m, TerrainKind::VolcanicRock, at(1, 2));
        const BurstEvent ev = m.burst(burster);
        EXPECT_FALSE(ev.strikes[0]) << debug_name(c.kind);
        EXPECT_FALSE(ev.strikes[1]) << debug_name(c.kind);
        ASSERT_TRUE(ev.strikes[2]) << debug_name(c.kind);
        EXPECT_EQ(ev.strikes[2]->debuff_applied, c.debuff) << debug_name(c.kind);
        EXPECT_EQ(ev.strikes[3].has_value(), c.rock_moves) << debug_name(c.kind);
        // Terrain is indexed in the order it was added, so the loose rock is number 2 after the
        // boulder and the tower. Push shifts it from (1, 2) to (0, 2).
        EXPECT_EQ(m.terrain[2].pos, c.rock_moves ? at(0, 2) : at(1, 2)) << debug_name(c.kind);
        EXPECT_EQ(m.robots[enemy].debuff, c.debuff) << debug_name(c.kind);
    }
}

TEST(Burst, DisarmingPulseAndBurstHeal) {
    Match m = board({".....", ".....", ".....", ".....", "....."});
    const auto wave = add_bot(m, Kind::Shockwave, 0, at(2, 2), nodes_with(Kind::Shockwave, {E::Disarm, E::BurstHeal}));
    m.robots[wave].hp = 1;
    const auto robot = add_bot(m, Kind::Cannon, 1, at(2, 1));
    const auto critter = add_creature(m, CreatureKind::RockGolem, at(3, 2));
    const auto bystander = add_bot(m, Kind::Cannon, 1, at(4, 4));
    // One order for each unit, so that a cancelled order can be told from a surviving one. The
    // bystander at (4, 4) is out of reach and keeps its own.
    m.actions = {{Unit::robot(robot), Ability::lane(Direction::South), 0},
                 {Unit::creature(critter), Ability::lane(Direction::West), std::nullopt},
                 {Unit::robot(bystander), Ability::lane(Direction::North), 1}};
    // Nothing has been resolved yet, so every order in the list is still open to being cancelled.
    m.resolution = 0;
    const BurstEvent ev = m.burst(wave);
    EXPECT_TRUE(ev.strikes[0]->actions_cancelled);
    EXPECT_TRUE(ev.strikes[1]->actions_cancelled);
    ASSERT_EQ(m.actions.size(), 1u);
    EXPECT_EQ(m.actions[0].actor, Unit::robot(bystander));
    EXPECT_TRUE(ev.healed);  // a robot and a creature make two
    EXPECT_EQ(m.robots[wave].hp, 2);

    // One struck unit is not enough.
    Match lone = board({"...", "...", "..."});
    const auto healer = add_bot(lone, Kind::Push, 0, at(1, 1), node_with(Kind::Push, E::BurstHeal));
    lone.robots[healer].hp = 1;
    add_bot(lone, Kind::Cannon, 1, at(1, 0));
    EXPECT_FALSE(lone.burst(healer).healed);
    EXPECT_EQ(lone.robots[healer].hp, 1);
}

// Each throw has up to three strikes: 0 on the tile beside the robot going out, 1 at the apex two
// tiles away, and 2 coming back. The table gives which of them happen.
TEST(Yoyo, OutApexAndBack) {
    enum class Near { Empty, Rock, Enemy };
    struct Case {
        const char* what;
        Near near;
        bool far_enemy;
        bool tug;
        bool out, apex, back, blocked;
        Pos apex_tile;
        int far_x;  // where the far enemy ends
    };
    const Case cases[] = {
        {"terrain beside it stops the string", Near::Rock, true, false, true, false, false, true, at(1, 0), 2},
        {"a unit beside it is struck twice", Near::Enemy, false, false, true, false, true, false, at(2, 0), -1},
        {"a far unit is struck once at the apex", Near::Empty, true, false, false, true, false, false, at(2, 0), 2},
        {"TUG drags the far unit back and strikes again", Near::Empty, true, true, false, true, true, false, at(2, 0), 1},
        {"TUG needs the tile beside the robot open", Near::Enemy, true, true, true, true, true, false, at(2, 0), 2},
    };
    for (const auto& c : cases) {
        Match m = board({"....."});
        const auto yoyo = add_bot(m, Kind::Yoyo, 0, at(0, 0), c.tug ? node_with(Kind::Yoyo, E::Tug) : 0);
        std::optional<std::size_t> near;
        if (c.near == Near::Rock) add_rock(m, TerrainKind::Boulder, at(1, 0), 5);
        if (c.near == Near::Enemy) {
            near = add_bot(m, Kind::Cannon, 1, at(1, 0));
            // More than the usual 3 hp, so that the unit outlives repeated strikes and its hp
            // shows how many there were.
            m.robots[*near].hp = 9;
        }
        std::optional<std::size_t> far;
        if (c.far_enemy) {
            far = add_bot(m, Kind::Cannon, 1, at(2, 0));
            m.robots[*far].hp = 9;
        }
        const YoyoEvent ev = m.yoyo(yoyo, Direction::East);
        EXPECT_EQ(ev.strikes[0].has_value(), c.out) << c.what;
        EXPECT_EQ(ev.strikes[1].has_value(), c.apex) << c.what;
        EXPECT_EQ(ev.strikes[2].has_value(), c.back) << c.what;
        EXPECT_EQ(ev.blocked, c.blocked) << c.what;
        EXPECT_EQ(ev.apex, c.apex_tile) << c.what;
        if (near) {
            // 9 - 2 = 7: one strike on the way out and one on the way back, also when TUG is
            // fitted but the tile is taken.
            EXPECT_EQ(m.robots[*near].hp, 7) << c.what;
        }
        if (far) {
            EXPECT_EQ(m.robots[*far].position, at(c.far_x, 0)) << c.what;
        }
        // Without an apex strike, as behind the boulder, there is no event to look into.
        if (far && c.apex) {
            EXPECT_EQ(ev.strikes[1]->pulled, c.far_x == 1) << c.what;
        }
    }
    Match m = board({"..."});
    const auto edge = add_bot(m, Kind::Yoyo, 0, at(2, 0));
    const YoyoEvent ev = m.yoyo(edge, Direction::East);
    // With no tile ahead the string does not leave the robot, so the apex is its own position.
    EXPECT_EQ(ev.apex, at(2, 0));
    EXPECT_FALSE(ev.strikes[0] || ev.strikes[1] || ev.strikes[2]);
}

// The chain passes from piece to piece by adjacency, through allies and into terrain. The attacker
// does not conduct, which is why the enemy at (0, 0) stays out of it.
TEST(Chain, SpreadsThroughEveryConnectedPiece) {
    for (const bool insulated : {false, true}) {
        Match m = board({".....", ".....", "....."});
        const auto bolt = add_bot(m, Kind::ChainLightning, 0, at(0, 1), insulated ? node_with(Kind::ChainLightning, E::Insulated) : 0);
        const auto first = add_bot(m, Kind::Cannon, 1, at(1, 1));
        const auto ally = add_bot(m, Kind::Cannon, 0, at(2, 1));
        const auto last = add_bot(m, Kind::Cannon, 1, at(3, 1));
        add_rock(m, TerrainKind::VolcanicRock, at(3, 2));
        add_bot(m, Kind::Cannon, 1, at(0, 0));  // beside the attacker only: never reached

        // Plans the hops past the first target without harming anyone, as the hp checked after the
        // real attack show a single loss. Each hop holds where it came from, its depth and where
        // it goes.
        const auto hops = m.chain_hops(bolt, 1, 1);
        ASSERT_EQ(hops.size(), 3u);
        EXPECT_EQ(hops[0], (ChainHop{at(1, 1), 1, at(2, 1)}));
        EXPECT_EQ(hops[1], (ChainHop{at(2, 1), 2, at(3, 1)}));
        EXPECT_EQ(hops[2], (ChainHop{at(3, 1), 3, at(3, 2)}));

        const ChainEvent ev = m.chain(bolt, Direction::East);
        EXPECT_EQ(m.robots[first].hp, 2);
        // INSULATED saves the ally from damage but does not break the chain: the enemy behind it
        // is hit either way.
        EXPECT_EQ(m.robots[ally].hp, insulated ? 3 : 2);
        EXPECT_EQ(m.robots[last].hp, 2);
        EXPECT_EQ(m.terrain[0].hp, 1);
        ASSERT_EQ(ev.hops.size(), 3u);
        EXPECT_EQ(ev.hops[0].spared, insulated);
        EXPECT_EQ(ev.hops[0].event.struck, Piece::robot(ally));  // touched even when spared
        EXPECT_EQ(ev.hops[2].event.direction, Direction::South);
        EXPECT_EQ(ev.hops[2].depth, 3);
        // The first strike plus three hops.
        EXPECT_EQ(ev.strikes().size(), 4u);
    }
    Match m = board({"...", "..."});
    const auto bolt = add_bot(m, Kind::ChainLightning, 0, at(0, 0));
    EXPECT_TRUE(m.chain_hops(bolt, 0, 0).empty());  // its own tile
    EXPECT_TRUE(m.chain_hops(bolt, 2, 1).empty());  // an empty tile
    const ChainEvent miss = m.chain(bolt, Direction::North);
    EXPECT_FALSE(miss.first.struck);
    EXPECT_TRUE(miss.hops.empty());
}

// ---- Creature actions ----

struct CreatureCase {
    const char* what;
    CreatureKind kind;
    Direction facing;
    std::optional<Pos> ends;  // where the creature stands afterwards
    bool dashed;
};

// All cases have nothing to hit, so only the movement differs. A charge that ends in drowning
// still counts as a dash, while a move that would leave the board does not start.
TEST(CreatureActions, ChargesAndHops) {
    // The creature starts on (0, 0), with water east of it.
    const CreatureCase cases[] = {
        {"a slime moves onto open ground", CreatureKind::Slime, Direction::South, at(0, 1), true},
        {"a slime charging into water drowns", CreatureKind::Slime, Direction::East, std::nullopt, true},
        {"a snow hare hops two tiles", CreatureKind::SnowHare, Direction::South, at(0, 2), true},
        {"a snow hare facing off the board stays", CreatureKind::SnowHare, Direction::North, at(0, 0), false},
        {"a rock golem never moves", CreatureKind::RockGolem, Direction::South, at(0, 0), false},
    };
    for (const auto& c : cases) {
        Match m = board({".~...", ".....", "....."});
        const auto critter = add_creature(m, c.kind, at(0, 0));
        const AttackEvent ev = m.creature_attack(critter, c.facing);
        EXPECT_EQ(m.creatures[critter].position, c.ends) << c.what;
        EXPECT_EQ(ev.dashed, c.dashed) << c.what;
        EXPECT_FALSE(ev.struck) << c.what;
        EXPECT_TRUE(ev.attacker_kind.creature) << c.what;
        EXPECT_FALSE(ev.attacker_team) << c.what;
    }
}

// With a gap of 2 the yeti first leaps to x = 1 and then pushes the robot from 2 to 3. With a gap
// of 1 it is already adjacent, stays at 0 and pushes from 1 to 2. The origin remains its starting
// tile in both cases.
TEST(CreatureActions, YetiLeapsAndPushes) {
    for (const int gap : {1, 2}) {
        Match m = board({"....."});
        const auto yeti = add_creature(m, CreatureKind::Yeti, at(0, 0));
        const auto robot = add_bot(m, Kind::Cannon, 0, at(gap, 0));
        const AttackEvent ev = m.creature_attack(yeti, Direction::East);
        EXPECT_EQ(ev.dashed, gap == 2);
        EXPECT_EQ(m.creatures[yeti].position, at(gap - 1, 0));
        EXPECT_EQ(ev.origin, at(0, 0));
        EXPECT_TRUE(ev.pushed);
        EXPECT_EQ(m.robots[robot].position, at(gap + 1, 0));
        EXPECT_EQ(ev.attacker_end(), at(gap - 1, 0));
    }
}

TEST(CreatureActions, CinderCrabPushesSideways) {
    Match m = board({"...", "...", "..."});
    const auto crab = add_creature(m, CreatureKind::CinderCrab, at(1, 2));
    const auto robot = add_bot(m, Kind::Cannon, 0, at(1, 1));
    const AttackEvent ev = m.creature_attack(crab, Direction::North);
    // The event reports the direction of the push, east, and not the direction the crab faced.
    EXPECT_EQ(ev.direction, Direction::East);
    EXPECT_EQ(m.robots[robot].position, at(2, 1));
    EXPECT_EQ(m.robots[robot].hp, 2);
}

// A swap happens only if both sides can take the other's place. The shade gives up nothing and
// deals no damage when it is refused.
TEST(CreatureActions, PhaseShadeSwaps) {
    enum class Target { Robot, RobotOnLava, Boulder, Rock };
    struct Case {
        const char* what;
        Target target;
        bool swapped;
    };
    const Case cases[] = {
        {"trades places with a robot", Target::Robot, true},
        {"not onto lava", Target::RobotOnLava, false},
        {"boulders do not move", Target::Boulder, false},
        {"loose rock moves", Target::Rock, true},
    };
    for (const auto& c : cases) {
        Match m = board({c.target == Target::RobotOnLava ? "..L." : "...."});
        const auto shade = add_creature(m, CreatureKind::PhaseShade, at(0, 0));
        const Pos t = at(2, 0);
        std::optional<std::size_t> robot;
        if (c.target == Target::Robot || c.target == Target::RobotOnLava) {
            // Hover keeps the robot alive on the lava, so what forbids the swap there is the
            // shade, a creature that lava would kill.
            robot = add_bot(m, Kind::Cannon, 0, t, node_with(Kind::Cannon, E::Hover));
        }
        if (c.target == Target::Boulder) add_rock(m, TerrainKind::Boulder, t);
        if (c.target == Target::Rock) add_rock(m, TerrainKind::VolcanicRock, t);
        const AttackEvent ev = m.creature_attack(shade, Direction::East);
        EXPECT_EQ(ev.swapped, c.swapped) << c.what;
        EXPECT_EQ(ev.damage, 0) << c.what;
        EXPECT_EQ(m.creatures[shade].position, c.swapped ? t : at(0, 0)) << c.what;
        if (robot) {
            EXPECT_EQ(m.robots[*robot].position, c.swapped ? at(0, 0) : t) << c.what;
        }
        if (c.target == Target::Rock) {
            EXPECT_EQ(m.terrain[0].pos, at(0, 0)) << c.what;
        }
    }
}

// The wisp's line freezes each water tile up to and including its target's, and cancels the
// target's orders that are still to come. The robot behind the target is untouched.
TEST(CreatureActions, FrostWispFreezesWaterAndStopsItsTarget) {
    Match m = board({".~.~."});
    const auto wisp = add_creature(m, CreatureKind::FrostWisp, at(0, 0));
    const auto robot = add_bot(m, Kind::Cannon, 0, at(3, 0));  // stranded in the water
    const auto other = add_bot(m, Kind::Cannon, 1, at(4, 0));
    m.actions = {{Unit::creature(wisp), Ability::lane(Direction::East), std::nullopt},
                 {Unit::robot(robot), Ability::lane(Direction::West), 0},
                 {Unit::robot(other), Ability::lane(Direction::West), 1},
                 {Unit::robot(robot), Ability::repair(), 0}};
    // The wisp's own order at index 0 counts as done. Of the rest, the target's orders at 1 and 3
    // are removed, which leaves the wisp's and the other robot's.
    m.resolution = 1;
    const AttackEvent ev = m.creature_attack(wisp, Direction::East);
    // The board is one row, so the index into tiles equals x.
    EXPECT_EQ(m.tiles[1].variant, Tile::Ice);
    EXPECT_EQ(m.tiles[2].variant, Tile::Ground);
    EXPECT_EQ(m.tiles[3].variant, Tile::Ice);
    EXPECT_EQ(ev.iced[0], at(1, 0));
    EXPECT_EQ(ev.iced[1], at(3, 0));
    EXPECT_FALSE(ev.iced[2]);
    EXPECT_EQ(ev.struck, Piece::robot(robot));
    EXPECT_TRUE(ev.actions_cancelled);
    ASSERT_EQ(m.actions.size(), 2u);  // what already resolved stays in the list
    EXPECT_EQ(m.actions[1].actor, Unit::robot(other));
    EXPECT_EQ(m.robots[robot].hp, 3);
}

// Damage is the same near and far, 3 - 1 = 2. The pull is a single tile, from 3 to 2, and an
// adjacent robot has no tile left to be drawn across.
TEST(CreatureActions, LurkerPullsFromAfarOnly) {
    for (const int gap : {1, 3}) {
        Match m = board({"....."});
        const auto lurker = add_creature(m, CreatureKind::Lurker, at(0, 0));
        const auto robot = add_bot(m, Kind::Cannon, 0, at(gap, 0));
        const AttackEvent ev = m.creature_attack(lurker, Direction::East);
        EXPECT_EQ(ev.pulled, gap > 1);
        EXPECT_EQ(m.robots[robot].position, at(gap > 1 ? gap - 1 : gap, 0));
        EXPECT_EQ(m.robots[robot].hp, 2);
        EXPECT_EQ(ev.pull_end(), gap > 1 ? std::optional{at(gap - 1, 0)} : std::nullopt);
    }
}

// Smoke goes onto the neighbours in the order north, east, south, west, with empty slots for those
// off the board.
TEST(CreatureActions, PuffcapSmokesTheNeighboursOnTheBoard) {
    Match m = board({"...", "..."});
    const auto puff = add_creature(m, CreatureKind::Puffcap, at(0, 0));
    m.effects.push_back(TileEffect{3, EffectKind::Fire, at(1, 0), 0});
    const AttackEvent ev = m.creature_attack(puff, Direction::North);
    ASSERT_TRUE(ev.laid);
    EXPECT_EQ(ev.laid->kind, EffectKind::Smoke);
    EXPECT_FALSE(ev.laid->tiles[0]);  // north is off the board
    EXPECT_EQ(ev.laid->tiles[1], at(1, 0));
    EXPECT_EQ(ev.laid->tiles[2], at(0, 1));
    EXPECT_FALSE(ev.laid->tiles[3]);
    // Smoke replaced the fire on (1, 0) instead of joining it; otherwise there would be three
    // effects.
    ASSERT_EQ(m.effects.size(), 2u);
    for (const TileEffect& e : m.effects) {
        EXPECT_EQ(e.kind, EffectKind::Smoke);
        EXPECT_EQ(e.rounds_left, 2);
        EXPECT_FALSE(e.team);
    }
}

}  // namespace
}  // namespace zorv_rules::rules
