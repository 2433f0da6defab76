/*
 * Plays single hits on small hand-drawn boards and checks what they do to robots, creatures,
 * terrain and tiles. A board is written with one character per tile, and the helpers that add
 * robots and creatures return the index used to find them later. strike_for() is given its damage
 * and the struck piece, land_unrewarded() takes the effect from the attacking robot, and attack()
 * also finds the target and pays the attacker's reward. These calls change the match in place and
 * return an event, so the tests compare both. Many tests build on the state left by their earlier
 * lines, so the order of the steps matters.
 */
#include <string>

#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// A punch from B2 strikes east at B3 (or along the top row for the cliff wall); what stands
// beyond the struck robot decides the push.
TEST(Strikes, PushMatrix) {
    enum class Beyond { Empty, Robot, Boulder, Wall, Drop, VoidEdge };
    struct Case {
        const char* what;
        Beyond beyond;
        int struck_hp;
        int other_hp;  // the robot or boulder beyond, -1 when none
        bool pushed, pushed_off, wall_hit, collided;
    };
    // A punch robot starts with 3 hp. The blow takes 1, which leaves 2; running into a robot, a
    // boulder or the wall takes another, which leaves 1; and going over an edge leaves 0 whatever
    // was left before. A robot that gets run into also loses 1 and keeps 2.
    const Case cases[] = {
        {"into an empty tile", Beyond::Empty, 2, -1, true, false, false, false},
        {"into another robot", Beyond::Robot, 1, 2, false, false, false, true},
        {"into a boulder", Beyond::Boulder, 1, 1, false, false, false, true},
        {"into the cliff wall", Beyond::Wall, 1, -1, false, false, true, false},
        {"over the drop", Beyond::Drop, 0, -1, true, true, false, false},
        {"over the void stage's north edge", Beyond::VoidEdge, 0, -1, true, true, false, false},
    };
    for (const auto& c : cases) {
        // These two cases strike north at a robot on the top row, so that the board's edge lies
        // behind it. They differ only in the map: the forest has a cliff wall there and the void
        // stage is open.
        const bool up = c.beyond == Beyond::Wall || c.beyond == Beyond::VoidEdge;
        // The drop needs a board three tiles wide, which puts the struck robot on the last column.
        // The other boards have a fourth column for whatever stands beyond.
        Match m = c.beyond == Beyond::Drop ? board({"...", "...", "..."})
                                           : board({"....", "....", "...."}, c.beyond == Beyond::VoidEdge ? Map::VoidStage : Map::EvergreenForest);
        const Pos from = at(1, 1);
        const Pos target = up ? at(1, 0) : at(2, 1);
        const Direction d = up ? Direction::North : Direction::East;
        const auto punch = add_bot(m, Kind::Punch, 0, from);
        const auto struck = add_bot(m, Kind::Punch, 1, target);
        std::optional<std::size_t> other;
        if (c.beyond == Beyond::Robot) other = add_bot(m, Kind::Punch, 1, at(3, 1));
        if (c.beyond == Beyond::Boulder) add_rock(m, TerrainKind::Boulder, at(3, 1));

        // The blow is a flat 1 for every row, so the differences in hp come from the push alone.
        const AttackEvent ev = m.strike_for(Unit::robot(punch), from, target, d, Piece::robot(struck), 1);
        EXPECT_EQ(int{m.robots[struck].hp}, c.struck_hp) << c.what;
        if (other) {
            EXPECT_EQ(int{m.robots[*other].hp}, c.other_hp) << c.what;
        }
        if (c.beyond == Beyond::Boulder) {
            EXPECT_EQ(int{m.terrain.at(0).hp}, c.other_hp) << c.what;
        }
        // The event's damage is the blow alone. What a collision adds is not included here.
        EXPECT_EQ(ev.damage, 1) << c.what;
        EXPECT_EQ(ev.pushed, c.pushed) << c.what;
        EXPECT_EQ(ev.pushed_off, c.pushed_off) << c.what;
        EXPECT_EQ(ev.wall_hit, c.wall_hit) << c.what;
        EXPECT_EQ(ev.collided.has_value(), c.collided) << c.what;
        if (c.beyond == Beyond::Empty) {
            EXPECT_EQ(m.robots[struck].position, at(3, 1)) << c.what;
        }
        if (c.collided || c.wall_hit) {
            // A blocked push leaves the robot on the tile where it was struck.
            EXPECT_EQ(m.robots[struck].position, target) << c.what;
        }
        // Adds up what this one piece suffered during the strike: 1 for the blow and 1 for a
        // collision make 2. A fall is not counted, so a robot pushed off still shows 1 although
        // its hp went to 0.
        const auto hit = ev.hit_on(Piece::robot(struck));
        ASSERT_TRUE(hit.has_value()) << c.what;
        EXPECT_EQ(int{hit->damage}, c.collided || c.wall_hit ? 2 : 1) << c.what;
    }
}

