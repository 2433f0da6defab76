// Flags, payload, towers, care packages and every way a match ends.

#include <gtest/gtest.h>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/rules/random.hpp"

namespace zorv_rules::rules {
namespace {

// Two squads of three on a 6 x 6 ground board, all standing, mid-match.
Match midgame(Mode mode, std::size_t squads = 2) {
    // The fields are filled in by hand, so a test can change any of them before its call. Robots 0
    // to 2 belong to squad 0, 3 to 5 to squad 1, and so on; tests rely on these indices.
    Match m;
    m.size = {6, 6};
    m.tiles.assign(36, Tile{});
    for (std::size_t s = 0; s < squads; ++s) m.turns.push_back(static_cast<Team>(s));
    for (std::size_t i = 0; i < 3 * squads; ++i) {
        Bot b;
        b.team = static_cast<Team>(i / 3);
        b.kind = Kind::Punch;
        b.hp = 3;
        // Each squad fills columns 0 to 2 of its own row, with an empty row between squads: squad
        // 1 stands on (0, 2), (1, 2) and (2, 2). Six rows hold at most three squads, as a fourth
        // would land on row 6, off the board.
        b.position = Pos{static_cast<std::int8_t>(i % 3), static_cast<std::int8_t>(i / 3 * 2)};
        m.robots.push_back(b);
    }
    m.mode = mode;
    m.settings = Settings::defaults(mode, squads);
    m.energy.assign(squads, 0);
    m.scores.assign(squads, 0);
    m.round = 3;
    m.phase = Phase::Resolving;
    // A purchase is left pending so that the victory tests can see it being cleared when a match
    // ends.
    m.purchases = {{0, 1}};
    return m;
}

// Without a respawn round the squad is out for good. With one, its robots are equally dead and off
// the board, but the squad still counts as being in the match.
void knock_out(Match& m, Team team, std::optional<std::uint32_t> respawn = std::nullopt) {
    for (Bot& b : m.robots)
        if (b.team == team) {
            b.hp = 0;
            b.position.reset();
            b.respawn_round = respawn;
        }
}

TEST(Flags, BasesHomesAndDrops) {
    Match m = midgame(Mode::CaptureTheFlag);
    // Tiles are stored row by row, so (x, y) is at index x + 6 * y. The base at (4, 3) has index
    // 22 and the one at (1, 5) index 31, which is why (4, 3) is found first although it is set
    // second.
    m.tiles[1 + 6 * 5] = Tile::flag_base(1);  // (1, 5)
    m.tiles[4 + 6 * 3] = Tile::flag_base(1);  // a second base of the same squad counts for nothing
    m.tiles[5] = Tile::flag_base(0);          // (5, 0)
    EXPECT_EQ(m.flag_base(1), (Pos{4, 3}));   // the first in row order
    EXPECT_EQ(m.flag_base(0), (Pos{5, 0}));
    EXPECT_EQ(m.flag_base(2), std::nullopt);

    EXPECT_FALSE(m.flag_home(0));
    m.return_flag(0);
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0], (Item{ItemKind::flag(0), {5, 0}, std::nullopt}));
    EXPECT_TRUE(m.flag_home(0));
    EXPECT_EQ(m.dropped_flag(0), std::nullopt);

    // The stray flag is put in front of the one at home, so neither query may stop at the first
    // flag of the squad: one must find the copy off the base, the other the copy on it.
    m.items.insert(m.items.begin(), Item{ItemKind::flag(0), {2, 2}, 6});
    EXPECT_EQ(m.dropped_flag(0), (Pos{2, 2}));
    EXPECT_TRUE(m.flag_home(0));

    // Without a base nothing goes home, and any flag lying about counts as dropped.
    m.return_flag(2);
    EXPECT_EQ(m.items.size(), 2u);
    m.items.push_back({ItemKind::flag(2), {3, 3}, std::nullopt});
    EXPECT_EQ(m.dropped_flag(2), (Pos{3, 3}));
    EXPECT_FALSE(m.flag_home(2));
}

