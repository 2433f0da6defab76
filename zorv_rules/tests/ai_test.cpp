// The computer opponent: decisions and their application, placement, order choice, aims and
// objectives, upgrade choice, and the weights of previewed attacks.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../tools/computer_play.hpp"
#include "geometry_board.hpp"
#include "zorv_rules/ai.hpp"
#include "zorv_rules/ai/evaluate.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::ai {
namespace {

using namespace rules;
using namespace rules::testing;
namespace fb = fallback;
namespace ev = evaluate;

// Squad 0 holds the first slot of a two-slot command order.
Match commanding(Match m) {
    // Takes the match by value and returns the changed copy, so the argument must be assigned
    // back, as in m = commanding(m). Squad 1 gets the second slot, and no command is recorded in
    // either.
    m.phase = Phase::Command;
    m.round = 1;
    m.order = {0, 1};
    m.slot = 0;
    m.commands.assign(m.order.size(), std::nullopt);
    // The flags run parallel to robots and are sized from the robots present now. A bot added
    // afterwards has no flag, so call this once the pieces are on the board, or call it again.
    m.used.assign(m.robots.size(), false);
    return m;
}

// Eight rows of eight plain tiles. Positions are written at(column, row), with row 0 at the north
// edge and row 7 at the south edge.
Match open8() { return board({"........", "........", "........", "........", "........", "........", "........", "........"}); }

// ---- Decisions and their application ----

TEST(Move, RefusedOutsideItsPhaseAndLeavesTheMatchUnchanged) {
    Match m = open8();
    add_bot(m, Kind::Punch, 0, at(1, 1));
    add_bot(m, Kind::Punch, 1, at(6, 6));
    m.phase = Phase::Deploy;
    // Copied after the phase is set, so the final comparison shows that neither refused move
    // changed anything before it was turned down.
    const Match before = m;
    EXPECT_FALSE(Move{Move::Pass{}}.apply(m));
    // The second pair of parentheses is needed because the preprocessor does not treat braces as
    // grouping. Without it the commas in the order would split this into several macro arguments.
    EXPECT_FALSE((Move{Move::Order{0, 1, 2, Ability::lane(Direction::North), std::nullopt}}.apply(m)));
    EXPECT_EQ(m, before);
}

TEST(Move, PassUsesOneSlotUnlessARedeployIsDue) {
    Match m = commanding(open8());
    add_bot(m, Kind::Punch, 0, at(1, 1));
    add_bot(m, Kind::Punch, 1, at(6, 6));
    // The first call ran on an empty board and left used empty. This one sizes it for the two
    // robots just added.
    m = commanding(m);
    // Copied before the pass below, so this match still has squad 0 on slot 0 for the redeploy
    // half of the test.
    Match waiting = m;
    EXPECT_TRUE(Move{Move::Pass{}}.apply(m));
    EXPECT_EQ(m.slot, 1u);

    // A destroyed robot whose respawn round has come must be placed before anything else.
    waiting.robots.push_back(waiting.robots[0]);
    // The appended robot is a copy of robot 0, so it belongs to squad 0, which holds the slot. No
    // position, no hit points and a respawn round equal to the current round 1 together make its
    // redeploy due.
    waiting.robots.back().position.reset();
    waiting.robots.back().hp = 0;
    waiting.robots.back().respawn_round = 1;
    // Keeps used as long as robots, since a third robot has just been appended.
    waiting.used.push_back(false);
    const Match before = waiting;
    EXPECT_FALSE(Move{Move::Pass{}}.apply(waiting));
    EXPECT_EQ(waiting, before);
    // The placement choice also answers in the command phase when a redeploy is due, and it must
    // name the robot that blocked the pass: index 2, the appended one.
    const auto place = fb::placement(waiting);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->robot, 2u);
    EXPECT_TRUE(place->move().apply(waiting));
}

TEST(Move, LineNames) {
    struct Case { Direction d; std::uint8_t index; const char* name; };
    // East and West lanes are named after a row, lettered from A; North and South lanes after a
    // column, numbered from 1. The index counts from 0, so row 3 is D and column 9 reads as column
    // 10.
    constexpr Case kCases[] = {
        {Direction::East, 0, "along row A"},   {Direction::West, 3, "along row D"},
        {Direction::North, 0, "down column 1"}, {Direction::South, 9, "down column 10"},
    };
    for (const auto& c : kCases) EXPECT_EQ(line_name(c.d, c.index), c.name);
}

// ---- Placement ----

Match deploying(std::vector<Kind> kinds) {
    // Builds a deploy phase in which squad 0 holds three slots and owns one robot of each given
    // kind, none of them on the board yet. Robot indices follow the order of kinds.
    Match m = open8();
    for (const Kind k : kinds) {
        add_bot(m, k, 0, at(0, 0));
        // The helper needs a tile to add a robot, so (0, 0) is borrowed and given up at once. A
        // robot without a position is what the deploy phase counts as still to be placed.
        m.robots.back().position.reset();
    }
    m.phase = Phase::Deploy;
    m.order = {0, 0, 0};
    // One empty entry for each of the three slots in order; the two lists must stay the same
    // length.
    m.deployment.assign(3, std::nullopt);
    m.settings = Settings::defaults(Mode::Elimination, 2);
    return m;
}

TEST(Placement, LowestKindFirstAndTheBottomRightCornerBeforeAnyOpponent) {
    Match m = deploying({Kind::Cannon, Kind::Punch});
    // With no opponent on the board the score is the distance to the bottom right corner, which is
    // 0 at (7, 7), the last tile in row order.
    const auto p = fb::placement(m);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->robot, 1u);  // the punch robot, kind 0, though listed second
    EXPECT_EQ(at(p->x, p->y), at(7, 7));
}