TEST(Strikes, CollisionsCrackIceAndBraceTakesNothing) {
    Match m = board({"....", ".II.", "...."});
    const auto punch = add_bot(m, Kind::Punch, 0, at(0, 1));
    // Brace cancels only the collision damage for its owner: 3 hp less the blow is 2, where an
    // ordinary robot would be down to 1. The push is still blocked and the robot behind is still
    // hit.
    const auto struck = add_bot(m, Kind::Punch, 1, at(1, 1), node_with(Kind::Punch, E::Brace));
    const auto behind = add_bot(m, Kind::Punch, 1, at(2, 1));
    // The shield takes the collision and is used up by it, so the robot behind keeps its 3 hp and
    // loses the buff.
    m.robots[behind].buff = Buff::Shield;
    const AttackEvent ev = m.strike_for(Unit::robot(punch), at(0, 1), at(1, 1), Direction::East, Piece::robot(struck), 1);
    EXPECT_EQ(m.robots[struck].hp, 2) << "the punch, but no collision";
    EXPECT_TRUE(ev.braced);
    EXPECT_EQ(m.robots[behind].hp, 3);
    EXPECT_TRUE(ev.collided_shielded);
    EXPECT_EQ(m.robots[behind].buff, std::nullopt);
    // A collision cracks the ice under both robots, and each tile has its own flag. Cracked ice
    // becomes water.
    EXPECT_TRUE(ev.cracked);
    EXPECT_TRUE(ev.cracked_beyond);
    EXPECT_EQ(m.tile(1, 1).variant, Tile::Water);
    EXPECT_EQ(m.tile(2, 1).variant, Tile::Water);
}

TEST(Strikes, FrozenRobotBehindAndAngryBerserker) {
    Match m = board({"....", "...."});
    const auto punch = add_bot(m, Kind::Punch, 0, at(0, 0));
    const auto struck = add_bot(m, Kind::Berserker, 1, at(1, 0));
    const auto behind = add_bot(m, Kind::Punch, 1, at(2, 0));
    // Ice protects like a shield against a collision: it breaks, the damage is lost, and the event
    // sets the shielded flag as well as the ice one.
    m.robots[behind].debuff = Debuff::Frozen;
    const AttackEvent ev = m.land_unrewarded(punch, at(0, 0), at(1, 0), Direction::East);
    EXPECT_TRUE(ev.collided_ice_broken);
    EXPECT_TRUE(ev.collided_shielded);
    EXPECT_EQ(m.robots[behind].hp, 3);
    EXPECT_EQ(m.robots[behind].debuff, std::nullopt);
    EXPECT_TRUE(ev.enraged) << "the berserker grows angry";
    // A berserker starts with 4 hp; the punch and the collision take 1 each.
    EXPECT_EQ(m.robots[struck].hp, 2);
    // The flag marks the moment of turning angry, not the state, so a second hit on an angry
    // berserker leaves it unset.
    EXPECT_FALSE(m.land_unrewarded(punch, at(0, 0), at(1, 0), Direction::East).enraged) << "already angry";
}

