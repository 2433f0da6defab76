/*
 * Builds matches through the static builders of Match and compares the results with hand-written
 * values: the default practice board, boards made from a map, size, rocks and squad count, and
 * matches changed by a squad list or a mode. The builders chain: with_terrain gives a base match,
 * a test may then set fields such as seed or settings.area_size on it, and with_squads or
 * with_mode derives the match to check. Those fields have to be set before with_mode, since bases
 * and areas are already placed in the match it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace {

using namespace zorv_rules::rules;
using Teams = std::vector<Team>;

TEST(BuildMatch, PracticeBoard) {
    const Match m = Match::make();
    EXPECT_EQ(m.map, Map::EvergreenForest);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(m.size, (Size{8, 8}));
    EXPECT_EQ(m.tiles, std::vector<Tile>(64, Tile{}));
    EXPECT_EQ(m.turns, (Teams{0, 1}));
    // Six entries, one per robot, with the two teams taking turns and team 1 first.
    EXPECT_EQ(m.order, (Teams{1, 0, 1, 0, 1, 0}));
    ASSERT_EQ(m.robots.size(), 6u);
    const Kind kinds[3] = {Kind::Punch, Kind::Cannon, Kind::Air};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m.robots[i].kind, kinds[i % 3]) << i;
        // Robots are stored in blocks of three per team, so robot 4 is team 4 / 3 = 1 and kind 4 %
        // 3 = 1, a Cannon.
        EXPECT_EQ(m.robots[i].team, i / 3) << i;
        EXPECT_EQ(m.robots[i].hp, base_health(kinds[i % 3])) << i;
        EXPECT_FALSE(m.robots[i].position) << i;
    }
    const std::vector<Terrain> boulders = {{2, TerrainKind{TerrainKind::Boulder}, {1, 1}},
                                           {2, TerrainKind{TerrainKind::Boulder}, {6, 1}},
                                           {2, TerrainKind{TerrainKind::Boulder}, {1, 6}},
                                           {2, TerrainKind{TerrainKind::Boulder}, {6, 6}}};
    EXPECT_EQ(m.terrain, boulders);
    EXPECT_EQ(m.phase, Phase::Deploy);
    EXPECT_EQ(m.round, 0u);
    EXPECT_EQ(m.seed, 0u);
    EXPECT_EQ(m.settings.score_to_win, 3u);
    EXPECT_EQ(m.settings.creatures, 0u);
    EXPECT_FALSE(m.settings.respawns);
    EXPECT_EQ(m.used, std::vector<bool>(6, false));
    EXPECT_EQ(m.deployment.size(), 6u);
    EXPECT_EQ(m.energy, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(m.scores, (std::vector<std::uint32_t>{0, 0}));
    // One balance entry per pair of teams: two teams make 2 * 1 / 2 = 1 pair, starting at 0.
    EXPECT_EQ(m.order_balance.pairs, (std::vector<std::int32_t>{0}));
}

TEST(BuildMatch, SquadCountsAndObstacleKinds) {
    // The requested count is clamped to 2..6: 0 and 1 build two squads, 4 stays 4, and 9 builds
    // six.
    struct Case { Map map; std::size_t squads; std::size_t built; TerrainKind::Variant obstacle; };
    const Case cases[] = {
        {Map::EvergreenForest, 0, 2, TerrainKind::Boulder},
        {Map::VolcanicEdge, 1, 2, TerrainKind::VolcanicRock},
        {Map::WildTundra, 4, 4, TerrainKind::IceBlock},
        {Map::VoidStage, 9, 6, TerrainKind::VoidCrystal},
    };
    for (const auto& c : cases) {
        const Pos rocks[] = {{2, 3}};
        const Match m = Match::with_terrain(c.map, 9, 7, rocks, c.squads);
        EXPECT_EQ(m.turns.size(), c.built);
        EXPECT_EQ(m.robots.size(), 3 * c.built);
        EXPECT_EQ(m.order.size(), 3 * c.built);
        // Six squads give 6 * 5 / 2 = 15 pairs, and four give 6.
        EXPECT_EQ(m.order_balance.pairs.size(), c.built * (c.built - 1) / 2);
        EXPECT_EQ(m.settings.score_to_win, c.built + 1);
        EXPECT_EQ(m.settings.area_size, Settings::default_area(c.built));
        ASSERT_EQ(m.terrain.size(), 1u);
        EXPECT_EQ(m.terrain[0].kind.variant, c.obstacle);
        EXPECT_EQ(m.tiles.size(), 63u);
    }
    // A board from outside with no tiles each way still has one.
    EXPECT_EQ(Match::with_terrain(Map::VoidStage, 0, -5, {}, 2).tiles.size(), 1u);
}

TEST(BuildMatch, WithSquadsChangesOnlyListedSquads) {
    Match m = Match::with_terrain(Map::EvergreenForest, 8, 8, {}, 4);
    // Robot 9 is the first of squad 3 (9 / 3). Its health of 1 differs from a fresh Punch's 3, so
    // rebuilding unlisted squads would show.
    m.robots[9].hp = 1;  // squad 3 keeps what it has
    const std::array<Kind, 3> squads[] = {{Kind::Laser, Kind::Yoyo, Kind::Storm},
                                          {Kind::Barricade, Kind::Swap, Kind::Toss}};
    const Match after = Match::with_squads(m, squads);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(after.robots[i].kind, squads[i / 3][i % 3]) << i;
        EXPECT_EQ(after.robots[i].hp, base_health(squads[i / 3][i % 3])) << i;
    }
    for (std::size_t i = 6; i < 12; ++i) EXPECT_EQ(after.robots[i], m.robots[i]) << i;
    // With the old robots put back, the whole match must equal the original, which proves that no
    // other field was touched.
    Match rest = after;
    rest.robots = m.robots;
    EXPECT_EQ(rest, m);
}

TEST(BuildMatch, ModesAndTheirObjects) {
    const Match base = Match::with_terrain(Map::EvergreenForest, 9, 9, {}, 3);
    for (int mode = 0; mode < 5; ++mode) {
        const Mode md = static_cast<Mode>(mode);
        const Match m = Match::with_mode(base, md);
        EXPECT_EQ(m.mode, md);
        // Choosing a mode also sets the turn order again, so it must agree with what the balance
        // yields for that mode.
        EXPECT_EQ(m.order, m.order_balance.deployment(m.turns, md));
        const auto payloads = std::count_if(m.items.begin(), m.items.end(), [](const Item& i) { return i.kind.variant == ItemKind::Payload; });
        EXPECT_EQ(payloads, md == Mode::Payload ? 1 : 0);
        EXPECT_EQ(m.area.has_value(), md == Mode::AreaCapture);
        for (Team t = 0; t < 3; ++t) {
            EXPECT_EQ(m.flag_base(t).has_value(), md == Mode::CaptureTheFlag) << mode;
            if (md == Mode::CaptureTheFlag) {
                EXPECT_TRUE(m.flag_home(t));
            }
            // The kind returned by tower(t) carries the team, so this counts one squad's towers
            // and not the total.
            const auto towers = std::count_if(m.terrain.begin(), m.terrain.end(), [&](const Terrain& p) { return p.kind == TerrainKind::tower(t); });
            EXPECT_EQ(towers, md == Mode::TowerDefense ? 1 : 0) << mode;
        }
    }
    // The payload starts on the centre tile of an odd board.
    const Match payload = Match::with_mode(base, Mode::Payload);
    EXPECT_EQ(payload.items.back().pos, (Pos{4, 4}));
    // The base has no rocks, so the terrain holds towers alone and the check can cover the full
    // list.
    for (const auto& t : Match::with_mode(base, Mode::TowerDefense).terrain) EXPECT_EQ(t.hp, 8);
}

TEST(BuildMatch, TwoSquadsOnASquareBoardGetMirroredBases) {
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        Match m = Match::with_terrain(Map::WildTundra, 10, 10, {}, 2);
        m.seed = seed;
        for (Mode mode : {Mode::CaptureTheFlag, Mode::TowerDefense}) {
            const Match built = Match::with_mode(m, mode);
            std::vector<Pos> bases;
            for (Team t = 0; t < 2; ++t) {
                if (mode == Mode::CaptureTheFlag) bases.push_back(*built.flag_base(t));
                else
                    for (const auto& p : built.terrain)
                        if (p.kind == TerrainKind::tower(t)) bases.push_back(p.pos);
            }
            ASSERT_EQ(bases.size(), 2u);
            // The bases mirror each other across the diagonal: one at (2, 7) needs the other at
            // (7, 2).
            EXPECT_EQ(bases[0], (Pos{bases[1].y, bases[1].x})) << seed;
            // A tile with x equal to y is its own mirror image, so the check above would accept
            // two bases sharing it.
            EXPECT_NE(bases[0], bases[1]) << seed;
        }
    }
}

TEST(BuildMatch, BasesKeepApartOnAnyBoard) {
    // Every squad gets a base on an open tile; two bases never share one.
    for (std::size_t squads = 2; squads <= 6; ++squads)
        for (std::uint64_t seed = 0; seed < 10; ++seed) {
            Match m = Match::with_terrain(Map::VolcanicEdge, 11, 8, std::vector<Pos>{{5, 4}, {2, 2}}, squads);
            m.seed = seed;
            const Match built = Match::with_mode(m, Mode::CaptureTheFlag);
            std::vector<Pos> bases;
            for (Team t = 0; t < squads; ++t) {
                ASSERT_TRUE(built.flag_base(t)) << squads << " " << seed;
                bases.push_back(*built.flag_base(t));
                EXPECT_FALSE(built.terrain_at(bases.back().x, bases.back().y));
            }
            // Sorting by row and then column puts equal positions next to each other, which
            // adjacent_find needs to detect a shared tile.
            std::sort(bases.begin(), bases.end(), [](Pos a, Pos b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            EXPECT_EQ(std::adjacent_find(bases.begin(), bases.end()), bases.end());
        }
    // A board with fewer open tiles than squads leaves the last squads without a base.
    const Match tiny = Match::with_mode(Match::with_terrain(Map::EvergreenForest, 2, 1, {}, 4), Mode::TowerDefense);
    // Two tiles for four squads: two towers are built, and the call still succeeds.
    EXPECT_EQ(tiny.terrain.size(), 2u);
}

TEST(BuildMatch, CaptureAreaClampsToTheBoard) {
    Match m = Match::with_terrain(Map::EvergreenForest, 5, 5, {}, 2);
    // An area of 6 cannot fit on a 5 by 5 board. It shrinks to 5, which leaves (0, 0) as the only
    // corner where it fits.
    m.settings.area_size = 6;
    const Match built = Match::with_mode(m, Mode::AreaCapture);
    ASSERT_TRUE(built.area);
    EXPECT_EQ(built.area->size, 5);
    EXPECT_EQ(built.area->corner, (Pos{0, 0}));
}

TEST(BuildMatch, RecommendedBoardSide) {
    struct Case { std::size_t squads; int side; };
    // The listed sides agree with 2 * squads + 3 once squads is held to 2..6: 3 gives 9, and both
    // 6 and 9 give 15.
    for (const Case c : {Case{0, 7}, Case{2, 7}, Case{3, 9}, Case{6, 15}, Case{9, 15}}) EXPECT_EQ(Size::recommended(c.squads), c.side) << c.squads;
}

}  // namespace