TEST(Placement, FourTilesFromTheNearestOpponent) {
    Match m = deploying({Kind::Punch});
    add_bot(m, Kind::Cannon, 1, at(5, 5));
    // Worked through for the opponent at (5, 5): row 0 comes no nearer than 5 tiles, at (5, 0),
    // which scores |5 - 4| = 1. Row 1 has its first tile at exactly 4 in (5, 1).
    const auto p = fb::placement(m);
    ASSERT_TRUE(p);
    // The first tile in row order at distance 4 scores 0.
    EXPECT_EQ(at(p->x, p->y), at(5, 1));
    EXPECT_TRUE(p->move().apply(m));
}

TEST(Placement, NothingToPlaceInTheCommandPhase) {
    Match m = open8();
    add_bot(m, Kind::Punch, 0, at(1, 1));
    add_bot(m, Kind::Punch, 1, at(6, 6));
    // Both robots stand on the board, so no redeploy is due and there is nothing for the choice to
    // return.
    EXPECT_FALSE(fb::placement(commanding(m)));
}

// The choice as first written, asking `can_place` tile by tile; the one-pass placement must
// choose the same robot and tile everywhere.
std::optional<fb::Placement> placement_tile_by_tile(const Match& m) {
    std::optional<std::size_t> robot;
    // Stops at the first kind that has an undeployed robot, so kind order decides before the
    // robot's index does.
    for (std::size_t k = 0; k < kKinds && !robot; ++k) robot = m.undeployed(static_cast<Kind>(k));
    if (!robot) return std::nullopt;
    std::vector<Pos> enemies;
    for (const auto& b : m.robots)
        if (b.living() && b.team != m.active_team()) enemies.push_back(*b.position);
    std::optional<fb::Placement> best;
    int best_score = 0;
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            if (!m.can_place(x, y)) continue;
            // This corner distance counts only when there are no opponents, because the first pass
            // of the loop below replaces it whatever its value.
            int score = (m.size.width - 1 - x) + (m.size.height - 1 - y);
            for (std::size_t e = 0; e < enemies.size(); ++e) {
                // The smallest gap to a distance of 4 over the opponents wins. For tile (1, 1)
                // with opponents at (5, 5) and (0, 0) the distances are 8 and 2, the gaps 4 and 2,
                // and the score 2. A tile 4 away from one opponent scores 0 even with another
                // right beside it.
                const int s = std::abs(std::abs(x - enemies[e].x) + std::abs(y - enemies[e].y) - 4);
                if (e == 0 || s < score) score = s;
            }
            // The strict comparison keeps the earlier tile on a tie, which makes row order part of
            // the result that the fast version must match.
            if (!best || score < best_score) {
                best = fb::Placement{*robot, x, y};
                best_score = score;
            }
        }
    return best;
}

TEST(Placement, OnePassChoosesAsTileByTile) {
    sim::PlayOptions options;
    options.min_side = 6;
    options.max_side = 18;
    options.max_squads = 6;
    options.check = false;
    std::size_t deployments = 0, redeployments = 0;
    for (std::uint64_t seed = 1; seed <= 100; ++seed) {
        sim::RandomPlay play(seed, options);
        Match m = play.build();
        // The step is played in the loop condition, so a position is compared after the move that
        // led to it, and a game that cannot go on ends the loop early.
        for (int step = 0; step < 400 && play.step(m); ++step) {
            // Every redeploy, and one deployment step in four, against the slow scan.
            if (m.phase == Phase::Deploy ? step % 4 != 0 : !m.must_redeploy()) continue;
            std::vector<Pos> tiles;
            // Collected row by row because the vectors are compared element by element:
            // placeable() must return the same tiles and in the same order.
            for (std::int8_t y = 0; y < m.size.height; ++y)
                for (std::int8_t x = 0; x < m.size.width; ++x)
                    if (m.can_place(x, y)) tiles.push_back({x, y});
            ASSERT_EQ(m.placeable(), tiles) << "seed " << seed << " step " << step;
            ASSERT_EQ(fb::placement(m), placement_tile_by_tile(m)) << "seed " << seed << " step " << step;
            // The conditional yields one of the two counters itself, so the increment lands on the
            // one that fits the phase.
            ++(m.phase == Phase::Deploy ? deployments : redeployments);
        }
    }
    // Guards against an empty success. If the random games stopped reaching these situations, the
    // comparisons above would pass without having tested much.
    EXPECT_GT(deployments, 250u);
    EXPECT_GT(redeployments, 50u);
}

// ---- Scoring previewed attacks ----

// Attacker 0 and ally 1 of squad 0; enemy 2, flag carrier 3, payload carrier 4 of squad 1;
// one slime; towers of both squads.
Match cast(Kind attacker) {
    // The order of the add calls fixes the indices that the scoring cases use, such as
    // Piece::robot(3) for the flag carrier. Inserting a bot anywhere but at the end would shift
    // them.
    Match m = open8();
    add_bot(m, attacker, 0, at(1, 1));
    add_bot(m, Kind::Punch, 0, at(2, 1));
    add_bot(m, Kind::Punch, 1, at(5, 5));
    add_bot(m, Kind::Punch, 1, at(6, 5));
    // back() is the robot added just above, so the flag and payload lines must directly follow
    // their add_bot calls.
    m.robots.back().flag = 0;
    add_bot(m, Kind::Punch, 1, at(6, 6));
    m.robots.back().payload = true;
    add_creature(m, CreatureKind::Slime, at(3, 3));
    m.terrain.push_back(Terrain{5, TerrainKind::tower(0), at(0, 7)});
    m.terrain.push_back(Terrain{5, TerrainKind::tower(1), at(7, 0)});
    add_rock(m, TerrainKind::Boulder, at(4, 4));
    return m;
}