TEST(Strikes, ShieldsIceAndAnger) {
    struct Case {
        const char* what;
        Kind kind;
        bool shield, frozen;
        std::uint8_t damage;
        int hp_after;
        bool shielded, ice_broken, shield_left, angry;
    };
    // The cannon starts with 3 hp and the berserker with 4. Only one protection is spent per hit,
    // the ice first: with both in place the shield is still there afterwards. Ice also counts as
    // shielded in the event, so that flag alone does not tell which of the two took the hit.
    const Case cases[] = {
        {"a shield takes the hit", Kind::Cannon, true, false, 2, 3, true, false, false, false},
        {"ice takes the hit", Kind::Cannon, false, true, 2, 3, true, true, false, false},
        {"ice goes before the shield", Kind::Cannon, true, true, 2, 3, true, true, true, false},
        {"a plain hit", Kind::Cannon, false, false, 2, 1, false, false, false, false},
        {"a berserker grows angry", Kind::Berserker, false, false, 1, 3, false, false, false, true},
        {"a destroyed berserker does not", Kind::Berserker, false, false, 4, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        Match m = board({"...."});
        const auto cannon = add_bot(m, Kind::Cannon, 0, at(0, 0));
        const auto struck = add_bot(m, c.kind, 1, at(2, 0));
        if (c.shield) m.robots[struck].buff = Buff::Shield;
        if (c.frozen) m.robots[struck].debuff = Debuff::Frozen;
        const AttackEvent ev = m.strike_for(Unit::robot(cannon), at(0, 0), at(2, 0), Direction::East, Piece::robot(struck), c.damage);
        const Bot& b = m.robots[struck];
        EXPECT_EQ(int{b.hp}, c.hp_after) << c.what;
        EXPECT_EQ(ev.shielded, c.shielded) << c.what;
        EXPECT_EQ(ev.ice_broken, c.ice_broken) << c.what;
        EXPECT_EQ(b.buff == Buff::Shield, c.shield_left) << c.what;
        EXPECT_EQ(b.buff == Buff::Angry, c.angry) << c.what;
        if (c.angry) {
            EXPECT_EQ(b.buff_rounds, 2) << c.what;
        }
        // Holds for the frozen rows too, because the hit that the ice absorbs also removes it.
        EXPECT_EQ(b.debuff, std::nullopt) << c.what;
    }
}

TEST(Strikes, AllyShieldZeroDamagePushAndBonuses) {
    Match m = board({".....", ".....", "....."});
    const auto guard = add_bot(m, Kind::Shield, 0, at(0, 0), nodes_with(Kind::Shield, {E::Damage, E::Bulwark}));
    const auto ally = add_bot(m, Kind::Cannon, 0, at(2, 0));
    // The caller passes a damage of 2, but a shield robot striking an ally deals none and hands
    // out a shield instead. With Bulwark the striker gets one as well.
    const AttackEvent shield = m.strike_for(Unit::robot(guard), at(0, 0), at(2, 0), Direction::East, Piece::robot(ally), 2);
    EXPECT_TRUE(shield.shielded_ally);
    EXPECT_TRUE(shield.shielded_self);
    EXPECT_EQ(shield.damage, 0);
    EXPECT_EQ(m.robots[ally].hp, 3);
    EXPECT_EQ(m.robots[ally].buff, Buff::Shield);
    EXPECT_EQ(m.robots[guard].buff, Buff::Shield);

    // An air robot deals nothing but still pushes, and the collision still hurts and cracks.
    const auto air = add_bot(m, Kind::Air, 0, at(0, 1));
    const auto target = add_bot(m, Kind::Cannon, 1, at(1, 1));
    // The damage passed is 0, and the push happens all the same, moving the target from column 1
    // to column 2.
    const AttackEvent gust = m.strike_for(Unit::robot(air), at(0, 1), at(1, 1), Direction::East, Piece::robot(target), 0);
    EXPECT_TRUE(gust.pushed);
    EXPECT_EQ(m.robots[target].hp, 3);
    EXPECT_EQ(m.robots[target].position, at(2, 1));
    add_bot(m, Kind::Cannon, 1, at(3, 1));
    // The strike starts from the tile passed in, not from where the robot stands; the air robot
    // itself is still on column 0. The target cannot move because of the cannon just added, robot
    // 4 in order of creation, and the collision costs it 1 of its 3 hp.
    const AttackEvent bump = m.strike_for(Unit::robot(air), at(1, 1), at(2, 1), Direction::East, Piece::robot(target), 0);
    EXPECT_EQ(m.robots[target].hp, 2);
    EXPECT_EQ(bump.collided, Piece::robot(4));

    // Demolisher adds against creatures and rocks, not towers; ambush only before the unit acts.
    const auto dagger = add_bot(m, Kind::Dagger, 0, at(0, 2), node_with(Kind::Dagger, E::Ambush));
    const auto foe = add_bot(m, Kind::Cannon, 1, at(1, 2));
    // Ambush looks at the action list. While this entry is still waiting, the foe has not acted
    // and the hit is 1 + 1 = 2. Raising the resolution index to 1 puts entry 0 in the past, and
    // the same hit is back to 1.
    m.actions.push_back({Unit::robot(foe), Ability::lane(Direction::North), 0});
    EXPECT_EQ(m.strike_for(Unit::robot(dagger), at(0, 2), at(1, 2), Direction::East, Piece::robot(foe), 1).damage, 2);
    m.resolution = 1;
    EXPECT_EQ(m.strike_for(Unit::robot(dagger), at(0, 2), at(1, 2), Direction::East, Piece::robot(foe), 1).damage, 1);

    const auto wrecker = add_bot(m, Kind::Cannon, 0, at(4, 0), node_with(Kind::Cannon, E::Demolisher));
    add_rock(m, TerrainKind::VolcanicRock, at(4, 2), 3);
    m.terrain.push_back({5, TerrainKind::tower(1), at(3, 2)});
    // The rock has 3 hp and loses 1 + 1 = 2, so 1 is left. The tower struck next gets no bonus and
    // reports a damage of 1.
    EXPECT_EQ(m.strike_for(Unit::robot(wrecker), at(4, 0), at(4, 2), Direction::South,
                           Piece::terrain_piece({TerrainKind::VolcanicRock, 0}, at(4, 2)), 1).damage, 2);
    EXPECT_EQ(m.terrain[0].hp, 1);
    EXPECT_EQ(m.strike_for(Unit::robot(wrecker), at(3, 0), at(3, 2), Direction::South,
                           Piece::terrain_piece(TerrainKind::tower(1), at(3, 2)), 1).damage, 1);
}

TEST(Strikes, EmptyStrikesCrackOnlyWithLandingAttacks) {
    struct Case {
        Kind kind;
        bool cracks;
    };
    const Case cases[] = {
        {Kind::Punch, true},      // a lane with range
        {Kind::Cannon, false},    // a flying shot
        {Kind::Artillery, true},  // a lob
        {Kind::IceBomb, false},
        {Kind::Air, false},  // no damage
    };
    for (const auto& c : cases) {
        Match m = board({".I"});
        const auto r = add_bot(m, c.kind, 0, at(0, 0));
        // No piece is named, since the tile is empty, so the event's damage stays 0 even though
        // the robot's own damage is passed in. That value still counts for the ice: a robot
        // without damage cracks nothing.
        const AttackEvent ev = m.strike_for(Unit::robot(r), at(0, 0), at(1, 0), Direction::East, std::nullopt,
                                            m.robots[r].damage());
        EXPECT_EQ(ev.cracked, c.cracks) << debug_name(c.kind);
        EXPECT_EQ(ev.damage, 0);
    }
}

TEST(Strikes, ShardbackSpines) {
    Match m = board({"..."});
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    // The shield is there for the first set of spines only. The second strike costs the cannon a
    // point, 3 to 2, and the third destroys the creature, so nothing comes back.
    m.robots[r].buff = Buff::Shield;
    add_creature(m, CreatureKind::Shardback, at(2, 0));
    const AttackEvent ev = m.strike_for(Unit::robot(r), at(0, 0), at(2, 0), Direction::East, Piece::creature(0), 1);
    EXPECT_EQ(ev.recoil, 1);
    EXPECT_TRUE(ev.recoil_shielded);
    EXPECT_EQ(m.robots[r].hp, 3);
    // The attacker has an entry of its own in the event even when its shield took the spines, with
    // a damage of 0.
    EXPECT_EQ(ev.hit_on(Piece::robot(r)), (PieceHit{at(0, 0), 0}));
    m.strike_for(Unit::robot(r), at(0, 0), at(2, 0), Direction::East, Piece::creature(0), 1);
    EXPECT_EQ(m.robots[r].hp, 2);
    const AttackEvent last = m.strike_for(Unit::robot(r), at(0, 0), at(2, 0), Direction::East, Piece::creature(0), 1);
    EXPECT_EQ(last.recoil, 0) << "a destroyed shardback has no spines left";
}

TEST(Strikes, RepairMendAndHold) {
    Match m = board({".~."});
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.robots[r].hp = 1;
    m.robots[r].debuff = Debuff::Frozen;
    // The first repair lifts the robot from 1 hp to 2, and the second leaves it there. The
    // difference depends on what the match remembers about this robot, so the two calls must stay
    // in this order.
    const RepairEvent first = m.repair(r);
    EXPECT_EQ(first, (RepairEvent{r, at(0, 0), 0, Debuff::Frozen, true, false, false}));
    EXPECT_EQ(m.robots[r].hp, 2);
    m.robots[r].debuff = Debuff::Burn;
    const RepairEvent second = m.repair(r);
    EXPECT_EQ(second, (RepairEvent{r, at(0, 0), 0, std::nullopt, true, false, true})) << "later repairs heal nothing";
    EXPECT_EQ(m.robots[r].hp, 2);

    const auto medic = add_bot(m, Kind::Shield, 0, at(2, 0), node_with(Kind::Shield, E::FieldRepair));
    m.robots[medic].hp = 4;
    const RepairEvent field = m.repair(medic);
    // The shield is reported although healed is false, so the two flags have to be read
    // separately.
    EXPECT_TRUE(field.shielded) << "field repair shields whenever it heals";
    EXPECT_FALSE(field.healed);
    // The amount asked for may be far too large: 2 hp plus 200 stops at the maximum of 3.
    EXPECT_EQ(m.mend(r, 200, false).robot, r);
    EXPECT_EQ(m.robots[r].hp, 3) << "never above its maximum";

    EXPECT_TRUE(m.hold(Unit::robot(r), Debuff::Paralyzed));
    EXPECT_EQ(m.robots[r].debuff_rounds, 3);
    // Moves the robot onto the water tile. The refused freeze must also leave the earlier
    // paralysis in place, not clear it.
    m.robots[r].position = at(1, 0);
    EXPECT_FALSE(m.hold(Unit::robot(r), Debuff::Frozen)) << "nothing freezes in water";
    EXPECT_EQ(m.robots[r].debuff, Debuff::Paralyzed);
}

TEST(Strikes, SparesAndAims) {
    Match m = board({"....", "....", "...."});
    m.terrain.push_back({5, TerrainKind::tower(0), at(3, 2)});
    const auto chain = add_bot(m, Kind::ChainLightning, 0, at(0, 0), node_with(Kind::ChainLightning, E::Insulated));
    const auto ally = add_bot(m, Kind::Punch, 0, at(1, 0));
    const auto enemy = add_bot(m, Kind::Punch, 1, at(2, 0));
    // Insulated spares other robots of the same squad and the squad's own tower, but neither
    // enemies nor the attacker itself. The last check asks the ally, which lacks the upgrade, and
    // it spares nobody here.
    EXPECT_TRUE(m.spares(chain, Piece::robot(ally)));
    EXPECT_FALSE(m.spares(chain, Piece::robot(chain)));
    EXPECT_FALSE(m.spares(chain, Piece::robot(enemy)));
    EXPECT_TRUE(m.spares(chain, Piece::terrain_piece(TerrainKind::tower(0), at(3, 2))));
    EXPECT_FALSE(m.spares(ally, Piece::robot(chain)));

    // The two numbers are the tile to aim from, which need not be where the robot stands. A lane
    // attack offers one aim per direction, so four from here.
    EXPECT_EQ(m.attacks(ally, 1, 1).size(), 4u);
    const auto lob = add_bot(m, Kind::Artillery, 0, at(0, 2));
    // From the bottom left corner there are two tiles to the north and three to the east, and none
    // to the south or west: 2 + 3 = 5. Aims are listed by direction and then by distance, which is
    // why the first is one tile north and the last three tiles east.
    const auto aims = m.attacks(lob, 0, 2);
    ASSERT_EQ(aims.size(), 5u) << "two north, three east";
    EXPECT_EQ(aims.front(), Ability::lob(Direction::North, 1));
    EXPECT_EQ(aims.back(), Ability::lob(Direction::East, 3));
    EXPECT_EQ(m.attacks(add_bot(m, Kind::WindTunnel, 0, at(0, 1)), 0, 1).size(), 14u);
    EXPECT_EQ(m.attacks(add_bot(m, Kind::Crossbow, 0, at(0, 1)), 0, 1).size(), 4u);
    // A frozen robot has no attack to offer, wherever it aims from.
    m.robots[ally].debuff = Debuff::Frozen;
    EXPECT_TRUE(m.attacks(ally, 1, 1).empty());
}

// Everything a landing event says, in one line, for the per-kind table.
std::string summary(const AttackEvent& ev) {
    // The damage is always written and the other words only when their field is set, in a fixed
    // order. Tables can therefore compare whole strings, and an effect that should not be there
    // fails the test as well. Collisions, cracks, recoil, arcs and piercing are not part of the
    // line; other tests read those fields directly.
    std::string s = "damage=" + std::to_string(ev.damage);
    if (ev.pushed) s += " pushed";
    if (ev.pushed_off) s += " off";
    if (ev.wall_hit) s += " wall";
    if (ev.debuff_applied) s += " debuff=" + std::string(debug_name(*ev.debuff_applied));
    if (ev.laid) s += " laid=" + std::string(debug_name(ev.laid->kind));
    if (ev.mended) s += " mended";
    if (ev.swapped) s += " swapped";
    if (ev.pulled) s += " pulled";
    if (ev.dashed) s += " dashed";
    if (ev.thrown_to) s += " thrown=" + ev.thrown_to->name();
    if (ev.actions_turned) s += " turned";
    if (ev.actions_cancelled) s += " cancelled";
    if (ev.enraged) s += " enraged";
    if (ev.boulder) s += " boulder=" + ev.boulder->name();
    if (ev.package) s += " package=" + ev.package->name();
    if (ev.tile_changed) s += " tile=" + std::string(debug_name(*ev.tile_changed));
    if (ev.shielded) s += " shielded";
    if (ev.shielded_ally) s += " ally";
    if (ev.shielded_self) s += " self";
    return s;
}

// Each kind, without upgrades, standing on C3 of a 5 x 5 board and landing a hit on an enemy
// punch robot right to its north (B3), which has a lane attack east still queued.
TEST(Landing, OneHitPerKind) {
    // The position in this array is the numeric value of the kind, so the rows must follow the
    // order of the enum. A new kind needs its row at the same place: later rows would otherwise
    // describe the wrong kind, and missing ones would be null pointers at the end.
    const char* expected[kKinds] = {
        "damage=1 pushed",                     // Punch
        "damage=1",                            // Cannon
        "damage=0 pushed",                     // Air
        "damage=1",                            // Sword
        "damage=0 pushed",                     // Push
        "damage=1 pushed",                     // Artillery
        "damage=1",                            // Shield
        "damage=2",                            // Nail
        "damage=1 laid=Smoke",                 // Smoke
        "damage=1 laid=Fire",                  // Torch
        "damage=1 turned",                     // Smack
        "damage=1",                            // Dagger
        "damage=1",                            // Grapple: already beside it
        "damage=2",                            // Boulder
        "damage=2",                            // Laser
        "damage=0 debuff=Frozen",              // Freeze
        "damage=1 debuff=Paralyzed",           // Storm
        "damage=1 laid=Fire",                  // Fireball
        "damage=1",                            // Berserker
        "damage=0 debuff=Paralyzed",           // Taser
        "damage=0 mended",                     // CarePackage
        "damage=1 laid=Fire",                  // LavaBomb
        "damage=1 debuff=Frozen",              // IceBomb
        "damage=1 pushed",                     // Ram
        "damage=1 debuff=Frozen",              // FrostCannon
        "damage=1",                            // ShieldMortar
        "damage=1",                            // Siphon
        "damage=1 laid=Fire",                  // Flamethrower
        "damage=0 debuff=Paralyzed",           // Shockwave
        "damage=1",                            // Scythe
        "damage=1",                            // Barricade
        "damage=2",                            // Crossbow
        "damage=2",                            // Sniper
        "damage=1 pushed",                     // DualCannon
        "damage=0 pushed",                     // WindTunnel
        "damage=1 swapped",                    // Swap
        "damage=2 thrown=D3",                  // Toss
        "damage=1",                            // ChainLightning
        "damage=1",                            // Yoyo
    };
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        Match m = board({".....", ".....", ".....", ".....", "....."});
        // Positions count from 0 with the column first, while names give the row as a letter and
        // the column from 1. So at(2, 2) is C3 and at(2, 1) is B3. The toss throws its target over
        // itself to at(2, 3), which prints as D3.
        const auto r = add_bot(m, kind, 0, at(2, 2));
        const auto enemy = add_bot(m, Kind::Punch, 1, at(2, 1));
        // Gives the smack something to turn around; its word appears in the summary only because a
        // directed action is waiting.
        m.actions.push_back({Unit::robot(enemy), Ability::lane(Direction::East), 0});
        const AttackEvent ev = m.land_unrewarded(r, at(2, 2), at(2, 1), Direction::North);
        EXPECT_EQ(summary(ev), expected[k]) << debug_name(kind);
        // The care package is the exception: its landing is reported as a mend and names no struck
        // piece.
        EXPECT_EQ(ev.struck, kind == Kind::CarePackage ? std::nullopt : std::optional<Piece>{Piece::robot(enemy)})
            << debug_name(kind);
    }
}

