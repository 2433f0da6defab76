/*
 * Checks the rules model piece by piece: what a robot's kind and upgrade bits give it, how an
 * attack becomes an ability, and what a Match reports about its tiles. Robots come from bot() with
 * bits() choosing their nodes, and the board tests start from hazard_board() and add what they
 * need. Most tests walk a table of cases whose label is printed on failure. No turn is played
 * here: each check asks one query and compares the answer.
 */
#include <gtest/gtest.h>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using E = Effect::Variant;

// Turns node indexes into the mask stored in a robot, so bits({0, 6}) is 1 + 64 = 65. Indexes must
// stay within 0 to 31, the width of the mask.
constexpr std::uint32_t bits(std::initializer_list<int> nodes) {
    std::uint32_t b = 0;
    for (const int n : nodes) b |= 1u << n;
    return b;
}

Bot bot(Kind kind, std::uint32_t upgrades = 0) {
    Bot b;
    b.kind = kind;
    b.upgrades = upgrades;
    // Starting health is the kind's base, even if the upgrades include health nodes; tests that
    // care about those ask max_health().
    b.hp = base_health(kind);
    return b;
}

// Range nodes add to the kind's own reach: the punch goes from 1 to 2 and the crossbow from 3 to
// 4. An empty length is a value of its own and stands apart from every number. The flag on a
// diagonal is switched on by the crossfire node and is already set for the plain sniper.
TEST(Robot, Reach) {
    struct Case {
        const char* what;
        Bot robot;
        Pattern expected;
    };
    const Case cases[] = {
        {"punch", bot(Kind::Punch), Pattern::lane(1)},
        {"punch with range", bot(Kind::Punch, bits({10})), Pattern::lane(2)},
        {"nail with both ranges", bot(Kind::Nail, bits({0, 6})), Pattern::lane(6)},
        {"cannon", bot(Kind::Cannon), Pattern::lane(std::nullopt)},
        {"crossbow", bot(Kind::Crossbow), Pattern::diagonal(3, false)},
        {"crossbow with range", bot(Kind::Crossbow, bits({0})), Pattern::diagonal(4, false)},
        {"crossbow with crossfire", bot(Kind::Crossbow, bits({10})), Pattern::diagonal(3, true)},
        {"sniper", bot(Kind::Sniper), Pattern::diagonal(std::nullopt, true)},
        {"laser", bot(Kind::Laser), Pattern::plain(Pattern::Beam)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.robot.pattern(), c.expected) << c.what;
    // Shows that equality looks at the length and the flag, not only at the shape. Otherwise the
    // table above could pass with a wrong reach.
    EXPECT_NE(Pattern::lane(1), Pattern::lane(2));
    EXPECT_NE(Pattern::lane(1), Pattern::lane(std::nullopt));
    EXPECT_NE(Pattern::diagonal(3, true), Pattern::diagonal(3, false));
}

// The cases fix which rule wins. A carried payload sets speed to 1 whatever nodes or flag the
// robot has, and being frozen beats even that with 0. Bonuses add up only where neither applies:
// the air robot moves 6, and one point of move_bonus or a carried flag makes it 7.
TEST(Robot, Speed) {
    struct Case {
        const char* what;
        Bot robot;
        int expected;
    };
    // Takes the robot by value, so each case changes its own copy and air stays the same for the
    // next one.
    auto with = [](Bot b, auto change) { change(b); return b; };
    const Bot air = bot(Kind::Air, bits({0, 4, 8}));  // Move, Courier, Move
    const Case cases[] = {
        {"base", bot(Kind::Sword), 5},
        {"move nodes and bonus", with(air, [](Bot& b) { b.move_bonus = 1; }), 7},
        {"courier while carrying a flag", with(air, [](Bot& b) { b.flag = 1; }), 7},
        {"frozen", with(air, [](Bot& b) { b.debuff = Debuff::Frozen; }), 0},
        {"paralyzed", with(air, [](Bot& b) { b.debuff = Debuff::Paralyzed; }), 0},
        {"burning still moves", with(air, [](Bot& b) { b.debuff = Debuff::Burn; }), 6},
        {"payload carrier", with(air, [](Bot& b) { b.payload = true; b.flag = 1; }), 1},
        {"frozen payload carrier", with(air, [](Bot& b) { b.payload = true; b.debuff = Debuff::Frozen; }), 0},
        {"tailwind while shielded", with(bot(Kind::Cannon, bits({1, 5, 8})), [](Bot& b) { b.buff = Buff::Shield; }), 6},
        {"tailwind without shield", bot(Kind::Cannon, bits({1, 5, 8})), 5},
        {"frenzy while angry", with(bot(Kind::Berserker, bits({8})), [](Bot& b) { b.buff = Buff::Angry; }), 6},
    };
    for (const auto& c : cases) EXPECT_EQ(c.robot.speed(), c.expected) << c.what;
}

TEST(Robot, HealthAndDamage) {
    // The plain barricade has 5 health and these four nodes together bring it to 7.
    EXPECT_EQ(bot(Kind::Barricade, bits({0, 6, 7, 2})).max_health(), 7);
    EXPECT_EQ(bot(Kind::Barricade).max_health(), 5);
    Bot crossbow = bot(Kind::Crossbow);
    EXPECT_EQ(crossbow.damage(), 2);
    crossbow.buff = Buff::Angry;
    EXPECT_EQ(crossbow.damage(), 4);
    EXPECT_EQ(bot(Kind::Punch, bits({2, 7, 11})).damage(), 3);
    // Bits past the tree mean nothing.
    EXPECT_EQ(bot(Kind::Air, bits({11, 12, 31})).max_health(), 3);
}

// Pins the order of the checks. An index outside the tree is refused first, even when its bit is
// set, as with node 13 of the punch. Ownership comes next and beats exclusion. Testing the range
// first also matters for node 200, since shifting a 32-bit value that far is undefined.
TEST(Robot, NodeStates) {
    struct Case {
        const char* what;
        Kind kind;
        std::uint32_t owned;
        std::size_t node;
        // 0 is owned, 1 is open to take, 2 is locked or not in the tree, 3 is shut out by another
        // owned node. One owned prerequisite is enough: either node 1 or node 2 opens node 6 of
        // the punch.
        int expected;
    };
    const Case cases[] = {
        {"owned", Kind::Punch, bits({0}), 0, 0},
        {"no prerequisites", Kind::Punch, 0, 1, 1},
        {"prerequisite missing", Kind::Punch, 0, 6, 2},
        {"first of two prerequisites", Kind::Punch, bits({1}), 6, 1},
        {"second of two prerequisites", Kind::Punch, bits({2}), 6, 1},
        {"excluded", Kind::Punch, bits({8, 11}), 12, 3},
        {"excluded though unlocked", Kind::Punch, bits({9, 11}), 12, 3},
        {"owned beats excluded", Kind::Punch, bits({11, 12}), 12, 0},
        {"past the tree", Kind::Punch, bits({13}), 13, 2},
        {"past a short tree", Kind::Air, 0, 11, 2},
        {"far past", Kind::Air, 0, 200, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(bot(c.kind, c.owned).node_state(c.node), c.expected) << c.what;
}

TEST(Robot, EffectQueries) {
    const Bot punch = bot(Kind::Punch, bits({0, 3}));
    // Both the variant and its amount must match, so owning Health 1 does not count as having
    // Health 2.
    EXPECT_TRUE(punch.has({E::Health, 1}));
    EXPECT_FALSE(punch.has({E::Health, 2}));
    EXPECT_TRUE(punch.has({E::Brace, 0}));
    EXPECT_FALSE(punch.has({E::Move, 1}));

    EXPECT_TRUE(bot(Kind::Punch).pushes());
    EXPECT_FALSE(bot(Kind::Smack).pushes());
    // The push comes from the kind for the punch but from a node for the smack, and pushes() has
    // to find both.
    EXPECT_TRUE(bot(Kind::Smack, bits({3})).pushes());

    EXPECT_EQ(bot(Kind::Toss).throw_range(), 1);
    EXPECT_EQ(bot(Kind::Toss, bits({5})).throw_range(), 2);
    // The same bit that lengthens Toss's throw gives Swap nothing, so a bit has no meaning without
    // the robot's kind.
    EXPECT_EQ(bot(Kind::Swap, bits({5})).throw_range(), 0);

    EXPECT_EQ(bot(Kind::Punch).package(), std::nullopt);
    // The first argument says whether the package is armoured and the second is its amount, which
    // first aid raises from 2 to 3.
    EXPECT_EQ(bot(Kind::CarePackage).package(), ItemKind::care_package(false, 2));
    // Node 5 is the armoured package and node 10 first aid, whatever their ids say.
    EXPECT_EQ(bot(Kind::CarePackage, bits({5})).package(), ItemKind::care_package(true, 2));
    EXPECT_EQ(bot(Kind::CarePackage, bits({5, 10})).package(), ItemKind::care_package(true, 3));

    EXPECT_EQ(bot(Kind::WindTunnel).gusts(), 1);
    EXPECT_EQ(bot(Kind::WindTunnel, bits({10})).gusts(), 2);
    EXPECT_EQ(bot(Kind::Berserker, bits({8, 9})).angry_rounds(), 4);
    EXPECT_EQ(bot(Kind::Berserker, bits({8})).angry_move(), 2);
    EXPECT_EQ(bot(Kind::Smoke, bits({2})).effect_rounds(), 4);
    EXPECT_EQ(bot(Kind::Dagger, bits({8})).ambush(), 1);
    EXPECT_TRUE(bot(Kind::Boulder, bits({10})).rockslides());
    EXPECT_FALSE(bot(Kind::Boulder).rockslides());
    EXPECT_TRUE(bot(Kind::Sniper, bits({2})).sees_in_smoke());
    EXPECT_TRUE(bot(Kind::Shockwave, bits({10})).disarms());
    EXPECT_TRUE(bot(Kind::Cannon, bits({11})).acts_twice());
    EXPECT_FALSE(bot(Kind::Cannon, bits({10})).acts_twice());
}

TEST(Robot, EffectSpread) {
    using P = std::vector<Pos>;
    // The spread lies on both sides of the target, across the line of attack, and leaves out the
    // target itself. Comparing vectors fixes the order as well: for North, x + 1 comes before x -
    // 1.
    EXPECT_EQ(bot(Kind::Torch, bits({10})).effect_spread(Direction::North, 3, 4), (P{{4, 4}, {2, 4}}));
    EXPECT_EQ(bot(Kind::Flamethrower, bits({10})).effect_spread(Direction::West, 3, 4), (P{{3, 3}, {3, 5}}));
    // Smoke spreads to all four neighbours whatever the direction. The result includes (0, -1),
    // which lies off any board, so callers have to check bounds themselves.
    EXPECT_EQ(bot(Kind::Smoke, bits({10})).effect_spread(Direction::East, 0, 0),
              (P{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
    EXPECT_EQ(bot(Kind::Torch).effect_spread(Direction::North, 3, 4), P{});
    // Bit 10 spreads an effect for the torch but not for the cannon.
    EXPECT_EQ(bot(Kind::Cannon, bits({10})).effect_spread(Direction::North, 3, 4), P{});
    // Wraps instead of overflowing.
    EXPECT_EQ(bot(Kind::Torch, bits({10})).effect_spread(Direction::South, 127, 0), (P{{-128, 0}, {126, 0}}));
}

// Checks how a kind turns position, direction and distance into an ability. A called target stops
// at the edge of the number range: 100 + 100 becomes 127, and 200 tiles north of 0 becomes -127. A
// gust keeps the row when it blows east and the column when it blows south, with a negative column
// taken as 0. Some kinds drop arguments, as the burst ignores both direction and distance.
TEST(Kinds, Attack) {
    struct Case {
        Kind kind;
        Pos from;
        Direction direction;
        std::uint8_t distance;
        Ability expected;
    };
    const Case cases[] = {
        {Kind::Storm, {0, 0}, Direction::North, 3, Ability::call({0, -3})},
        {Kind::Storm, {0, 0}, Direction::North, 200, Ability::call({0, -127})},
        {Kind::CarePackage, {100, 1}, Direction::East, 100, Ability::call({127, 1})},
        {Kind::WindTunnel, {4, 2}, Direction::East, 0, Ability::gust(Direction::East, 2)},
        {Kind::WindTunnel, {4, 2}, Direction::South, 0, Ability::gust(Direction::South, 4)},
        {Kind::WindTunnel, {-3, 2}, Direction::North, 0, Ability::gust(Direction::North, 0)},
        {Kind::Crossbow, {1, 1}, Direction::South, 0, Ability::diagonal_shot(Diagonal::SouthWest)},
        {Kind::Sniper, {1, 1}, Direction::South, 0, Ability::lane(Direction::South)},
        {Kind::Shockwave, {1, 1}, Direction::West, 2, Ability::burst()},
        {Kind::ShieldMortar, {1, 1}, Direction::West, 2, Ability::lob(Direction::West, 2)},
        {Kind::Yoyo, {1, 1}, Direction::East, 2, Ability::lane(Direction::East)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attack(c.kind, c.from.x, c.from.y, c.direction, c.distance), c.expected) << name(c.kind);
    // The distance of a lob and the variant of an ability both count in comparisons, so the table
    // cannot pass on a partial match.
    EXPECT_NE(Ability::lob(Direction::West, 2), Ability::lob(Direction::West, 3));
    EXPECT_NE(Ability::lane(Direction::West), Ability::gust(Direction::West, 0));
}

// The letter comes from y and the number from x + 1, so x 9, y 2 reads C10.
TEST(Positions, Names) {
    struct Case {
        Pos pos;
        const char* name;
    };
    // The corners of the largest recommended board, 15 by 15.
    const Case cases[] = {{{0, 0}, "A1"}, {{14, 0}, "A15"}, {{0, 14}, "O1"}, {{14, 14}, "O15"},
                          {{2, 0}, "A3"}, {{9, 2}, "C10"}};
    for (const auto& c : cases) EXPECT_EQ(c.pos.name(), c.name);
    // The debug form prints raw coordinates and so also works for positions off the board.
    EXPECT_EQ(debug_form(Pos{2, -1}), "Pos { x: 2, y: -1 }");
}

// A 4 x 3 board with water at (1, 0), lava at (2, 0) and abyss at (3, 0).
Match hazard_board() {
    Match m;
    m.size = {4, 3};
    // Tiles are stored row by row, so (x, y) is at index y * 4 + x. Index 4 is therefore (0, 1),
    // the flag base of squad 1.
    m.tiles.assign(12, Tile{});
    m.tiles[1] = {Tile::Water};
    m.tiles[2] = {Tile::Lava};
    m.tiles[3] = {Tile::Abyss};
    m.tiles[4] = Tile::flag_base(1);
    m.turns = {0, 1};
    return m;
}

TEST(Board, TilesAndContains) {
    const Match m = hazard_board();
    EXPECT_EQ(m.tile(1, 0).variant, Tile::Water);
    EXPECT_EQ(m.tile(0, 1), Tile::flag_base(1));
    // Positions outside the board read as a default tile. Checking x on its own matters: (4, 0)
    // would compute index 4, which is inside the vector but belongs to (0, 1).
    for (const Pos off : {Pos{-1, 0}, Pos{4, 0}, Pos{0, 3}, Pos{0, -1}}) {
        EXPECT_EQ(m.tile(off.x, off.y), Tile{}) << off.name();
        EXPECT_FALSE(m.size.contains(off.x, off.y));
    }
    EXPECT_TRUE(m.size.contains(3, 2));
    // Only a flag base's squad takes part in comparing tiles.
    EXPECT_EQ((Tile{Tile::Water, 1}), (Tile{Tile::Water, 2}));
    EXPECT_NE(Tile::flag_base(0), Tile::flag_base(1));
    // The same goes for terrain and items: a squad counts for towers and flags but not for
    // boulders, and the extra values on boots are ignored.
    EXPECT_EQ((TerrainKind{TerrainKind::Boulder, 1}), (TerrainKind{TerrainKind::Boulder, 2}));
    EXPECT_NE(TerrainKind::tower(0), TerrainKind::tower(1));
    EXPECT_EQ((ItemKind{ItemKind::Boots, 1, true, 3}), ItemKind{ItemKind::Boots});
    EXPECT_NE(ItemKind::flag(0), ItemKind::flag(1));
    EXPECT_NE(ItemKind::care_package(true, 2), ItemKind::care_package(false, 2));
}

// Stacks several things on the same tiles to fix who is reported first. Robots come before
// creatures and creatures before terrain; within one kind the lowest index wins. Dead units and
// units without a position are passed over.
TEST(Board, WhatStandsWhere) {
    Match m = hazard_board();
    Bot dead = bot(Kind::Punch);
    dead.hp = 0;
    dead.position = Pos{0, 0};  // a stale position
    Bot alive = bot(Kind::Cannon);
    alive.position = Pos{0, 0};
    m.robots = {dead, alive};
    m.creatures = {{.hp = 0, .position = Pos{1, 1}}, {.hp = 2, .position = Pos{1, 1}},
                   {.hp = 2, .position = std::nullopt}, {.hp = 2, .position = Pos{0, 0}}};
    m.terrain = {{.hp = 2, .kind = {TerrainKind::IceBlock}, .pos = {0, 0}},
                 {.hp = 2, .kind = TerrainKind::tower(1), .pos = {2, 2}},
                 {.hp = 1, .kind = {TerrainKind::Boulder}, .pos = {2, 2}}};
    m.items = {{.kind = {ItemKind::Shield}, .pos = {1, 2}}, {.kind = {ItemKind::Boots}, .pos = {1, 2}}};

    // Index 1, because robot 0 is dead even though it still has this position. The result counts
    // from the start of the full list, dead robots included.
    EXPECT_EQ(m.occupied(0, 0), 1u);
    EXPECT_EQ(m.unit_at(0, 0), Unit::robot(1));
    EXPECT_EQ(m.piece_at(0, 0), Piece::robot(1));
    EXPECT_EQ(m.unit_at(1, 1), Unit::creature(1));
    EXPECT_EQ(m.piece_at(2, 2), Piece::terrain_piece(TerrainKind::tower(1), {2, 2}));
    EXPECT_EQ(m.terrain_at(2, 2), 1u);
    EXPECT_EQ(m.item_at(1, 2), 0u);
    EXPECT_EQ(m.item_at(0, 0), std::nullopt);
    EXPECT_EQ(m.piece_at(3, 1), std::nullopt);
    EXPECT_EQ(m.hp(Unit::robot(1)), 3);
    // Health is looked up by index alone, so a creature without a position still has an answer.
    EXPECT_EQ(m.hp(Unit::creature(2)), 2);

    // Killing the units one at a time uncovers the next layer: first creature 3, then the ice
    // block. occupied() looks at robots only and is already empty while the creature still stands
    // there.
    m.robots[1].hp = 0;
    EXPECT_EQ(m.occupied(0, 0), std::nullopt);
    EXPECT_EQ(m.unit_at(0, 0), Unit::creature(3));
    m.creatures[3].hp = 0;
    EXPECT_EQ(m.piece_at(0, 0), Piece::terrain_piece({TerrainKind::IceBlock}, {0, 0}));
}

// Within the order, the slot picks the squad. Slot 3 is past the three entries, so the answer
// falls back to the first seat, which is why swapping turns changes it from 0 to 1.
TEST(Board, ActiveTeam) {
    Match m = hazard_board();
    m.order = {1, 0, 1};
    m.slot = 0;
    EXPECT_EQ(m.active_team(), 1);
    m.slot = 1;
    EXPECT_EQ(m.active_team(), 0);
    m.slot = 3;
    EXPECT_EQ(m.active_team(), 0);
    m.turns = {1, 0};
    EXPECT_EQ(m.active_team(), 1);
}

TEST(Board, IdleReasons) {
    struct Case {
        const char* what;
        Unit unit;
        Pos at;
        std::vector<TileEffect> effects;
        std::optional<IdleReason> expected;
    };
    const TileEffect smoke{.kind = EffectKind::Smoke, .pos = {1, 0}};
    const TileEffect fire{.kind = EffectKind::Fire, .pos = {1, 0}};
    const TileEffect smoke_on_ground{.kind = EffectKind::Smoke, .pos = {0, 1}};
    // These indexes must match the lists filled in the loop below: robot 0 has no upgrades, robot
    // 1 has the hover jets and robot 2 the gas mask.
    const auto plain = Unit::robot(0), hover = Unit::robot(1), masked = Unit::robot(2), creature = Unit::creature(0);
    const Case cases[] = {
        {"robot on ground", plain, {0, 2}, {}, std::nullopt},
        {"robot on a flag base", plain, {0, 1}, {}, std::nullopt},
        {"robot on water", plain, {1, 0}, {}, IdleReason::Stranded},
        {"robot on lava", plain, {2, 0}, {}, IdleReason::Stranded},
        {"robot on the abyss", plain, {3, 0}, {}, IdleReason::Stranded},
        {"off the board", plain, {-1, 0}, {}, std::nullopt},
        {"hover jets on water", hover, {1, 0}, {}, std::nullopt},
        {"hover jets in smoke on water", hover, {1, 0}, {smoke}, IdleReason::Smoke},
        {"gas mask in smoke on water", masked, {1, 0}, {smoke}, IdleReason::Stranded},
        {"gas mask in smoke", masked, {0, 1}, {smoke_on_ground}, std::nullopt},
        {"creature in smoke", creature, {0, 1}, {smoke_on_ground}, IdleReason::Smoke},
        {"creature on water", creature, {1, 0}, {}, IdleReason::Stranded},
        {"fire keeps no one idle", hover, {1, 0}, {fire}, std::nullopt},
        {"smoke behind fire is not seen", hover, {1, 0}, {fire, smoke}, std::nullopt},
    };
    for (const auto& c : cases) {
        Match m = hazard_board();
        m.robots = {bot(Kind::Punch), bot(Kind::Cannon, bits({1, 5})), bot(Kind::Sniper, bits({2}))};
        m.creatures = {{.hp = 2}};
        m.effects = c.effects;
        // The position is passed in rather than read from the unit, so one can ask about a tile
        // before anyone stands on it; these units are never given a position.
        EXPECT_EQ(m.idle_at(c.unit, c.at.x, c.at.y), c.expected) << c.what;
    }
}

TEST(Board, StillInTheMatch) {
    Match m = hazard_board();
    Bot a = bot(Kind::Punch);
    a.team = 0;
    a.position = Pos{0, 2};
    Bot b = bot(Kind::Punch);
    b.team = 1;
    b.hp = 0;
    // Like b this robot is dead, but with a round set for its return, and that alone keeps its
    // squad in the match.
    Bot c = b;
    c.respawn_round = 4;
    m.robots = {a, b};
    EXPECT_TRUE(m.in_match(0));
    EXPECT_FALSE(m.in_match(1));
    m.robots.push_back(c);
    EXPECT_TRUE(m.in_match(1));

    // In this mode a squad needs its tower. Squad 0 still has a living robot but no tower and is
    // out, while squad 1 stays in. With tower_eliminates off, the living robot counts again.
    m.mode = Mode::TowerDefense;
    m.terrain = {{.hp = 8, .kind = TerrainKind::tower(1), .pos = {3, 2}}};
    EXPECT_FALSE(m.in_match(0));  // its tower is gone
    EXPECT_TRUE(m.in_match(1));
    m.settings.tower_eliminates = false;
    EXPECT_TRUE(m.in_match(0));
}

TEST(Board, MatchesCompareAsValues) {
    Match m = hazard_board();
    m.robots = {bot(Kind::Punch), bot(Kind::Yoyo)};
    // Filled so that the changes below have a robot, an action and an empty command slot to work
    // on.
    m.actions = {{Unit::robot(0), Ability::lane(Direction::East), 0}};
    m.commands = {CommandSlot{.robot = 1, .action = Ability::burst()}, std::nullopt};
    const Match copy = m;
    EXPECT_EQ(copy, m);

    // Each entry alters one thing, at various depths: a plain field, an element of a vector, a
    // nested struct or an optional. A field left out of the comparison shows up as a change that
    // still compares equal, so a new field of Match is covered only once it has an entry here.
    const std::vector<void (*)(Match&)> changes = {
        [](Match& x) { x.seed = 1; },
        [](Match& x) { x.robots[1].upgrades = 1; },
        [](Match& x) { x.robots[0].position = Pos{0, 0}; },
        [](Match& x) { x.tiles[5] = {Tile::Ice}; },
        [](Match& x) { x.settings.tower_health = 9; },
        [](Match& x) { x.order_balance.pairs.push_back(1); },
        [](Match& x) { x.commands[1] = CommandSlot{}; },
        [](Match& x) { x.actions[0].ability = Ability::lane(Direction::West); },
        [](Match& x) { x.purchases.push_back({0, 1}); },
        [](Match& x) { x.ending = Ending::Points; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Starts from a fresh copy each time, so one detected change cannot cover for the next.
        Match changed = copy;
        changes[i](changed);
        EXPECT_NE(changed, m) << "change " << i;
    }
}

TEST(Names, DebugAndWireForms) {
    EXPECT_EQ(debug_name(Phase::AwaitAct), "AwaitAct");
    EXPECT_EQ(debug_name(Diagonal::NorthEast), "NorthEast");
    EXPECT_EQ(debug_name(CreatureKind::Shardback), "Shardback");
    // The wire name cannot be derived from the enumerator: Lurker becomes rift_lurker, not lurker.
    EXPECT_EQ(wire_name(CreatureKind::Lurker), "rift_lurker");
    EXPECT_EQ(wire_name(Map::VoidStage), "void_stage");
    EXPECT_EQ(wire_name(Ending::Surrender), "surrender");
    EXPECT_EQ(debug_name(Kind::ChainLightning), "ChainLightning");
    EXPECT_EQ(wire_name(Kind::Yoyo), "yoyo");
}

}  // namespace
}  // namespace zorv_rules::rules