TEST(Scoring, PieceWorth) {
    const Match m = cast(Kind::Punch);
    struct Case { std::optional<Piece> piece; std::int32_t worth; };
    // Worth is signed as squad 0 sees it: its own pieces count negative and opposing ones
    // positive. A robot or tower is worth 10, a robot carrying a flag or the payload 20, a
    // creature 3, and a boulder or no piece at all 0.
    const Case kCases[] = {
        {std::nullopt, 0},
        {Piece::robot(0), -10},
        {Piece::robot(1), -10},
        {Piece::robot(2), 10},
        {Piece::robot(3), 20},
        {Piece::robot(4), 20},
        {Piece::creature(0), 3},
        {Piece::terrain_piece(TerrainKind::tower(0), at(0, 7)), -10},
        {Piece::terrain_piece(TerrainKind::tower(1), at(7, 0)), 10},
        {Piece::terrain_piece(TerrainKind{TerrainKind::Boulder, 0}, at(4, 4)), 0},
    };
    for (std::size_t k = 0; k < std::size(kCases); ++k)
        EXPECT_EQ(fb::piece_worth(m.robots, 0, kCases[k].piece), kCases[k].worth) << "case " << k;
}

TEST(Scoring, HitValue) {
    struct Case {
        const char* name;
        Kind attacker;
        Piece struck;
        // The cases below fill these fields by position. Adding or reordering a flag here still
        // compiles but silently changes the meaning of every row, so both must be edited together.
        std::uint8_t damage = 0;
        bool pushed_off = false, wall_hit = false, pulled = false, swapped = false;
        bool thrown = false, dies = false, shielded_ally = false, struck_has_buff = false;
        std::int32_t value;
    };
    // The values build on the worth of the struck piece. Going over the edge doubles it, 10 to 20
    // and 20 to 40 for a carrier. A wall hit moves a robot's 10 to 12, with the sign of its side,
    // but leaves a creature at 3. A strike without damage is worth 0 unless it pulls, swaps, comes
    // from a taser or shields an ally.
    const Case kCases[] = {
        {"enemy pushed off", Kind::Punch, Piece::robot(2), 1, true, false, false, false, false, false, false, false, 20},
        {"carrier pushed off", Kind::Punch, Piece::robot(3), 1, true, false, false, false, false, false, false, false, 40},
        {"own pushed off", Kind::Punch, Piece::robot(1), 1, true, false, false, false, false, false, false, false, -20},
        {"enemy against the wall", Kind::Punch, Piece::robot(2), 1, false, true, false, false, false, false, false, false, 12},
        {"own against the wall", Kind::Punch, Piece::robot(1), 1, false, true, false, false, false, false, false, false, -12},
        {"creature against the wall", Kind::Punch, Piece::creature(0), 1, false, true, false, false, false, false, false, false, 3},
        {"harmless strike", Kind::Cannon, Piece::robot(2), 0, false, false, false, false, false, false, false, false, 0},
        {"pull of a survivor", Kind::Cannon, Piece::robot(2), 0, false, false, true, false, false, false, false, false, 10},
        {"swap with a survivor", Kind::Cannon, Piece::robot(2), 0, false, false, false, true, false, false, false, false, 2},
        {"own swapped", Kind::Cannon, Piece::robot(1), 0, false, false, false, true, false, false, false, false, -2},
        {"thrown to its death", Kind::Toss, Piece::robot(2), 2, false, false, false, false, true, true, false, false, 20},
        {"creature destroyed in place", Kind::Cannon, Piece::creature(0), 1, false, false, false, false, false, true, false, false, 3},
        {"zero-damage taser", Kind::Taser, Piece::robot(2), 0, false, false, false, false, false, false, false, false, 10},
        {"bare ally shielded", Kind::Shield, Piece::robot(1), 0, false, false, false, false, false, false, true, false, 4},
        {"buffed ally shielded", Kind::Shield, Piece::robot(1), 0, false, false, false, false, false, false, true, true, 0},
    };
    for (const auto& c : kCases) {
        Match m = cast(c.attacker);
        // Both shielding cases strike robot 1, so that is where the buff goes. It is set before
        // the copy is taken and so is present before and after the strike.
        if (c.struck_has_buff) m.robots[1].buff = Buff::Angry;
        // hit_value compares two states: m stands for the match before the strike and copy for the
        // match after it.
        Match copy = m;
        if (c.dies) {
            // Death is shown in two ways here: a robot loses its position, while a creature keeps
            // its place and has no hit points left.
            if (c.struck.variant == Piece::Robot) copy.robots[c.struck.index].position.reset();
            else copy.creatures[c.struck.index].hp = 0;
        }
        AttackEvent e;
        e.struck = c.struck;
        e.damage = c.damage;
        e.pushed_off = c.pushed_off;
        e.wall_hit = c.wall_hit;
        e.pulled = c.pulled;
        e.swapped = c.swapped;
        // The landing tile lies outside the 8 by 8 board. The one case that uses it also marks the
        // robot as dead, so the strike scores like a push over the edge, 20.
        if (c.thrown) e.thrown_to = at(9, 9);
        e.shielded_ally = c.shielded_ally;
        EXPECT_EQ(fb::hit_value(m.robots, copy, 0, e), c.value) << c.name;
    }
}

TEST(Scoring, LaidFireCountsRobotsThatNewlyBurn) {
    struct Case { std::size_t robot; bool burning_before; std::int32_t value; };
    // An opponent set alight counts 6 and one of squad 0's own robots -6. One that was burning
    // already counts 0, because nothing about it changed.
    constexpr Case kCases[] = {{2, false, 6}, {2, true, 0}, {1, false, -6}};
    for (const auto& c : kCases) {
        Match m = cast(Kind::Torch);
        if (c.burning_before) m.robots[c.robot].debuff = Debuff::Burn;
        Match copy = m;
        copy.robots[c.robot].debuff = Debuff::Burn;
        AttackEvent e;
        // The fire covers just the tile of the robot under test, and the event strikes no piece,
        // so the whole value comes from the laid effect.
        e.laid = LaidEffect{EffectKind::Fire, {*m.robots[c.robot].position}};
        EXPECT_EQ(fb::event_value(m, copy, 0, e), c.value) << c.robot << " " << c.burning_before;
    }
}