TEST(Landing, TossPierceAndChain) {
    // A toss whose landing is the west wall strikes and throws nothing.
    Match toss = board({"...", "..."});
    // The tosser stands in column 0 with the foe to its east, so the throw over its head would end
    // in column -1, where the wall is.
    const auto tosser = add_bot(toss, Kind::Toss, 0, at(0, 0));
    const auto foe = add_bot(toss, Kind::Punch, 1, at(1, 0));
    EXPECT_EQ(summary(toss.land_unrewarded(tosser, at(0, 0), at(1, 0), Direction::East)), "damage=0");
    EXPECT_EQ(toss.robots[foe].hp, 3);
    // Thrown off the south edge, it falls.
    toss.robots[foe].position = at(0, 0);
    toss.robots[tosser].position = at(0, 1);
    const AttackEvent off = toss.land_unrewarded(tosser, at(0, 1), at(0, 0), Direction::North);
    EXPECT_TRUE(off.pushed_off);
    // The event names the tile aimed for even though it lies outside the two-row board: from row
    // 0, over the tosser in row 1, to row 2.
    EXPECT_EQ(off.thrown_to, at(0, 2));
    EXPECT_EQ(toss.robots[foe].hp, 0);

    Match nail = board({"......"});
    const auto n = add_bot(nail, Kind::Nail, 0, at(0, 0), node_with(Kind::Nail, E::Piercing));
    const auto first = add_bot(nail, Kind::Punch, 1, at(1, 0));
    add_rock(nail, TerrainKind::Boulder, at(3, 0), 3);
    // One shot deals its 2 damage twice: the robot drops from 3 hp to 1, and so does the boulder.
    // The empty tile between them does not stop it.
    const AttackEvent pierced = nail.land_unrewarded(n, at(0, 0), at(1, 0), Direction::East);
    EXPECT_EQ(nail.robots[first].hp, 1);
    EXPECT_EQ(nail.terrain[0].hp, 1);
    ASSERT_TRUE(pierced.pierced.has_value());
    EXPECT_EQ(pierced.pierced->tile, at(3, 0));
    EXPECT_EQ(pierced.pierced->hit.damage, 2);
    nail.terrain.clear();
    EXPECT_FALSE(nail.land_unrewarded(n, at(0, 0), at(1, 0), Direction::East).pierced.has_value());
    // The shardback behind pricks the nail robot back; its shield takes the spines.
    add_creature(nail, CreatureKind::Shardback, at(2, 0));
    nail.robots[n].buff = Buff::Shield;
    // The shot before this took the robot's last point, 1 hp against 2 damage, so it has to be put
    // back on the board with full hp before it can be struck again.
    nail.robots[first].hp = 3;
    nail.robots[first].position = at(1, 0);
    const AttackEvent spines = nail.land_unrewarded(n, at(0, 0), at(1, 0), Direction::East);
    EXPECT_EQ(spines.recoil, 1);
    EXPECT_TRUE(spines.recoil_shielded);
    EXPECT_EQ(nail.robots[n].hp, 3);

    Match storm = board({"...", "...", "..."});
    const auto s = add_bot(storm, Kind::Storm, 0, at(1, 2), node_with(Kind::Storm, E::ChainLightning));
    const auto centre = add_bot(storm, Kind::Punch, 1, at(1, 1));
    const auto side = add_creature(storm, CreatureKind::Slime, at(2, 1));
    const AttackEvent arcs = storm.land_unrewarded(s, at(1, 2), at(1, 1), Direction::North);
    // Arcs are stored by direction in the order north, east, south, west. The slime stands to the
    // east of the struck robot, index 1, and takes 1 damage. Index 2 is south, where the storm
    // robot itself stands.
    EXPECT_EQ(arcs.arcs[1], (Arc{Piece::creature(side), Hit{false, false, 1}}));
    EXPECT_FALSE(arcs.arcs[2].has_value()) << "never back onto the attacker";
    EXPECT_EQ(storm.robots[s].hp, 1);
    EXPECT_EQ(storm.robots[centre].debuff, Debuff::Paralyzed);
}