TEST(Payload, DropsAndHolds) {
    Match m = midgame(Mode::Payload);
    m.seed = 77;
    m.drop_payload(Pos{4, 4});
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_EQ(m.items[0].pos, (Pos{4, 4}));
    // The question is asked for a given tile: robot 0 really stands on (0, 0), but it would hold
    // the payload if it stood on (4, 4), where the item lies. A robot carrying the payload holds
    // it on a tile without the item too.
    EXPECT_TRUE(m.payload_holds(0, 4, 4));
    EXPECT_FALSE(m.payload_holds(0, 4, 3));
    m.robots[1].payload = true;
    EXPECT_TRUE(m.payload_holds(1, 0, 0));

    // A tile that cannot hold it sends it to the free tiles nearest the centre.
    Match water = midgame(Mode::Payload);
    water.seed = 77;
    water.tiles[5 + 6 * 5] = Tile{Tile::Water};
    // The tile (2, 2) is also where midgame() puts robot 5, so taking the boulder away would not
    // empty it.
    water.terrain.push_back({2, {TerrainKind::Boulder}, {2, 2}});
    water.drop_payload(Pos{5, 5});
    ASSERT_EQ(water.items.size(), 1u);
    // On a 6 x 6 board four tiles are equally near the centre. The three left are listed in row
    // order, because the number drawn is an index into that list; another order would pick another
    // tile from the same seed.
    const std::vector<Pos> centre{{3, 2}, {2, 3}, {3, 3}};  // (2, 2) holds a boulder
    SplitMix64 draw = payload_stream(77);
    EXPECT_EQ(water.items[0].pos, centre[draw.below(3)]);
    // Asking for an unusable tile and asking for none must give the same result: with equal seed,
    // tiles and terrain, both draw from the same candidates.
    Match again = midgame(Mode::Payload);
    again.seed = 77;
    again.tiles = water.tiles;
    again.terrain = water.terrain;
    again.drop_payload(std::nullopt);
    EXPECT_EQ(again.items, water.items);

    // Only ice left: ice will do; nothing left at all: no payload.
    Match ice = midgame(Mode::Payload);
    ice.tiles.assign(36, Tile{Tile::Ice});
    ice.robots.clear();
    ice.drop_payload(std::nullopt);
    EXPECT_EQ(ice.items.size(), 1u);
    Match none = midgame(Mode::Payload);
    none.tiles.assign(36, Tile{Tile::Lava});
    none.drop_payload(std::nullopt);
    EXPECT_TRUE(none.items.empty());

    // The carrying mark is ignored outside payload mode.
    Match other = midgame(Mode::Elimination);
    other.robots[1].payload = true;
    EXPECT_FALSE(other.payload_holds(1, 0, 0));
}

TEST(CarePackages, WhereTheyLand) {
    Match m = midgame(Mode::Elimination);
    EXPECT_TRUE(m.package_lands(4, 4));
    EXPECT_FALSE(m.package_lands(0, 0));  // a robot
    EXPECT_FALSE(m.package_lands(6, 0));  // off the board
    m.tiles[4 + 6 * 4] = Tile{Tile::Water};
    EXPECT_FALSE(m.package_lands(4, 4));
    // The first argument is the robot using the package, the other two the target tile. Robot 1
    // stands on (1, 0) and robot 3, an opponent, on (0, 2).
    EXPECT_TRUE(m.package_reaches(0, 1, 0));   // an ally
    EXPECT_FALSE(m.package_reaches(0, 0, 0));  // itself
    EXPECT_FALSE(m.package_reaches(0, 0, 2));  // an opponent
    m.creatures.push_back({.hp = 2, .kind = CreatureKind::Slime, .position = Pos{3, 3}});
    EXPECT_FALSE(m.package_reaches(0, 3, 3));
}

TEST(Towers, FallOnlyInTowerDefense) {
    Match m = midgame(Mode::TowerDefense);
    // Squad 1 has the only tower, so squad 0 counts as fallen simply because no tower of its own
    // is found. Outside tower defense a missing tower must mean nothing.
    m.terrain.push_back({8, TerrainKind::tower(1), {5, 5}});
    EXPECT_TRUE(m.tower_fallen(0));
    EXPECT_FALSE(m.tower_fallen(1));
    m.mode = Mode::Elimination;
    EXPECT_FALSE(m.tower_fallen(0));
}