TEST(Scoring, StrandingsAndRecoil) {
    Match m = cast(Kind::Cannon);
    Match copy = m;
    // Tiles are stored row by row, so (5, 5) on a board 8 wide is index 5 + 8 * 5 = 45, the tile
    // of robot 2.
    copy.tiles[5 + 8 * 5] = Tile{Tile::Water, 0};  // the enemy now stands in water
    copy.creatures[0].hp = 0;                       // the slime is gone in smoke
    copy.creatures[0].position.reset();
    copy.effects.push_back(TileEffect{3, EffectKind::Smoke, at(3, 3), 0});
    // Two changes between the states add up: 4 for the opponent left in water and 3, a creature's
    // worth, for the slime.
    EXPECT_EQ(fb::strandings(m, copy, 0), 4 + 3);

    AttackEvent spines;
    spines.struck = Piece::creature(0);
    spines.damage = 1;
    spines.recoil = 2;
    // The same match serves as before and after, so only the event counts: 3 for the struck slime
    // less 8 for a recoil of 2, which gives -5.
    EXPECT_EQ(fb::event_value(m, m, 0, spines), 3 - 8);
}

TEST(Scoring, CarePackages) {
    Match m = open8();
    const auto r = add_bot(m, Kind::CarePackage, 0, at(2, 2));
    add_bot(m, Kind::Berserker, 0, at(4, 2));
    m.robots[1].buff = Buff::Angry;
    add_creature(m, CreatureKind::Slime, at(6, 6));
    add_bot(m, Kind::Punch, 1, at(7, 0));
    // The hurt robot is the package itself, which makes its own tile (2, 2) a target worth calling
    // on.
    m.robots[r].hp -= 1;
    struct Case { Pos target; std::int32_t value; };
    // The hurt caller is worth 8 and the empty tile (5, 5) is worth 4. The slime's tile gives 0,
    // and so does (4, 2), where the mate is unhurt and already has a buff.
    constexpr Case kCases[] = {{{2, 2}, 8}, {{5, 5}, 4}, {{6, 6}, 0}, {{4, 2}, 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(fb::ability_value(m, r, 2, 2, Ability::call(c.target)), c.value) << c.target.name();
}

TEST(Scoring, EmptyBeamAndRepairAreWorthNothing) {
    Match m = open8();
    const auto laser = add_bot(m, Kind::Laser, 0, at(0, 0));
    EXPECT_EQ(fb::ability_value(m, laser, 0, 0, Ability::lane(Direction::East)), 0);
    // The laser is at full health, so a repair would restore nothing.
    EXPECT_EQ(fb::ability_value(m, laser, 0, 0, Ability::repair()), 0);
    // Puts something in the beam's path along row 0. Reaching a rock still adds no value, so the
    // result stays 0.
    add_rock(m, TerrainKind::VolcanicRock, at(3, 0), 1);
    const Match before = m;
    EXPECT_EQ(fb::ability_value(m, laser, 0, 0, Ability::lane(Direction::East)), 0);
    EXPECT_EQ(m, before);  // previews never touch the match
}

TEST(Scoring, BurstIsFourSingleStrikes) {
    Match m = open8();
    // The robot stays at (5, 5) throughout. ability_value takes the tile to act from as separate
    // arguments, so a destination can be valued without moving there.
    const auto push = add_bot(m, Kind::Push, 0, at(5, 5));
    add_bot(m, Kind::Cannon, 1, at(3, 2));
    add_bot(m, Kind::Cannon, 1, at(4, 3));
    // Valued from (3, 3): each neighbour is pushed a tile for no damage, 10 apiece.
    EXPECT_EQ(fb::ability_value(m, push, 3, 3, Ability::burst()), 20);
    // From (3, 1) the robot north of it is pushed against the cliff wall: 12, plus the one south.
    add_bot(m, Kind::Cannon, 1, at(3, 0));
    // The robots at (3, 0) and (3, 2) are the neighbours now. The one at (4, 3) took part in the
    // previous sum but is out of reach from here.
    EXPECT_EQ(fb::ability_value(m, push, 3, 1, Ability::burst()), 12 + 10);
}

// ---- Aims, objectives and distance fields ----

TEST(Aims, LobsOnlyAtUnitsAndTowersAndWindOnlyAtOthers) {
    Match m = open8();
    const auto art = add_bot(m, Kind::Artillery, 0, at(0, 1));
    add_bot(m, Kind::Punch, 1, at(0, 3));
    add_rock(m, TerrainKind::Boulder, at(3, 0));
    m.terrain.push_back(Terrain{5, TerrainKind::tower(1), at(0, 5)});
    // From (0, 0): its own current tile (0, 1) and the boulder are dropped.
    const std::vector<Ability> lobs = {Ability::lob(Direction::South, 3), Ability::lob(Direction::South, 5)};
    EXPECT_EQ(ev::aims(m, art, 0, 0), lobs);

    Match alone = open8();
    const auto wind = add_bot(alone, Kind::WindTunnel, 0, at(2, 2));
    // The wind robot is the only unit on this board, and it is no target for its own gusts.
    EXPECT_TRUE(ev::aims(alone, wind, 2, 2).empty());
    add_creature(alone, CreatureKind::Slime, at(5, 6));
    // Here the number names a lane, not a distance: column 5 for North and South, row 6 for East
    // and West. All four run through the slime at (5, 6).
    const std::vector<Ability> gusts = {Ability::gust(Direction::North, 5), Ability::gust(Direction::East, 6),
                                        Ability::gust(Direction::South, 5), Ability::gust(Direction::West, 6)};
    EXPECT_EQ(ev::aims(alone, wind, 2, 2), gusts);
}

TEST(Aims, CarePackageTargetsMatesInNeedThenNearbyLandings) {
    Match m = open8();
    const auto pkg = add_bot(m, Kind::CarePackage, 0, at(0, 0));
    add_bot(m, Kind::Punch, 0, at(4, 4));
    m.robots[1].hp -= 1;
    const auto got = ev::aims(m, pkg, 0, 0);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), Ability::call(at(4, 4)));
    // Then the three nearest landing tiles of each mate, the caller included.
    ASSERT_EQ(got.size(), 1u + 3u + 3u);
    // Entries 1 to 3 belong to the caller at (0, 0) and go by distance: (1, 0) is one tile away
    // and (2, 0) two. At distance 2, (2, 0) comes before (1, 1) and (0, 2), as in row order.
    EXPECT_EQ(got[1], Ability::call(at(1, 0)));
    EXPECT_EQ(got[3], Ability::call(at(2, 0)));
}