TEST(Landing, SmackDisarmAndDebuffs) {
    Match m = board({"....", "....", "~..."});
    const auto smack = add_bot(m, Kind::Smack, 0, at(0, 0));
    const auto foe = add_bot(m, Kind::Punch, 1, at(1, 0));
    // One action of each sort: a lane, a diagonal, and one without a direction. The first two turn
    // to the exact opposite, so south-east becomes north-west, and the repair is untouched.
    m.actions = {{Unit::robot(foe), Ability::lane(Direction::East), 0},
                 {Unit::robot(foe), Ability::diagonal_shot(Diagonal::SouthEast), 0},
                 {Unit::robot(foe), Ability::repair(), 0}};
    m.land_unrewarded(smack, at(0, 0), at(1, 0), Direction::East);
    EXPECT_EQ(m.actions[0].ability, Ability::lane(Direction::West));
    EXPECT_EQ(m.actions[1].ability, Ability::diagonal_shot(Diagonal::NorthWest));
    EXPECT_EQ(m.actions[2].ability, Ability::repair());

    m.robots[smack].upgrades = node_with(Kind::Smack, E::Disarm);
    // Marks the first entry as already carried out. Disarm removes only the entries still to come,
    // so three become one.
    m.resolution = 1;
    const AttackEvent disarmed = m.land_unrewarded(smack, at(0, 0), at(1, 0), Direction::East);
    EXPECT_TRUE(disarmed.actions_cancelled);
    EXPECT_EQ(m.actions.size(), 1u) << "the resolved entry stays";

    const auto storm = add_bot(m, Kind::Storm, 0, at(3, 0));
    const auto shielded = add_bot(m, Kind::Punch, 1, at(3, 1));
    // The shield takes the damage and leaves 3 hp, but the paralysis passes through it.
    m.robots[shielded].buff = Buff::Shield;
    const AttackEvent zap = m.land_unrewarded(storm, at(3, 0), at(3, 1), Direction::South);
    EXPECT_TRUE(zap.shielded);
    EXPECT_EQ(zap.debuff_applied, Debuff::Paralyzed) << "a shield does not stop it";
    EXPECT_EQ(m.robots[shielded].hp, 3);

    // The swimmer stands on the only water tile, and the freeze has no effect there, as with
    // hold().
    const auto freeze = add_bot(m, Kind::Freeze, 0, at(0, 1));
    const auto swimmer = add_bot(m, Kind::Punch, 1, at(0, 2));
    EXPECT_EQ(m.land_unrewarded(freeze, at(0, 1), at(0, 2), Direction::South).debuff_applied, std::nullopt);
    EXPECT_EQ(m.robots[swimmer].debuff, std::nullopt);
}

