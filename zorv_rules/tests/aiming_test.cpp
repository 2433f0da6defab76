/*
 * Checks the geometry of aiming on small hand-drawn boards: which ability suits which pattern,
 * whether a robot may aim from a tile, and which tiles or units a shot, beam, gust, lob, toss or
 * creature attack reaches. Positions are x for the column and y for the row, with y growing
 * southward, and names() spells them as row letter plus column number, so at(1, 0) reads A2. The
 * numbers returned by add_bot and add_creature index the match's own vectors. Queries that name a
 * robot also take the tile to aim from, so a robot can be asked about tiles it does not stand on.
 */
#include <gtest/gtest.h>

#include "geometry_board.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using namespace testing;
using E = Effect::Variant;

// No board or robot is involved here: fits compares the ability with the pattern alone. The flag
// on a diagonal pattern decides whether it also takes a straight lane, a lob needs a distance
// above zero, and a repair is accepted even by a gust pattern.
TEST(Aiming, WhichAbilitiesAPatternTakes) {
    struct Case {
        Ability ability;
        Pattern pattern;
        bool fits;
    };
    const Case cases[] = {
        {Ability::lane(Direction::East), Pattern::lane(1), true},
        {Ability::lane(Direction::East), Pattern::plain(Pattern::Beam), true},
        {Ability::lane(Direction::East), Pattern::plain(Pattern::Yoyo), true},
        {Ability::lane(Direction::East), Pattern::plain(Pattern::Burst), false},
        {Ability::lane(Direction::East), Pattern::plain(Pattern::Lob), false},
        {Ability::lane(Direction::East), Pattern::diagonal(3, false), false},
        {Ability::lane(Direction::East), Pattern::diagonal(3, true), true},
        {Ability::lob(Direction::East, 2), Pattern::plain(Pattern::Lob), true},
        {Ability::lob(Direction::East, 0), Pattern::plain(Pattern::Lob), false},
        {Ability::burst(), Pattern::plain(Pattern::Burst), true},
        {Ability::call({1, 1}), Pattern::plain(Pattern::Call), true},
        {Ability::call({1, 1}), Pattern::lane(1), false},
        {Ability::diagonal_shot(Diagonal::NorthEast), Pattern::diagonal(std::nullopt, true), true},
        {Ability::diagonal_shot(Diagonal::NorthEast), Pattern::lane(std::nullopt), false},
        {Ability::repair(), Pattern::plain(Pattern::Gust), true},
        {Ability::gust(Direction::North, 0), Pattern::plain(Pattern::Gust), true},
        {Ability::gust(Direction::North, 0), Pattern::lane(1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ability.fits(c.pattern), c.fits)
            << debug_name(c.ability.variant) << " on " << debug_name(c.pattern.variant);
}

// Each row changes the robot kind, its upgrades, the tile or the ability and expects a plain yes
// or no. Smoke and water block even a repair unless the matching upgrade is held.
TEST(Aiming, MayTheRobotAim) {
    struct Case {
        const char* what;
        Kind kind;
        std::uint32_t upgrades;
        // The tile the question is asked from. The robot itself is placed on (1, 1) in each row,
        // so this may differ from where it stands.
        Pos stands;
        Ability ability;
        bool expected;
    };
    // Call targets are board positions, not offsets, so {1, 1} is the robot's own tile. On this 3
    // x 3 board a gust line of 2 is the last column or row and 3 is already outside. A toss throws
    // opposite to its direction: from (0, 1) aimed east it goes to (-1, 1), the west wall.
    const Case cases[] = {
        {"crossbow down a lane without crossfire", Kind::Crossbow, 0, at(1, 1), Ability::lane(Direction::North), false},
        {"crossbow down a lane with crossfire", Kind::Crossbow, node_with(Kind::Crossbow, E::Crossfire), at(1, 1),
         Ability::lane(Direction::North), true},
        {"sniper down a lane", Kind::Sniper, 0, at(1, 1), Ability::lane(Direction::North), true},
        {"in smoke not even a repair", Kind::Cannon, 0, at(0, 0), Ability::repair(), false},
        {"gas mask acts in smoke", Kind::Sniper, node_with(Kind::Sniper, E::GasMask), at(0, 0),
         Ability::diagonal_shot(Diagonal::SouthEast), true},
        {"in water not even a repair", Kind::Cannon, 0, at(2, 0), Ability::repair(), false},
        {"hover acts on water", Kind::Cannon, node_with(Kind::Cannon, E::Hover), at(2, 0), Ability::lane(Direction::South),
         true},
        {"storm on its own tile", Kind::Storm, 0, at(1, 1), Ability::call({1, 1}), false},
        {"storm on another tile", Kind::Storm, 0, at(1, 1), Ability::call({2, 2}), true},
        {"storm off the board", Kind::Storm, 0, at(1, 1), Ability::call({1, -2}), false},
        {"care package on its own tile", Kind::CarePackage, 0, at(1, 1), Ability::call({1, 1}), true},
        {"care package on an open tile", Kind::CarePackage, 0, at(1, 1), Ability::call({2, 2}), true},
        {"care package on an enemy", Kind::CarePackage, 0, at(1, 1), Ability::call({1, 2}), false},
        {"lob onto the board", Kind::Artillery, 0, at(1, 1), Ability::lob(Direction::South, 1), true},
        {"lob off the board", Kind::Artillery, 0, at(1, 1), Ability::lob(Direction::South, 2), false},
        {"gust on the last column", Kind::WindTunnel, 0, at(1, 1), Ability::gust(Direction::North, 2), true},
        {"gust past the last column", Kind::WindTunnel, 0, at(1, 1), Ability::gust(Direction::North, 3), false},
        {"gust on the last row", Kind::WindTunnel, 0, at(1, 1), Ability::gust(Direction::West, 2), true},
        {"toss into the west wall", Kind::Toss, 0, at(0, 1), Ability::lane(Direction::East), false},
        {"toss over the east drop", Kind::Toss, 0, at(2, 1), Ability::lane(Direction::West), true},
    };
    for (const auto& c : cases) {
        // The board is rebuilt for each row so that no state carries over: water lies on (2, 0),
        // smoke on (0, 0) and an enemy stands on (1, 2), the tile the blocked care package is
        // called to.
        Match m = board({"..~", "...", "..."});
        m.effects.push_back({3, EffectKind::Smoke, at(0, 0), 1});
        const auto r = add_bot(m, c.kind, 0, at(1, 1), c.upgrades);
        add_bot(m, Kind::Punch, 1, at(1, 2));
        EXPECT_EQ(m.can_aim(r, c.stands.x, c.stands.y, c.ability), c.expected) << c.what;
    }
}

// Frozen stops an attack but leaves repair available, while Burn does not stop an attack. The
// payload rules are stricter and refuse repair as well.
TEST(Aiming, FrozenAndPayloadRobots) {
    Match m = board({"...", "..."});
    const auto r = add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.robots[r].debuff = Debuff::Frozen;
    EXPECT_TRUE(m.can_aim(r, 0, 0, Ability::repair()));
    EXPECT_FALSE(m.can_aim(r, 0, 0, Ability::lane(Direction::East)));
    m.robots[r].debuff = Debuff::Burn;
    EXPECT_TRUE(m.can_aim(r, 0, 0, Ability::lane(Direction::East)));

    m.mode = Mode::Payload;
    add_item(m, {ItemKind::Payload}, at(1, 0));
    EXPECT_FALSE(m.can_aim(r, 1, 0, Ability::repair())) << "nobody acts from the payload's tile";
    EXPECT_TRUE(m.can_aim(r, 0, 0, Ability::lane(Direction::East)));
    // The flag on the robot counts wherever it aims from: (0, 0) allowed a lane just before, and
    // now even a repair is refused there.
    m.robots[r].payload = true;
    EXPECT_FALSE(m.can_aim(r, 0, 0, Ability::repair()));
}

// A PathHit holds the tile where the attack ends and, if something was struck there, the unit.
// Terrain ends the path without naming a unit, and so do the end of reach and the edge of the
// board.
TEST(Aiming, TravellingAttacks) {
    // Row 0: cannon lane east; the punch reaches one tile; the nail four.
    Match m = board({".......", ".......", "......."});
    const auto cannon = add_bot(m, Kind::Cannon, 0, at(0, 0));
    const auto punch = add_bot(m, Kind::Punch, 0, at(0, 1));
    const auto nail = add_bot(m, Kind::Nail, 0, at(0, 2));
    const auto enemy = add_bot(m, Kind::Punch, 1, at(5, 0));
    const auto slime = add_creature(m, CreatureKind::Slime, at(5, 0));
    add_rock(m, TerrainKind::Boulder, at(3, 2));

    EXPECT_EQ(m.attack_path(cannon, 0, 0, Direction::East), (PathHit{at(5, 0), Unit::robot(enemy)})) << "robot before creature";
    // A robot with no hp left no longer counts as a target, so the slime sharing its tile is found
    // instead.
    m.robots[enemy].hp = 0;
    EXPECT_EQ(m.attack_path(cannon, 0, 0, Direction::East), (PathHit{at(5, 0), Unit::creature(slime)}));
    EXPECT_EQ(m.attack_path(punch, 0, 1, Direction::East), (PathHit{at(1, 1), std::nullopt})) << "out of reach";
    // The boulder on (3, 2) is what ends this path: a reach of four from (0, 2) would otherwise
    // carry it to (4, 2).
    EXPECT_EQ(m.attack_path(nail, 0, 2, Direction::East), (PathHit{at(3, 2), std::nullopt})) << "terrain stops it";
    // With no tile to enter, the path stays on the starting tile and hits nobody, not even the
    // shooter.
    EXPECT_EQ(m.attack_path(cannon, 0, 0, Direction::West), (PathHit{at(0, 0), std::nullopt})) << "aimed off the board";
    EXPECT_EQ(m.attack_path(cannon, 0, 0, Direction::South), (PathHit{at(0, 1), Unit::robot(punch)})) << "allies too";
    // Aimed from a destination tile, its own body lies on the path and does not count.
    EXPECT_EQ(m.attack_path(cannon, 0, 1, Direction::North), (PathHit{at(0, 0), std::nullopt}));
}

// On an empty row the path ends at the limit of its reach or at the edge. A farthest of 6
// therefore means the edge came first, while a smaller number is the real reach of that kind.
TEST(Aiming, ReachOfEachPattern) {
    struct Case {
        Kind kind;
        int farthest;  // on an empty row of seven, from its west end
    };
    const Case cases[] = {
        {Kind::Punch, 1},    {Kind::Nail, 4},       {Kind::Yoyo, 2},      {Kind::ChainLightning, 1},
        {Kind::Scythe, 1},   {Kind::Push, 1},       {Kind::Crossbow, 3},  {Kind::Laser, 6},
        {Kind::Artillery, 6}, {Kind::DualCannon, 6}, {Kind::Storm, 6},     {Kind::WindTunnel, 6},
    };
    for (const auto& c : cases) {
        Match m = board({"......."});
        const auto r = add_bot(m, c.kind, 0, at(0, 0));
        EXPECT_EQ(m.attack_path(r, 0, 0, Direction::East), (PathHit{at(c.farthest, 0), std::nullopt})) << debug_name(c.kind);
    }
}

// Diagonal paths follow the same ending rules as straight ones. The sniper's shot from (0, 3)
// passes (1, 2) and (2, 1) and strikes on (3, 0).
TEST(Aiming, DiagonalsAndPiercing) {
    Match m = board({".....", ".....", ".....", "....."});
    const auto sniper = add_bot(m, Kind::Sniper, 0, at(0, 3));
    const auto crossbow = add_bot(m, Kind::Crossbow, 0, at(4, 3));
    const auto target = add_bot(m, Kind::Punch, 1, at(3, 0));
    EXPECT_EQ(m.diagonal_path(sniper, 0, 3, Diagonal::NorthEast), (PathHit{at(3, 0), Unit::robot(target)}));
    EXPECT_EQ(m.diagonal_path(crossbow, 4, 3, Diagonal::NorthWest), (PathHit{at(1, 0), std::nullopt}))
        << "three tiles and the board ends";
    EXPECT_EQ(m.diagonal_path(sniper, 0, 3, Diagonal::SouthWest), (PathHit{at(0, 3), std::nullopt}));

    // A piercing nail strikes the next thing within its reach, terrain included.
    Match p = board({"......."});
    const auto nail = add_bot(p, Kind::Nail, 0, at(0, 0), node_with(Kind::Nail, E::Piercing));
    add_bot(p, Kind::Punch, 1, at(1, 0));
    add_rock(p, TerrainKind::Boulder, at(3, 0));
    // The punch on (1, 0) is the first thing struck, so the answer is the boulder behind it. Only
    // a tile comes back, or nothing when there is no second thing to strike.
    EXPECT_EQ(p.pierce_path(nail, 0, 0, Direction::East), at(3, 0));
    EXPECT_EQ(p.pierce_path(nail, 0, 0, Direction::West), std::nullopt);
    p.terrain.clear();
    add_rock(p, TerrainKind::Boulder, at(5, 0));
    // Reach is counted from the nail, not from the first target: the boulder on (5, 0) is four
    // tiles past the punch but five from the nail, so it is missed.
    EXPECT_EQ(p.pierce_path(nail, 0, 0, Direction::East), std::nullopt) << "beyond its reach of four";
    const auto plain = add_bot(p, Kind::Nail, 0, at(0, 0));
    p.robots[nail].hp = 0;
    EXPECT_EQ(p.pierce_path(plain, 0, 0, Direction::East), std::nullopt) << "only with piercing";
}

TEST(Aiming, SweepBeamGustAndRay) {
    Match m = board({"....", "....", "...."});
    struct Sweep {
        Direction d;
        std::array<Pos, 3> tiles;
    };
    // The order of the three tiles is part of the result: straight ahead, then the right-hand
    // side, then the left-hand side, as seen when facing the direction.
    const Sweep sweeps[] = {
        {Direction::North, {at(1, 0), at(2, 0), at(0, 0)}},
        {Direction::East, {at(2, 1), at(2, 2), at(2, 0)}},
        {Direction::South, {at(1, 2), at(0, 2), at(2, 2)}},
        {Direction::West, {at(0, 1), at(0, 0), at(0, 2)}},
    };
    for (const auto& s : sweeps) EXPECT_EQ(m.front_tiles(1, 1, s.d), s.tiles) << debug_name(s.d);

    const auto laser = add_bot(m, Kind::Laser, 0, at(0, 1));
    add_bot(m, Kind::Punch, 1, at(1, 1));
    add_rock(m, TerrainKind::Boulder, at(2, 1));
    // The tile of the terrain that stops the beam is still included, so B3 is listed and B4 is
    // not. PhaseBeam lets it run on to the edge.
    EXPECT_EQ(names(m.beam_lane(laser, 0, 1, Direction::East)), "B2 B3") << "units never stop it, terrain does";
    m.robots[laser].upgrades = node_with(Kind::Laser, E::PhaseBeam);
    EXPECT_EQ(names(m.beam_lane(laser, 0, 1, Direction::East)), "B2 B3 B4");
    EXPECT_TRUE(m.beam_lane(laser, 0, 1, Direction::West).empty());

    struct Gust {
        Direction d;
        std::uint8_t line;
        const char* tiles;
    };
    // The line is a row for east and west and a column for north and south, and the tiles are
    // listed in the direction the wind blows. The board has four columns and three rows, so column
    // 4 and row 3 give nothing. The punch on B2 and the boulder on B3 do not shorten row 1.
    const Gust gusts[] = {
        {Direction::East, 1, "B1 B2 B3 B4"},
        {Direction::West, 2, "C4 C3 C2 C1"},
        {Direction::South, 3, "A4 B4 C4"},
        {Direction::North, 0, "C1 B1 A1"},
        {Direction::North, 4, ""},
        {Direction::East, 3, ""},
    };
    for (const auto& g : gusts) EXPECT_EQ(names(m.gust_line(g.d, g.line)), g.tiles) << debug_name(g.d) << int{g.line};
    EXPECT_EQ(names(m.ray_to_edge(at(3, 0), Direction::East)), "A4") << "the start even at the edge";
}

// lob_target turns a direction and distance into a tile, or nothing if that tile is off the board
// or the distance is zero. toss_landing can return a tile outside the board, and toss_lands
// decides whether the throw is allowed.
TEST(Aiming, LobsAndTosses) {
    Match m = board({"....", "....", "...."});
    EXPECT_EQ(m.lob_target(0, 0, Direction::East, 3), at(3, 0));
    EXPECT_EQ(m.lob_target(0, 0, Direction::East, 4), std::nullopt);
    EXPECT_EQ(m.lob_target(0, 0, Direction::East, 0), std::nullopt);
    EXPECT_EQ(m.lob_target(0, 0, Direction::West, 200), std::nullopt);

    const auto toss = add_bot(m, Kind::Toss, 0, at(1, 1));
    const auto far = add_bot(m, Kind::Toss, 0, at(3, 2), node_with(Kind::Toss, E::LongThrow));
    EXPECT_EQ(m.toss_landing(toss, 1, 1, Direction::East), at(0, 1)) << "thrown behind the tosser";
    EXPECT_EQ(m.toss_landing(far, 2, 1, Direction::East), at(0, 1)) << "long throw, two tiles";
    // A long throw takes two single steps and stops once the first one leaves the board, so the
    // result is (-1, 1) rather than (-2, 1).
    EXPECT_EQ(m.toss_landing(far, 0, 1, Direction::East), at(-1, 1)) << "the first tile is off: no second step";

    struct Edge {
        Map map;
        Pos from;
        Direction d;
        bool lands;
    };
    // Throws run opposite to the direction, so aiming east from (0, 1) tests the west side. On
    // EvergreenForest the west and north sides are walls that refuse the throw, while the east and
    // south sides let the target fall. On VoidStage the west and north sides are open too.
    const Edge edges[] = {
        {Map::EvergreenForest, at(0, 1), Direction::East, false},  // west wall
        {Map::EvergreenForest, at(1, 0), Direction::South, false},  // north wall
        {Map::EvergreenForest, at(3, 1), Direction::West, true},    // east drop
        {Map::EvergreenForest, at(1, 2), Direction::North, true},   // south drop
        {Map::VoidStage, at(0, 1), Direction::East, true},
        {Map::VoidStage, at(1, 0), Direction::South, true},
    };
    for (const auto& e : edges) {
        m.map = e.map;
        EXPECT_EQ(m.toss_lands(toss, e.from.x, e.from.y, e.d), e.lands) << e.from.name() << debug_name(e.d);
    }
    // The loop left the map on VoidStage, so it is set again before testing occupied tiles.
    m.map = Map::EvergreenForest;
    // The tosser stands on (1, 1), where this throw lands. Asking from (2, 1) supposes it has
    // moved there, so its old tile counts as free.
    EXPECT_TRUE(m.toss_lands(toss, 2, 1, Direction::East)) << "its own tile will be empty";
    add_creature(m, CreatureKind::Slime, at(1, 0));
    EXPECT_FALSE(m.toss_lands(toss, 1, 1, Direction::South));
    // The throw from (2, 2) goes east to (3, 2), where the other tosser stands.
    EXPECT_FALSE(m.toss_lands(toss, 2, 2, Direction::West)) << "onto another robot";
}

TEST(Aiming, CreatureLanes) {
    struct Case {
        CreatureKind kind;
        Direction d;
        const char* tiles;
    };
    // The creature stands on C3 of a 5 x 5 board: water on A3, an enemy robot on C5.
    const Case cases[] = {
        {CreatureKind::Slime, Direction::North, "B3"},
        {CreatureKind::RockGolem, Direction::North, "B3 A3"},
        {CreatureKind::Yeti, Direction::North, "B3 A3"},
        {CreatureKind::FrostWisp, Direction::East, "C4 C5"},
        {CreatureKind::FrostWisp, Direction::West, "C2 C1"},
        {CreatureKind::Quillhog, Direction::North, "B4 A5"},
        {CreatureKind::Quillhog, Direction::West, "B2 A1"},
        {CreatureKind::Puffcap, Direction::South, "B3 C4 D3 C2"},
        {CreatureKind::MagmaToad, Direction::South, "E3"},
        {CreatureKind::SnowHare, Direction::East, "C5"},
        {CreatureKind::Shardback, Direction::East, ""},
        {CreatureKind::PhaseShade, Direction::South, "D3 E3"},
    };
    for (const auto& c : cases) {
        Match m = board({"..~..", ".....", ".....", ".....", "....."});
        add_bot(m, Kind::Punch, 1, at(4, 2));
        EXPECT_EQ(names(m.lane(2, 2, c.kind, c.d)), c.tiles) << debug_name(c.kind) << " " << debug_name(c.d);
    }
    // A single column with water on C1 and land beyond it separates two kinds that gave the same
    // answer above, where the water lay on the edge. Yeti includes the water tile and ends there,
    // while RockGolem goes on to A1.
    Match m = board({".", ".", "~", "."});
    EXPECT_EQ(names(m.lane(0, 3, CreatureKind::Yeti, Direction::North)), "C1") << "stops on water";
    EXPECT_EQ(names(m.lane(0, 3, CreatureKind::RockGolem, Direction::North)), "C1 B1 A1");
    EXPECT_EQ(names(m.lane(0, 0, CreatureKind::MagmaToad, Direction::West)), "");
}

// lay_from both places effects in the match and returns the tiles covered. The first slot is the
// struck tile, and a neighbour that takes nothing leaves an empty slot rather than shifting the
// later ones.
TEST(Aiming, LayingSmokeAndFire) {
    Match m = board({".~..", "....", "...."});
    const auto torch = add_bot(m, Kind::Torch, 0, at(0, 2), node_with(Kind::Torch, E::Wildfire));
    const auto enemy = add_bot(m, Kind::Punch, 1, at(2, 0));
    const auto slime = add_creature(m, CreatureKind::Slime, at(3, 0));
    m.effects.push_back({1, EffectKind::Smoke, at(2, 0), 1});

    // Fire struck northward on C1 spreads east and west: water takes none.
    const LaidEffect fire = m.lay_from(torch, EffectKind::Fire, 2, 0, Direction::North);
    EXPECT_EQ(fire.kind, EffectKind::Fire);
    // Facing north, the second slot is the east neighbour and the third the west one, which is
    // water at (1, 0) and stays empty.
    EXPECT_EQ(fire.tiles, (std::array<std::optional<Pos>, 5>{at(2, 0), at(3, 0), std::nullopt, std::nullopt, std::nullopt}));
    // Two tiles caught fire and the old smoke shared one of them. Replacing it leaves two entries;
    // keeping it would give three.
    EXPECT_EQ(m.effects.size(), 2u) << "the smoke on C1 was replaced";
    EXPECT_EQ(m.effects[0], (TileEffect{3, EffectKind::Fire, at(2, 0), 0}));
    EXPECT_EQ(m.robots[enemy].debuff, Debuff::Burn);
    // The burn remembers the team of the torch that laid the fire, not that of the robot burning.
    EXPECT_EQ(m.robots[enemy].burn_team, Team{0});
    EXPECT_EQ(m.creatures[slime].debuff, Debuff::Burn);

    const auto smoke = add_bot(m, Kind::Smoke, 0, at(0, 2),
                               nodes_with(Kind::Smoke, {E::Smokescreen, E::Lingering}));
    const LaidEffect cloud = m.lay_from(smoke, EffectKind::Smoke, 1, 0, Direction::East);
    // After the centre come the north, east, south and west neighbours. North of row 0 is off the
    // board, so that slot is empty.
    EXPECT_EQ(cloud.tiles, (std::array<std::optional<Pos>, 5>{at(1, 0), std::nullopt, at(2, 0), at(1, 1), at(0, 0)}))
        << "smoke lies on water too";
    EXPECT_EQ(m.effects.back().rounds_left, 4);

    const auto fireproof = add_bot(m, Kind::Torch, 1, at(3, 2), node_with(Kind::Torch, E::Fireproof));
    add_creature(m, CreatureKind::Slime, at(3, 2));
    // The fireproof robot and a new slime share (3, 2). The robot is the one tried and resists,
    // and the slime is then left alone, unlike the earlier slime, which had its tile to itself and
    // burned.
    m.lay_from(torch, EffectKind::Fire, 3, 2, Direction::East);
    EXPECT_EQ(m.robots[fireproof].debuff, std::nullopt);
    EXPECT_EQ(m.creatures.back().debuff, std::nullopt) << "only the robot standing there is tried";
}

}  // namespace
}  // namespace zorv_rules::rules