// The order choice keeps one finder per robot for all its destinations: what it keeps must be
// what a fresh one works out on each tile, across computer play with care packages, calls and
// lobs, and again with every robot hurt, when a package's own tile is among its targets.
TEST(Aims, OneFinderForEveryTileAimsAsAFreshOneOnEach) {
    std::size_t packages = 0, targeted = 0, compared = 0;
    const auto compare = [&](const Match& m, std::size_t r) {
        packages += m.robots[r].kind == Kind::CarePackage;
        // Created once, outside the loop, so that anything it wrongly carries over from one tile
        // to the next shows up as a difference from the fresh finder.
        ev::AimFinder reused(m, r);
        for (const Pos d : m.dry_destinations(r)) {
            const auto got = reused.from(d.x, d.y);
            EXPECT_EQ(got, ev::AimFinder(m, r).from(d.x, d.y))
                << "robot " << r << " on " << int{d.x} << "," << int{d.y};
            for (const Ability& a : got) targeted += a.variant == Ability::Call || a.variant == Ability::Lob;
            ++compared;
        }
    };
    for (const Mode mode : {Mode::Elimination, Mode::CaptureTheFlag, Mode::TowerDefense})
        for (const std::uint64_t seed : {3u, 19u}) {
            SCOPED_TRACE(fmt::format("{} seed {}", debug_name(mode), seed));
            sim::ComputerResult result{sim::computer_board(mode, 6, seed, 4, 14), 0, 0, {}};
            // A reference into result, so computer_step moves the stored match forward in place
            // and the loop reads the new phase from it.
            Match& m = result.final_match;
            for (int positions = 0; result.steps < 4000 && positions < 12;) {
                // Positions where a redeploy is due are passed over, since no order can be chosen
                // until the robot is placed. They do not count towards the twelve.
                if (m.phase == Phase::Command && !fb::placement(m)) {
                    ++positions;
                    Match hurt = m;
                    for (auto& b : hurt.robots)
                        if (b.hp > 1) --b.hp;
                    for (std::size_t r = 0; r < m.robots.size(); ++r) {
                        if (!m.can_command(r)) continue;
                        compare(m, r);
                        compare(hurt, r);
                    }
                }
                if (!sim::computer_step(m, result)) break;
                // The loop counts the steps itself, and its limit of 4000 relies on this line.
                ++result.steps;
            }
        }
    // These three checks keep the test from passing on games in which few tiles were compared, or
    // in which no package, call or lob came up.
    EXPECT_GT(compared, 1000u);
    EXPECT_GT(packages, 0u);
    EXPECT_GT(targeted, 0u);
}

TEST(Objectives, ByMode) {
    // A carrier heads only for its own base.
    Match flags = board({"0.......", "........", "........", "........", "........", "........", "........", ".......1"});
    // The digits in the board rows mark the bases of squads 0 and 1, here at (0, 0) and (7, 7).
    // The carrier holds the flag of squad 1 and must return the single tile (0, 0).
    flags.mode = Mode::CaptureTheFlag;
    const auto carrier = add_bot(flags, Kind::Punch, 0, at(4, 4));
    flags.robots[carrier].flag = 1;
    EXPECT_EQ(ev::objectives(flags, carrier), std::vector<Pos>{at(0, 0)});

    // A payload carried by a mate: its on-board neighbours.
    Match payload = open8();
    payload.mode = Mode::Payload;
    const auto escort = add_bot(payload, Kind::Punch, 0, at(4, 4));
    add_bot(payload, Kind::Punch, 0, at(0, 0));
    payload.robots[1].payload = true;
    // The payload sits in the corner (0, 0), so two of its four neighbours fall off the board and
    // two remain.
    EXPECT_EQ(ev::objectives(payload, escort), (std::vector<Pos>{at(1, 0), at(0, 1)}));

    // Calling and wind robots get no tower lanes; a punch robot the four sides.
    Match towers = open8();
    towers.mode = Mode::TowerDefense;
    const auto storm = add_bot(towers, Kind::Storm, 0, at(1, 1));
    const auto punch = add_bot(towers, Kind::Punch, 0, at(1, 2));
    EXPECT_TRUE(ev::tower_lanes(towers, storm, 4, 4).empty());
    // The order is part of the expectation: north, east, south, then west of (4, 4), the tile
    // passed in and not where the robot stands.
    EXPECT_EQ(ev::tower_lanes(towers, punch, 4, 4), (std::vector<Pos>{at(4, 3), at(5, 4), at(4, 5), at(3, 4)}));
}