TEST(Landing, BlizzardFreezesAroundTheTarget) {
    Match m = board({"...", "~..", "..."});
    const auto bomb = add_bot(m, Kind::IceBomb, 0, at(1, 2), node_with(Kind::IceBomb, E::Blizzard));
    const auto north = add_bot(m, Kind::Punch, 1, at(1, 0));
    const auto east = add_creature(m, CreatureKind::Slime, at(2, 1));
    const auto swimmer = add_bot(m, Kind::Punch, 1, at(0, 1));
    const AttackEvent ev = m.land_unrewarded(bomb, at(1, 2), at(1, 1), Direction::North);
    // The slots run north, east, south, west around the target. North holds a robot and east a
    // slime, both frozen. South is the bomber itself and west is the robot in water, so those two
    // slots stay empty.
    EXPECT_EQ(ev.frozen_around, (std::array<std::optional<Pos>, 4>{at(1, 0), at(2, 1), std::nullopt, std::nullopt}))
        << "never itself, and nothing freezes in water";
    EXPECT_EQ(m.robots[north].debuff, Debuff::Frozen);
    EXPECT_EQ(m.creatures[east].debuff, Debuff::Frozen);
    EXPECT_EQ(m.robots[swimmer].debuff, std::nullopt);
    EXPECT_EQ(m.robots[bomb].debuff, std::nullopt);
    // The target tile has nobody on it and is plain ground, and it turns to ice as well.
    EXPECT_EQ(ev.tile_changed, Tile::Ice);
}