// Gathers the three fields that describe an outcome, so one comparison covers them and a failure
// shows them together.
struct Ended {
    Phase phase;
    std::optional<Team> winner;
    std::optional<Ending> ending;
    friend bool operator==(const Ended&, const Ended&) = default;
};

// The test framework uses this to print both sides of a failed comparison; the cast makes the
// squad appear as a number.
std::ostream& operator<<(std::ostream& out, const Ended& e) {
    out << debug_name(e.phase) << " winner ";
    if (e.winner) out << int(*e.winner); else out << "none";
    return out << " ending " << (e.ending ? debug_name(*e.ending) : "none");
}

TEST(Victory, Endings) {
    struct Case {
        const char* what;
        Mode mode;
        void (*setup)(Match&);
        Ended expected;
    };
    const Ended going_on{Phase::Resolving, std::nullopt, std::nullopt};
    // Reaching the target is not enough to win: at 2 to 2 with a target of 2 the match ends
    // without a winner, while 3 to 2 gives it to squad 0. In the last case squad 1 is recorded as
    // winner and then knocked out, so working the result out afresh would name squad 0; a finished
    // match must keep its outcome.
    const Case cases[] = {
        {"nothing decided", Mode::Elimination, [](Match&) {}, going_on},
        {"squad eliminated", Mode::Elimination, [](Match& m) { knock_out(m, 0); },
         {Phase::Finished, 1, Ending::LastStanding}},
        {"a squad waiting to respawn stays in", Mode::CaptureTheFlag, [](Match& m) { knock_out(m, 0, 5); }, going_on},
        {"none standing", Mode::Elimination, [](Match& m) { knock_out(m, 0); knock_out(m, 1); },
         {Phase::Finished, std::nullopt, Ending::NoneStanding}},
        {"elimination score", Mode::Elimination, [](Match& m) { m.scores = {3, 1}; },
         {Phase::Finished, 0, Ending::Points}},
        {"flag captures reach the score", Mode::CaptureTheFlag, [](Match& m) { m.scores = {0, 1}; },
         {Phase::Finished, 1, Ending::Points}},
        {"area score", Mode::AreaCapture, [](Match& m) { m.scores = {8, 7}; }, {Phase::Finished, 0, Ending::Points}},
        {"payload delivered enough", Mode::Payload, [](Match& m) { m.scores = {2, 8}; },
         {Phase::Finished, 1, Ending::Points}},
        {"tied top score", Mode::Payload, [](Match& m) { m.settings.score_to_win = 2; m.scores = {2, 2}; },
         {Phase::Finished, std::nullopt, Ending::Points}},
        {"above the target wins", Mode::Payload, [](Match& m) { m.settings.score_to_win = 2; m.scores = {3, 2}; },
         {Phase::Finished, 0, Ending::Points}},
        {"no score target", Mode::Payload, [](Match& m) { m.settings.score_to_win.reset(); m.scores = {50, 0}; }, going_on},
        {"tower destroyed", Mode::TowerDefense,
         [](Match& m) { m.terrain = {{8, TerrainKind::tower(0), {5, 5}}}; }, {Phase::Finished, 0, Ending::LastStanding}},
        {"towers not eliminating", Mode::TowerDefense,
         [](Match& m) { m.settings.tower_eliminates = false; m.terrain = {{8, TerrainKind::tower(0), {5, 5}}}; },
         going_on},
        {"already finished", Mode::Elimination,
         [](Match& m) { m.phase = Phase::Finished; m.ending = Ending::Surrender; m.winner = 1; knock_out(m, 1); },
         {Phase::Finished, 1, Ending::Surrender}},
    };
    for (const auto& c : cases) {
        Match m = midgame(c.mode);
        // Both towers are placed before setup runs, so a case can replace or remove them. Without
        // them each squad would count as fallen from the start.
        if (c.mode == Mode::TowerDefense)
            m.terrain = {{8, TerrainKind::tower(0), {5, 5}}, {8, TerrainKind::tower(1), {5, 4}}};
        c.setup(m);
        m.check_victory();
        EXPECT_EQ((Ended{m.phase, m.winner, m.ending}), c.expected) << c.what;
        // The surrender case is finished before the call, so its purchases are not expected to be
        // cleared.
        if (m.phase == Phase::Finished && c.expected.ending != Ending::Surrender) {
            EXPECT_TRUE(m.purchases.empty()) << c.what;
        }
    }
}