TEST(Objectives, DefendingTheBaseOnlyWhenLeadingAloneNearTheEnd) {
    Match m = board({"........", "........", "........", "........", "........", "........", "........", "0......1"});
    m.mode = Mode::CaptureTheFlag;
    m.settings.round_limit = 20;
    m.settings.step_resets_flag = false;
    // Two rounds short of the limit of 20, late enough for a lead to be worth defending. The cases
    // change nothing but the scores.
    m.round = 18;
    const auto r = add_bot(m, Kind::Punch, 0, at(4, 4));
    add_bot(m, Kind::Punch, 1, at(7, 3));
    add_item(m, ItemKind::flag(0), at(0, 7));
    add_item(m, ItemKind::flag(1), at(7, 7));
    struct Case { std::vector<std::uint32_t> scores; std::vector<Pos> objectives; };
    const Case kCases[] = {
        {{1, 0}, {at(0, 6), at(1, 7)}},  // leading alone: guard the base, leave the flag
        {{1, 1}, {at(7, 7)}},            // tied: go for the opposing flag
        {{0, 1}, {at(7, 7)}},
    };
    for (const auto& c : kCases) {
        m.scores = c.scores;
        EXPECT_EQ(ev::objectives(m, r), c.objectives) << c.scores[0] << ":" << c.scores[1];
    }
}

TEST(Objectives, NearestMateSkipsFlagCarriers) {
    Match m = open8();
    add_bot(m, Kind::Punch, 0, at(1, 1));
    add_bot(m, Kind::Punch, 0, at(5, 5));
    m.robots[0].flag = 1;
    const Pos target[] = {at(0, 0)};
    // Robot 0 is 2 tiles from the target and robot 1 is 10 tiles away, so distance alone would
    // pick robot 0. It holds a flag and is passed over.
    EXPECT_EQ(ev::nearest_mate(m, 0, target), 1u);
}

TEST(WalkField, StopsAtPiecesAndReachesNothingWithoutObjectives) {
    Match m = open8();
    const auto r = add_bot(m, Kind::Punch, 0, at(7, 7));
    // Together with the boulder these close off all four sides of (3, 3). The field spreads
    // outwards from the objective, so that one tile is all it can reach.
    for (const Pos p : {at(3, 2), at(4, 3), at(3, 4)}) add_bot(m, Kind::Punch, 1, p);
    add_rock(m, TerrainKind::Boulder, at(2, 3));
    const Pos goal[] = {at(3, 3)};
    const auto field = ev::walk_field(m, goal, r);
    std::size_t reached = 0;
    for (const auto& c : field.cells) reached += c.reached;
    EXPECT_EQ(reached, 1u);
    EXPECT_TRUE(field.at(at(3, 3)).reached);

    const auto none = ev::walk_field(m, {}, r);
    EXPECT_TRUE(std::none_of(none.cells.begin(), none.cells.end(), [](const ev::WalkCell& c) { return c.reached; }));

    // The robot itself never blocks the field.
    const Pos corner[] = {at(7, 5)};
    // One column and two rows separate (7, 5) from (6, 7), hence 3 steps.
    EXPECT_EQ(ev::walk_field(m, corner, r).at(at(6, 7)).distance, 3u);
}

// ---- Order choice ----

TEST(Order, DestinationPenalties) {
    Match m = open8();
    const auto r = add_bot(m, Kind::Punch, 0, at(0, 0));
    // This torch owns the fireproof node, so the burning tile at (2, 2) costs it nothing where the
    // plain robot pays 6.
    const auto proof = add_bot(m, Kind::Torch, 0, at(1, 0), node_with(Kind::Torch, Effect::Fireproof));
    m.effects.push_back(TileEffect{3, EffectKind::Fire, at(2, 2), 1});
    m.mode = Mode::AreaCapture;
    // In this mode a tile inside the area earns a negative penalty, that is, a bonus of 6. (6, 6)
    // lies inside and (7, 7) outside.
    m.area = Area{2, at(5, 5)};
    const std::vector<Pos> threats = {at(3, 3)};
    struct Case { std::size_t robot; Pos at; std::int32_t penalty; };
    const Case kCases[] = {
        {r, at(3, 3), 5}, {r, at(2, 2), 6}, {proof, at(2, 2), 0}, {r, at(6, 6), -6}, {r, at(7, 7), 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(fb::destination_penalty(m, threats, c.robot, c.at), c.penalty) << c.at.name();
}

TEST(Order, CreatureLanesAreThreatened) {
    Match m = open8();
    add_creature(m, CreatureKind::RockGolem, at(2, 2));
    m.actions.push_back(QueuedAction{Unit::creature(0), Ability::lane(Direction::East), std::nullopt});
    // The queued lane threatens the three tiles in front of the golem. Its own tile and the rest
    // of the row, (6, 2) and (7, 2), are left out.
    EXPECT_EQ(fb::creature_threats(m), (std::vector<Pos>{at(3, 2), at(4, 2), at(5, 2)}));
}

TEST(Order, PushesAnOpponentOffTheBoard) {
    Match m = open8();
    const auto punch = add_bot(m, Kind::Punch, 0, at(3, 3));
    add_bot(m, Kind::Cannon, 1, at(3, 7));
    m = commanding(m);
    const auto d = fb::order(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->robot, punch);
    // Standing north of the opponent and striking south sends it over the edge from row 7, which
    // HitValue scores at 20, double a plain hit.
    EXPECT_EQ(d->destination, at(3, 6));
    EXPECT_EQ(d->action, Ability::lane(Direction::South));
    EXPECT_EQ(d->follow_up, std::nullopt);
    EXPECT_TRUE(d->move().apply(m));
}

TEST(Order, DoubleActionRepeatsFromItsOwnTile) {
    Match m = open8();
    // The last argument is a bit mask of owned upgrade nodes. Node 11 gives this cannon the second
    // action that the follow-up below depends on.
    const auto cannon = add_bot(m, Kind::Cannon, 0, at(3, 3), 1u << 11);
    add_bot(m, Kind::Punch, 1, at(3, 0));
    m = commanding(m);
    const auto d = fb::order(m);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->robot, cannon);
    EXPECT_EQ(d->destination, at(3, 3));
    EXPECT_EQ(d->action, Ability::lane(Direction::North));
    EXPECT_EQ(d->follow_up, Ability::lane(Direction::North));
    EXPECT_TRUE(d->move().apply(m));
}

TEST(Order, TiesGoToTheLowerRobot) {
    Match m = open8();
    add_bot(m, Kind::Cannon, 0, at(1, 3));
    add_bot(m, Kind::Cannon, 0, at(6, 3));
    add_bot(m, Kind::Punch, 1, at(3, 0));
    m = commanding(m);
    const auto d = fb::order(m);
    ASSERT_TRUE(d);
    // Both can shoot the enemy for 10 from several tiles; the lower index wins.
    EXPECT_EQ(d->robot, 0u);
    EXPECT_EQ(fb::ability_value(m, 0, d->destination.x, d->destination.y, *d->action), 10);
    EXPECT_TRUE(d->move().apply(m));
}

TEST(Order, CarrierGoesHomeFirstAndOthersTakeFlags) {
    Match m = board({"........", "........", "........", "........", "........", "........", "........", "0......1"});
    m.mode = Mode::CaptureTheFlag;
    add_bot(m, Kind::Punch, 0, at(5, 5));
    add_bot(m, Kind::Punch, 1, at(5, 6));  // the punch robot could hit it
    const auto carrier = add_bot(m, Kind::Cannon, 0, at(0, 4));
    // The carrier is the third robot added and has index 2, so it is chosen over the punch robot
    // next to an opponent because of the flag, not through index order.
    m.robots[carrier].flag = 1;
    m = commanding(m);
    const auto home = fb::order(m);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->robot, carrier);
    EXPECT_EQ(home->destination, at(0, 7));
    EXPECT_EQ(home->follow_up, std::nullopt);
    EXPECT_TRUE(home->move().apply(m));

    Match item = board({"........", "........", "........", "........", "........", "........", "........", "0......1"});
    item.mode = Mode::CaptureTheFlag;
    add_bot(item, Kind::Punch, 0, at(5, 5));
    add_item(item, ItemKind::flag(1), at(7, 7));
    item = commanding(item);
    const auto take = fb::order(item);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->destination, at(7, 7));
    EXPECT_TRUE(take->move().apply(item));
    // Applying the order also picks up the flag on the tile where the walk ends, and the robot
    // records whose flag it holds.
    EXPECT_EQ(item.robots[0].flag, Team{1});
}