TEST(Landing, SwapsAndGrapples) {
    Match m = board({".L..", "~...", "...."});
    const auto swap = add_bot(m, Kind::Swap, 0, at(0, 0));
    const auto foe = add_bot(m, Kind::Punch, 1, at(1, 0));
    // The foe stands on the lava tile, so trading would put the attacker there. The strike still
    // lands, but nobody moves.
    EXPECT_FALSE(m.land_unrewarded(swap, at(0, 0), at(1, 0), Direction::East).swapped) << "not onto lava";

    m.robots[foe].position = at(2, 0);
    m.robots[swap].position = at(3, 0);
    const AttackEvent traded = m.land_unrewarded(swap, at(3, 0), at(2, 0), Direction::West);
    EXPECT_TRUE(traded.swapped);
    EXPECT_EQ(m.robots[swap].position, at(2, 0));
    EXPECT_EQ(m.robots[foe].position, at(3, 0));
    // Gives the attacker's tile after the strike, which here is where its target stood.
    EXPECT_EQ(traded.attacker_end(), at(2, 0));

    // Trading places with an ice block from water turns the water to ice.
    m.robots[swap].position = at(0, 1);
    add_rock(m, TerrainKind::IceBlock, at(1, 1), 3);
    // The attacker stands in water, so the block would move there. It is used up in making the
    // ice, and the terrain list ends up empty.
    const AttackEvent iced = m.land_unrewarded(swap, at(0, 1), at(1, 1), Direction::East);
    EXPECT_TRUE(iced.ice_into_water);
    EXPECT_EQ(m.tile(0, 1).variant, Tile::Ice);
    EXPECT_TRUE(m.terrain.empty());

    Match g = board({".....", ".....", "....."});
    const auto grapple = add_bot(g, Kind::Grapple, 0, at(0, 1));
    add_rock(g, TerrainKind::Boulder, at(2, 1), 5);
    const AttackEvent hooked = g.land_unrewarded(grapple, at(0, 1), at(2, 1), Direction::East);
    EXPECT_TRUE(hooked.dashed);
    // A boulder is not dragged along: the grapple covers the distance itself and stops one tile
    // short, at column 1 for a boulder at column 2.
    EXPECT_EQ(g.robots[grapple].position, at(1, 1)) << "it ends beside the boulder";
    EXPECT_EQ(hooked.attacker_end(), at(1, 1));

    const auto enemy = add_bot(g, Kind::Punch, 1, at(2, 2));
    g.robots[grapple].position = at(0, 2);
    // With a robot on the hook it is the target that moves. It ends on the tile next to the
    // grapple, column 1, and the grapple stays at column 0.
    const AttackEvent pulled = g.land_unrewarded(grapple, at(0, 2), at(2, 2), Direction::East);
    EXPECT_TRUE(pulled.pulled);
    EXPECT_EQ(g.robots[enemy].position, at(1, 2));
    EXPECT_EQ(pulled.pull_end(), at(1, 2));

    g.robots[grapple].position = at(4, 2);
    // Nothing stands on the target tile in the top row, so the hook reaches the wall behind it.
    // The robot then ends on the target tile itself, not one short of it as with the boulder.
    const AttackEvent wall = g.land_unrewarded(grapple, at(4, 2), at(4, 0), Direction::North);
    EXPECT_TRUE(wall.dashed) << "it hooks the cliff wall";
    EXPECT_EQ(g.robots[grapple].position, at(4, 0));
}