TEST(Victory, TopScorer) {
    Match m = midgame(Mode::AreaCapture, 3);
    m.scores = {4, 6, 6};
    // A shared top score names nobody, and neither does an empty score list.
    EXPECT_EQ(m.top_scorer(), std::nullopt);
    m.scores = {4, 6, 5};
    EXPECT_EQ(m.top_scorer(), 1);
    m.scores.clear();
    EXPECT_EQ(m.top_scorer(), std::nullopt);
}

TEST(Victory, CanReachScore) {
    struct Case {
        const char* what;
        Mode mode;
        void (*setup)(Match&);
        bool expected;
    };
    // Each case asks about squad 0. With a target of 4 and 1 point, three enemies are just enough,
    // as 1 + 3 = 4, and two are not. Tower health counts the same way: 2 points and an enemy tower
    // of 8 reach 10 but not 11. In the last case 4294967295 + 3 would wrap to 2 in 32 bits and
    // fall below the target, so the sum needs a wider type or a cap.
    const Case cases[] = {
        {"elimination, too few enemies left", Mode::Elimination,
         [](Match& m) { m.settings.score_to_win = 4; m.scores = {1, 0}; m.robots[5].hp = 0; }, false},
        {"elimination, enough enemies", Mode::Elimination,
         [](Match& m) { m.settings.score_to_win = 4; m.scores = {1, 0}; }, true},
        {"elimination with respawns", Mode::Elimination,
         [](Match& m) { m.settings.score_to_win = 40; m.settings.respawns = true; }, true},
        {"no robots left", Mode::AreaCapture, [](Match& m) { knock_out(m, 0); }, false},
        {"waiting to respawn", Mode::AreaCapture, [](Match& m) { knock_out(m, 0, 9); }, true},
        {"flags with others in", Mode::CaptureTheFlag, [](Match&) {}, true},
        {"flags with others out", Mode::CaptureTheFlag, [](Match& m) { knock_out(m, 1); }, false},
        {"tower gone", Mode::TowerDefense, [](Match& m) { m.terrain.erase(m.terrain.begin()); }, false},
        {"towers standing", Mode::TowerDefense, [](Match&) {}, true},
        {"towers not eliminating, enough tower health", Mode::TowerDefense,
         [](Match& m) { m.settings.tower_eliminates = false; m.settings.score_to_win = 10; m.scores = {2, 0}; }, true},
        {"towers not eliminating, too little", Mode::TowerDefense,
         [](Match& m) { m.settings.tower_eliminates = false; m.settings.score_to_win = 11; m.scores = {2, 0}; }, false},
        {"no target, no tower to hit", Mode::TowerDefense,
         [](Match& m) { m.settings.score_to_win.reset(); m.settings.tower_eliminates = false; m.terrain.pop_back(); }, false},
        {"no target", Mode::Payload, [](Match& m) { m.settings.score_to_win.reset(); }, true},
        {"huge scores do not wrap", Mode::Elimination,
         [](Match& m) { m.settings.score_to_win = 4; m.scores = {4294967295u, 0}; }, true},
    };
    for (const auto& c : cases) {
        Match m = midgame(c.mode);
        if (c.mode == Mode::TowerDefense)
            m.terrain = {{8, TerrainKind::tower(0), {5, 5}}, {8, TerrainKind::tower(1), {5, 4}}};
        // In tower defense the first terrain entry is squad 0's own tower and the last the
        // enemy's; the cases that erase the front or pop the back depend on this order.
        c.setup(m);
        EXPECT_EQ(m.can_reach_score(0), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace zorv_rules::rules