TEST(Order, FirstRobotThatReachesThePayloadTakesIt) {
    Match m = open8();
    m.mode = Mode::Payload;
    add_bot(m, Kind::Punch, 0, at(0, 0));
    add_bot(m, Kind::Punch, 0, at(4, 4));
    add_item(m, ItemKind{ItemKind::Payload}, at(5, 6));
    m = commanding(m);
    const auto d = fb::order(m);
    ASSERT_TRUE(d);
    // Robot 1 is 3 tiles from the payload and robot 0 is 11, too far for one walk, so the lower
    // index does not win here. Neither an action nor a follow-up goes with the pickup.
    EXPECT_EQ(*d, (fb::Decision{1, at(5, 6), std::nullopt, std::nullopt}));
    EXPECT_TRUE(d->move().apply(m));
}

TEST(Order, WalkWithNothingToDoAvoidsIceAndRepairsWhenHurt) {
    Match m = board({"........", "........", "..I.....", "........", "........", "........", "........", "........"});
    add_bot(m, Kind::Punch, 0, at(2, 2));
    m = commanding(m);
    const auto idle = fb::order(m);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->destination, at(2, 1));  // the first destination that is not ice
    EXPECT_EQ(idle->action, std::nullopt);

    // The idle order was never applied, so slot 0 is still open and the same robot can be asked
    // again, now with something to repair.
    m.robots[0].hp -= 1;
    const auto hurt = fb::order(m);
    ASSERT_TRUE(hurt);
    EXPECT_EQ(hurt->action, Ability::repair());
    EXPECT_TRUE(hurt->move().apply(m));
}

// ---- Upgrade choice ----

TEST(Upgrades, BranchFilterLeavesOutTheOtherBranch) {
    struct Case { Kind kind; bool second; std::vector<std::string_view> left_out; };
    const Case kCases[] = {
        {Kind::Push, false, {"tailwind", "health_2", "double_action"}},
        {Kind::Smack, false, {"move", "slipstream", "siphon", "shoulder_charge", "haymaker"}},
        {Kind::Siphon, false, {"health", "move", "field_repair", "slipstream", "shoulder_charge", "health_2", "tailwind", "double_action"}},
        {Kind::Scythe, false, {"move", "slipstream", "shoulder_charge", "tailwind", "double_action"}},
        {Kind::Barricade, false, {"outrider"}},
        {Kind::Artillery, true, {"demolisher", "concussive_blast", "damage", "bounty", "barrage"}},
        {Kind::Nail, true, {"range", "demolisher", "range_2", "piercing"}},
        {Kind::Dagger, true, {"ambush", "flurry"}},
        {Kind::Shockwave, true, {"health", "burst_heal", "brace", "field_repair", "tailwind", "health_2", "double_action"}},
    };
    for (const auto& c : kCases) {
        const auto tree = nodes(c.kind);
        std::vector<std::string_view> out;
        // Walks the tree in node order, so left_out must list the ids in that order too.
        for (std::size_t n = 0; n < tree.size(); ++n)
            if (fb::off_branch(c.kind, n, c.second)) out.push_back(tree[n].id);
        EXPECT_EQ(out, c.left_out) << debug_name(c.kind);

        // With energy to spare the choice never offers a node it leaves out.
        Match m = open8();
        add_bot(m, c.kind, 0, at(0, 0));
        m.phase = Phase::Upgrade;
        m.energy = {1000, 0};
        // Buys until nothing more is offered. The energy is ample, so the loop ends when the nodes
        // run out and not the funds.
        while (const auto u = fb::upgrade(m, 0)) {
            EXPECT_FALSE(fb::off_branch(c.kind, u->second, c.second)) << debug_name(c.kind) << " " << u->second;
            // Must be an ASSERT: a refused purchase leaves the match as it was, and the loop would
            // then be offered the same node for ever.
            ASSERT_TRUE(m.upgrade(u->first, u->second));
        }
    }
    // Every other kind buys along both branches.
    Match m = open8();
    add_bot(m, Kind::Cannon, 0, at(0, 0));
    m.phase = Phase::Upgrade;
    m.energy = {1000, 0};
    EXPECT_EQ(fb::branches(Kind::Cannon, false).first, (std::vector<std::size_t>{10, 7, 3, 4, 0}));
    // upgrade returns whether the purchase went through, so the sum counts accepted purchases.
    std::size_t bought = 0;
    while (const auto u = fb::upgrade(m, 0)) bought += m.upgrade(u->first, u->second);
    EXPECT_EQ(bought, nodes(Kind::Cannon).size() - 1);  // all but the excluded final node
}