TEST(Landing, TileWork) {
    struct Case {
        const char* what;
        Kind kind;
        char tile;
        bool item, ally;
        const char* expected;
    };
    // The target is always the second tile, at(1, 0), whose name is A2. An item keeps both lava
    // and a boulder from settling on its tile, and lava does not form on ice. The torch lights an
    // empty tile, while the fireball needs something to hit.
    const Case cases[] = {
        {"lava bomb on ground", Kind::LavaBomb, '.', false, false, "damage=0 tile=Lava"},
        {"lava bomb on an item", Kind::LavaBomb, '.', true, false, "damage=0"},
        {"lava bomb on ice", Kind::LavaBomb, 'I', false, false, "damage=0"},
        {"ice bomb on water", Kind::IceBomb, '~', false, false, "damage=0 tile=Ice"},
        {"smoke anywhere", Kind::Smoke, '~', false, false, "damage=0 laid=Smoke"},
        {"torch on an empty tile", Kind::Torch, 'I', false, false, "damage=0 laid=Fire"},
        {"fireball on an empty tile", Kind::Fireball, '.', false, false, "damage=0"},
        {"boulder comes to rest", Kind::Boulder, '.', false, false, "damage=0 boulder=A2"},
        {"boulder on an item", Kind::Boulder, '.', true, false, "damage=0"},
        {"care package on ice", Kind::CarePackage, 'I', false, false, "damage=0 package=A2"},
        {"care package on an ally", Kind::CarePackage, '.', false, true, "damage=0 mended"},
    };
    for (const auto& c : cases) {
        Match m = board({std::string(".") + c.tile + ".."});
        const auto r = add_bot(m, c.kind, 0, at(0, 0));
        if (c.item) add_item(m, {ItemKind::Boots}, at(1, 0));
        if (c.ally) add_bot(m, Kind::Punch, 0, at(1, 0));
        // Every case starts with a fire on the target tile. A changed tile or a resting boulder
        // must remove it; for the other rows the list is not checked.
        m.effects.push_back({2, EffectKind::Fire, at(1, 0), 1});
        const AttackEvent ev = m.land_unrewarded(r, at(0, 0), at(1, 0), Direction::East);
        EXPECT_EQ(summary(ev), c.expected) << c.what;
        if (ev.tile_changed || ev.boulder) {
            EXPECT_TRUE(m.effects.empty()) << c.what << ": the fire is put out";
        }
    }

    // The capture area keeps boulders out; landslide rolls one past what it hits.
    Match m = board({"....."});
    // An area of side 1 covers just the tile at column 2. The boulder is thrown exactly there and
    // does not stay.
    m.area = Area{1, at(2, 0)};
    const auto b = add_bot(m, Kind::Boulder, 0, at(0, 0), node_with(Kind::Boulder, E::Landslide));
    EXPECT_FALSE(m.land_unrewarded(b, at(0, 0), at(2, 0), Direction::East).boulder.has_value());
    add_creature(m, CreatureKind::Slime, at(3, 0));
    // A boulder that hits something normally leaves nothing behind. With Landslide it comes to
    // rest one tile past the slime, at column 4.
    EXPECT_EQ(m.land_unrewarded(b, at(0, 0), at(3, 0), Direction::East).boulder, at(4, 0));

    // A care package shields the dropper too when it has bulwark and the ally gets a shield.
    Match p = board({"...."});
    const auto drop = add_bot(p, Kind::CarePackage, 0, at(0, 0), nodes_with(Kind::CarePackage, {E::ArmoredPackage, E::Bulwark}));
    const auto ally = add_bot(p, Kind::Punch, 0, at(1, 0));
    p.robots[ally].hp = 1;
    // The ally goes from 1 hp to its full 3 and gets a shield, and Bulwark then gives the dropper
    // one as well.
    const AttackEvent care = p.land_unrewarded(drop, at(0, 0), at(1, 0), Direction::East);
    EXPECT_TRUE(care.shielded_self);
    EXPECT_EQ(p.robots[ally].hp, 3);
    EXPECT_EQ(p.robots[ally].buff, Buff::Shield);
    add_creature(p, CreatureKind::Slime, at(2, 0));
    EXPECT_EQ(summary(p.land_unrewarded(drop, at(0, 0), at(2, 0), Direction::East)), "damage=0") << "wasted on a creature";
}

TEST(Strikes, BasicAttackAndReward) {
    Match m = board({".....", "....."});
    const auto sword = add_bot(m, Kind::Siphon, 0, at(0, 0), node_with(Kind::Siphon, E::Deflector));
    m.robots[sword].hp = 2;
    const auto foe = add_bot(m, Kind::Punch, 1, at(1, 0));
    // attack() goes through the whole hit including the reward, which land_unrewarded() leaves
    // out: the attacker is healed from 2 hp to 3 and gets its shield. The last argument is the
    // distance of a lob and is 0 for attacks that need none.
    const AttackEvent ev = m.attack(sword, Direction::East, 0);
    EXPECT_EQ(m.robots[foe].hp, 2);
    EXPECT_TRUE(ev.healed);
    EXPECT_TRUE(ev.shielded_self);
    EXPECT_EQ(m.robots[sword].hp, 3);

    // The ram dashes two tiles and then strikes what lies ahead.
    const auto ram = add_bot(m, Kind::Ram, 0, at(0, 1));
    const auto target = add_bot(m, Kind::Cannon, 1, at(3, 1));
    // The event keeps both ends of the dash: moved_from is the starting tile and origin the one
    // the blow comes from. The ram stops at column 2, right beside its target at column 3, and
    // pushes it to the last column.
    const AttackEvent dash = m.attack(ram, Direction::East, 0);
    EXPECT_EQ(dash.moved_from, at(0, 1));
    EXPECT_EQ(dash.origin, at(2, 1));
    EXPECT_EQ(m.robots[target].position, at(4, 1));

    // A lob lands where it was aimed.
    const auto art = add_bot(m, Kind::Artillery, 0, at(4, 0));
    // Three tiles west of column 4 is column 1, where the foe still stands, because the siphon's
    // hit did not push it.
    const AttackEvent lob = m.attack(art, Direction::West, 3);
    EXPECT_EQ(lob.target, at(1, 0));
    EXPECT_EQ(lob.struck, Piece::robot(foe));
}

}  // namespace
}  // namespace zorv_rules::rules