TEST(Upgrades, BaseValues) {
    Match m = open8();
    const auto air = add_bot(m, Kind::Air, 0, at(0, 0));
    const auto punch = add_bot(m, Kind::Punch, 0, at(1, 0));
    struct Case { std::size_t robot; Mode mode; Effect::Variant effect; std::uint32_t value; };
    // The mode is set afresh for each case. Move rises from 4 to 6 and Courier from 2 to 6 when
    // flags are in play, while Damage depends on the robot: 10 for the air robot and 8 for the
    // punch robot.
    const Case kCases[] = {
        {punch, Mode::Elimination, Effect::Move, 4},       {punch, Mode::CaptureTheFlag, Effect::Move, 6},
        {punch, Mode::Elimination, Effect::Courier, 2},    {punch, Mode::CaptureTheFlag, Effect::Courier, 6},
        {punch, Mode::CaptureTheFlag, Effect::Slipstream, 6}, {air, Mode::Elimination, Effect::Damage, 10},
        {punch, Mode::Elimination, Effect::Damage, 8},     {punch, Mode::Elimination, Effect::Insulated, 10},
        {punch, Mode::Elimination, Effect::Demolisher, 2}, {punch, Mode::Elimination, Effect::Tug, 8},
        {punch, Mode::Elimination, Effect::Brace, 4},      {punch, Mode::Elimination, Effect::LongThrow, 6},
    };
    for (const auto& c : kCases) {
        m.mode = c.mode;
        EXPECT_EQ(fb::base_value(m, m.robots[c.robot], Effect{c.effect, 1}), c.value)
            << debug_name(c.effect) << " " << debug_name(c.mode);
    }
}

TEST(Upgrades, HalfTheBestChildAndTheExclusionBonus) {
    Match m = open8();
    const auto dual = add_bot(m, Kind::DualCannon, 0, at(0, 0));
    const auto values = fb::node_values(m, dual, nullptr);
    EXPECT_EQ(values[11], 8u + 2u);       // DOUBLE ACTION closes off PIERCING SHELLS
    // Half of the child's full value is added, its exclusion bonus included: node 11 is worth 8 +
    // 2 = 10, so node 9 gets 6 + 5 = 11, not 6 + 4.
    EXPECT_EQ(values[9], 6u + 10u / 2u);  // BOUNTY leads only to it
}

TEST(Upgrades, OnlyTheBestNodeIsOfferedAndTiesGoToTheHealthier) {
    Match m = open8();
    add_bot(m, Kind::Punch, 0, at(0, 0));
    add_bot(m, Kind::Punch, 0, at(1, 0));
    m.robots[0].hp -= 1;
    m.phase = Phase::Upgrade;
    m.energy = {0, 0};
    EXPECT_FALSE(fb::upgrade(m, 0));  // even a cheaper node is not tried instead
    m.energy = {10, 0};
    const auto u = fb::upgrade(m, 0);
    ASSERT_TRUE(u);
    // Both robots are of the same kind and own nothing yet, so their nodes score alike. Robot 0 is
    // one point down, so health decides in favour of index 1.
    EXPECT_EQ(u->first, 1u);
}

}  // namespace
}  // namespace zorv_rules::ai

namespace zorv_rules::sim {
namespace {

// Computer against computer on random boards: every mode and squad count reaches Finished
// with every decision accepted, and a board replays to the same end. The 100-per-mode sweep
// is `zorv_sim computer`.
TEST(ComputerPlay, EveryModeAndSquadCountFinishes) {
    for (const Mode mode : {Mode::Elimination, Mode::CaptureTheFlag, Mode::AreaCapture, Mode::TowerDefense, Mode::Payload})
        for (std::size_t squads = 2; squads <= 6; ++squads) {
            // The seed depends on the squad count alone, so the five modes share a seed for a
            // given number of squads.
            const Match board = computer_board(mode, squads, 100 * squads, 6);
            const ComputerResult r = play_computers(board);
            // refused stays empty as long as the rules accept every decision. It is checked before
            // the phase because a refusal would explain a game that did not finish.
            EXPECT_EQ(r.refused, "") << debug_name(mode) << " " << squads;
            EXPECT_EQ(r.final_match.phase, Phase::Finished) << debug_name(mode) << " " << squads;
            // The replay is limited to two squads, which gives one replay for each mode. Equal
            // final matches show that play depends on nothing but the board.
            if (squads == 2) {
                EXPECT_TRUE(play_computers(board).final_match == r.final_match) << debug_name(mode);
            }
        }
}

}  // namespace
}  // namespace zorv_rules::sim
