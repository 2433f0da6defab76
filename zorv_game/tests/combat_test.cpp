// The volley clock: when blows land and pieces settle, how long a volley plays, which cells it
// covers, and the match as shown just before and just after each moment.

#include <gtest/gtest.h>

#include <variant>

#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen::combat {
namespace {

using rules::CreatureKind;
using rules::Direction;
using rules::Kind;
using rules::Tile;
using rules::Unit;

const Piece kAttacker = Piece::robot(0);

rules::Match empty_board() {
    // The board is 8 cells wide and its tiles lie row by row, which is why the tests below reach
    // the cell (x, y) as tiles[x + 8 * y].
    rules::Match m = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 2);
    m.phase = rules::Phase::Command;
    return m;
}

// Creature i of the board, standing on `at` (or gone when `at` is none).
void creature(rules::Match& m, std::size_t i, std::optional<Pos> at, std::uint8_t hp = 3,
              CreatureKind kind = CreatureKind::Slime) {
    if (m.creatures.size() <= i) m.creatures.resize(i + 1);
    // The whole creature is replaced, so a debuff must be set after this call, not before it.
    // Indexes skipped by the resize hold default creatures.
    m.creatures[i] = rules::Creature{.hp = hp, .kind = kind, .position = at};
}

// A plain blow: whatever moves the target (pushed, pulled, thrown_to) or hurts the attacker
// (recoil) is left for the test to add. The direction is not worked out from the two cells, so a
// pull that is not northward must pass it.
AttackEvent strike_on(Piece target, Pos from, Pos to, Direction d = Direction::North, std::uint8_t damage = 1) {
    AttackEvent e;
    e.attacker = Unit::robot(0);
    e.attacker_team = 0;
    e.origin = from;
    e.target = to;
    e.direction = d;
    e.struck = target;
    e.damage = damage;
    return e;
}

// Origin and direction are fixed at (3, 6) and North whatever the strikes say; a test that needs
// others sets them afterwards. A slot of the list may be empty, which means no strike.
Volley punch_volley(std::vector<std::optional<AttackEvent>> strikes) {
    Volley v;
    v.attacker = Unit::robot(0);
    v.kind = rules::UnitKind::of(Kind::Punch);
    v.team = 0;
    v.origin = {3, 6};
    v.direction = Direction::North;
    v.strikes = std::move(strikes);
    return v;
}

// live is the match after the step and before is the copy from its start; the staged readings
// choose between them by k, the seconds on the step timer. Without a copy, tiles and scores are
// read from the live match at once.
State staged(rules::Match live, std::optional<rules::Match> before, std::optional<Volley> volley, float k) {
    State s;
    s.match = std::move(live);
    s.step_start = std::move(before);
    s.volley = std::move(volley);
    s.step_timer.set_elapsed(engine::from_seconds(k));
    return s;
}

const float kPunch = 0.34f;

TEST(Impact, ByUnitKind) {
    struct Case {
        rules::UnitKind kind;
        float seconds;
    };
    const Case kCases[] = {
        {rules::UnitKind::of(Kind::Punch), 0.34f},         {rules::UnitKind::of(Kind::Boulder), 0.92f},
        {rules::UnitKind::of(Kind::WindTunnel), 0.608f},   {rules::UnitKind::of(Kind::Yoyo), 0.33f},
        {rules::UnitKind::of(CreatureKind::Slime), 0.33f}, {rules::UnitKind::of(CreatureKind::MagmaToad), 0.64f},
        {rules::UnitKind::of(CreatureKind::FrostWisp), 0.44f}, {rules::UnitKind::of(CreatureKind::SnowHare), 0.44f},
        {rules::UnitKind::of(CreatureKind::Shardback), 0.16f}, {rules::UnitKind{200}, 0.44f},
    };
    for (const Case& c : kCases) EXPECT_EQ(impact_seconds(c.kind), c.seconds) << int(c.kind.value);
}

TEST(VolleyTiming, AllStrikesAbsent) {
    const Volley v = punch_volley({std::nullopt, std::nullopt});
    EXPECT_EQ(v.spread(), 0.0f);
    // Creature 0 is in no strike, yet the answer is the plain impact time, so a volley that hits
    // nothing still lasts 0.34 + 0.5 = 0.84 seconds.
    EXPECT_EQ(v.lands_on(Piece::creature(0)), kPunch);
    EXPECT_EQ(volley_seconds(empty_board(), v), kPunch + 0.5f);
    EXPECT_FALSE(v.lane());
    // No strike: the origin and its four neighbours.
    EXPECT_TRUE(v.covers(3, 5));
    EXPECT_FALSE(v.covers(4, 5));
}

TEST(VolleyTiming, ChainStepsAndMoments) {
    rules::Match live = empty_board();
    for (std::size_t i = 0; i < 3; ++i) creature(live, i, Pos{static_cast<std::int8_t>(i), 2}, 1);
    Volley v = punch_volley({strike_on(Piece::creature(0), {3, 6}, {0, 2}), strike_on(Piece::creature(1), {0, 2}, {1, 2}, Direction::East, 2),
                             strike_on(Piece::creature(2), {1, 2}, {2, 2})});
    // For a chain one delay step is 0.11 seconds, so the three blows land at 0.34, 0.45 and 0.56;
    // a gust's step, by comparison, is 0.5.
    v.chain = true;
    v.delays = {0, 1, 2};
    EXPECT_FLOAT_EQ(v.spread(), 0.22f);
    EXPECT_EQ(v.lands_on(Piece::creature(2)), kPunch + 2.0f * 0.11f);
    EXPECT_EQ(v.lands_on(Piece::creature(0)), kPunch);

    rules::Match before = live;
    // Creature 1 has 3 health before and 1 after its blow of 2. Its shown health must change at
    // its own blow, the second one at 0.45, and not at the first.
    before.creatures[1].hp = 3;
    const float second = kPunch + 0.11f;
    const struct {
        float k;
        std::uint32_t moments;
        std::int32_t health;
    } kSteps[] = {{kPunch - 0.01f, 0, 3}, {kPunch + 0.01f, 1, 3}, {second + 0.001f, 2, 1}, {kPunch + 0.23f, 3, 1}};
    for (const auto& step : kSteps) {
        const State s = staged(live, before, v, step.k);
        EXPECT_EQ(moments_passed(s), step.moments) << step.k;
        EXPECT_EQ(staged_target(s, Unit::creature(1))->health, step.health) << step.k;
    }
}

TEST(VolleyTiming, GustsAndYoyoDelays) {
    rules::GustEvent gust;
    gust.robot = 0;
    gust.kind = Kind::WindTunnel;
    gust.origin = {3, 7};
    gust.path = {{3, 7}, {3, 6}, {3, 0}};
    const AttackEvent blow = strike_on(Piece::creature(0), {3, 7}, {3, 4});
    gust.blows = {{blow, blow}, {blow, blow}};
    const Volley v = volley_of(gust);
    // The blows are laid out gust by gust in one list, each strike carrying its gust's number as
    // its delay. One step is 0.5 seconds, so the second gust lands at 0.608 + 0.5 = 1.108.
    EXPECT_EQ(v.delays, (std::vector<std::uint8_t>{0, 0, 1, 1}));
    EXPECT_EQ(v.spread(), 0.5f);
    ASSERT_TRUE(v.gale);
    EXPECT_EQ(*v.gale, (Gale{2, {3, 7}, {3, 0}}));
    EXPECT_EQ(v.last_lands_on(Piece::creature(0)), 0.608f + 0.5f);

    gust.blows = {{blow}, {}, {blow}};  // strikes stop at the first empty gust
    EXPECT_EQ(volley_of(gust).strikes.size(), 1u);
    gust.blows = {{blow}};
    EXPECT_FALSE(volley_of(gust).gale->second_gust);

    rules::YoyoEvent yoyo;
    yoyo.kind = Kind::Yoyo;
    yoyo.origin = {3, 3};
    yoyo.apex = {3, 2};
    EXPECT_EQ(volley_of(yoyo).delays, (std::vector<std::uint8_t>{0, 1, 1}));
    yoyo.apex = {3, 1};
    EXPECT_EQ(volley_of(yoyo).delays, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(VolleyTiming, PiercingAndSelfStrike) {
    AttackEvent s = strike_on(Piece::creature(0), {3, 6}, {3, 4});
    s.pierced = rules::Pierced{Piece::creature(1), {3, 3}, {}};
    s.recoil = 1;
    const Volley v = punch_volley({s});
    // The blow reaches the pierced piece 0.125 seconds after the first target, at 0.465. The
    // recoil waits for that too and comes 0.16 later, at 0.625.
    EXPECT_EQ(v.lands_on(Piece::creature(1)), kPunch + 0.125f);
    EXPECT_EQ(v.lands_on(kAttacker), 0.125f + kPunch + 0.16f);
    EXPECT_NEAR(v.lands_on(kAttacker), kPunch + 0.285f, 1e-6f);
    EXPECT_EQ(v.lands_on(Piece::creature(0)), kPunch);
}

TEST(VolleyTiming, FallsLengthenTheVolley) {
    // Robot 0 pulls creature 0 from (4, 3) to (1, 3).
    AttackEvent pull = strike_on(Piece::creature(0), {0, 3}, {4, 3}, Direction::East);
    pull.pulled = true;
    rules::Match live = empty_board();
    // The creature is gone from the live match and its landing cell is an abyss, so the volley
    // must also leave time for the fall: at least 0.54 + 0.2 + 0.66 + 0.1 = 1.5 seconds instead of
    // the usual 0.84.
    creature(live, 0, std::nullopt);
    live.tiles[1 + 8 * 3] = Tile{Tile::Abyss};
    EXPECT_GE(volley_seconds(live, punch_volley({pull})), 0.54f + 0.2f + 0.66f + 0.1f);

    AttackEvent toss = strike_on(Piece::creature(0), {0, 3}, {1, 3}, Direction::East);
    // In the first match the thrown creature stands on (5, 3), so it survived and adds no time. In
    // the second it is gone and the cell is an abyss, and the volley grows to at least 1.46
    // seconds.
    toss.thrown_to = Pos{5, 3};
    rules::Match ground = empty_board();
    creature(ground, 0, Pos{5, 3});
    EXPECT_EQ(volley_seconds(ground, punch_volley({toss})), kPunch + 0.5f);
    rules::Match abyss = empty_board();
    creature(abyss, 0, std::nullopt);
    abyss.tiles[5 + 8 * 3] = Tile{Tile::Abyss};
    EXPECT_GE(volley_seconds(abyss, punch_volley({toss})), 1.46f);
}

TEST(Sinking, WhereAPieceThatDoesNotSurviveEnds) {
    AttackEvent pull = strike_on(Piece::creature(0), {0, 3}, {4, 3}, Direction::East);
    pull.pulled = true;
    rules::Match live = empty_board();
    creature(live, 0, std::nullopt);
    live.tiles[1 + 8 * 3] = Tile{Tile::Water};
    const Volley v = punch_volley({pull});
    // A pulled piece ends one cell from the attacker along the strike's direction: from (0, 3) to
    // the East that is (1, 3). Since the creature has no position in the live match, the tile of
    // that cell tells what it sank in.
    EXPECT_EQ(sinking_in(live, v, Piece::creature(0)), (Sinking{{1, 3}, Tile{Tile::Water}}));
    // False stands for water; true stands for an abyss and, below, for a cell off the board.
    EXPECT_EQ(sink(staged(live, std::nullopt, v, 0.0f), Piece::creature(0)), false);
    live.tiles[1 + 8 * 3] = Tile{Tile::Abyss};
    EXPECT_EQ(sink(staged(live, std::nullopt, v, 0.0f), Piece::creature(0)), true);

    // Pulled West from the first column: off the board.
    AttackEvent off = strike_on(Piece::creature(0), {0, 3}, {0, 0}, Direction::West);
    off.pulled = true;
    rules::Match gone = empty_board();
    creature(gone, 0, std::nullopt);
    EXPECT_EQ(sink(staged(gone, std::nullopt, punch_volley({off}), 0.0f), Piece::creature(0)), true);
    creature(live, 0, Pos{1, 3});
    EXPECT_FALSE(sinking_in(live, v, Piece::creature(0)));  // it survived

    // An attacker that struck itself dead on ground stays where it fell.
    AttackEvent self = strike_on(Piece::creature(0), {3, 6}, {3, 5});
    self.recoil = 1;
    rules::Match dead = empty_board();
    dead.robots[0].hp = 0;
    creature(dead, 0, Pos{3, 5});
    EXPECT_FALSE(sinking_in(dead, punch_volley({self}), kAttacker));
    // The recoil left robot 0 without health, and its end is looked for on the cell it struck
    // from, (3, 6). Ground there keeps it; lava at index 3 + 8 * 6 = 51 takes it.
    dead.tiles[3 + 8 * 6] = Tile{Tile::Lava};
    EXPECT_EQ(sinking_in(dead, punch_volley({self}), kAttacker), (Sinking{{3, 6}, Tile{Tile::Lava}}));
}

TEST(Covers, ShapesOfTheAttack) {
    AttackEvent lob = strike_on(Piece::creature(0), {1, 1}, {1, 5}, Direction::South);
    Volley shell = punch_volley({lob});
    // Artillery passes over the cells between, so only the ends (1, 1) and (1, 5) are covered,
    // while the Cannon copy below also covers (1, 3).
    shell.kind = rules::UnitKind::of(Kind::Artillery);
    shell.origin = {1, 1};
    EXPECT_TRUE(shell.covers(1, 1));
    EXPECT_TRUE(shell.covers(1, 5));
    EXPECT_FALSE(shell.covers(1, 3));
    Volley shot = shell;
    shot.kind = rules::UnitKind::of(Kind::Cannon);
    EXPECT_TRUE(shot.covers(1, 3));
    EXPECT_FALSE(shot.covers(2, 3));
    Volley beam = shot;
    // The beam's end takes the line past the target on (1, 5) to (1, 7), and (1, 0) lies behind
    // the origin. The volley's own direction is still North from punch_volley, yet the covered
    // cells run South, as the strike does.
    beam.beam_end = Pos{1, 7};
    EXPECT_TRUE(beam.covers(1, 7));
    EXPECT_FALSE(beam.covers(1, 0));
}

TEST(InLine, Runs) {
    struct Case {
        Pos a, b, p;
        bool on;
    };
    // A run counts only along a row, a column or a diagonal. From (0, 0) to (2, 1) there is none,
    // so even its own ends are not in line; a run of one cell holds just that cell. Points beyond
    // an end are out.
    constexpr Case kCases[] = {
        {{0, 0}, {3, 3}, {2, 2}, true},  {{0, 0}, {3, 3}, {2, 1}, false}, {{0, 0}, {3, 3}, {4, 4}, false},
        {{1, 4}, {1, 1}, {1, 2}, true},  {{1, 4}, {1, 1}, {1, 0}, false}, {{5, 2}, {2, 2}, {3, 2}, true},
        {{0, 0}, {2, 1}, {0, 0}, false}, {{0, 0}, {2, 1}, {2, 1}, false}, {{3, 3}, {3, 3}, {3, 3}, true},
        {{3, 3}, {3, 3}, {3, 4}, false}, {{3, 0}, {0, 3}, {1, 2}, true},  {{3, 0}, {0, 3}, {2, 2}, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(in_line(c.a.x, c.a.y, c.b.x, c.b.y, c.p.x, c.p.y), c.on) << c.a.name() << c.b.name() << c.p.name();
}

TEST(RoundEnd, Moments) {
    struct Case {
        bool hits;
        float k;
        std::uint32_t moments;
    };
    // With a burn the first moment comes after 0.2 and by 0.3 seconds, and the second by 0.85.
    // Without burns both are reached sooner: one by 0.2 and two by 0.3.
    constexpr Case kCases[] = {
        {false, 0.2f, 1}, {false, 0.3f, 2}, {false, 0.85f, 2},
        {true, 0.2f, 0},  {true, 0.3f, 1},  {true, 0.85f, 2},
    };
    for (const Case& c : kCases) {
        State s = staged(empty_board(), std::nullopt, std::nullopt, c.k);
        EXPECT_EQ(moments_passed(s), 0u);
        s.round_end = rules::RoundEndEvent{};
        if (c.hits) s.round_end->burns.push_back({Unit::robot(0), {0, 0}, false, false, 1});
        EXPECT_EQ(moments_passed(s), c.moments) << c.hits << " " << c.k;
    }
}

TEST(Staged, RepairsAndRoundEnds) {
    rules::Match live = empty_board();
    live.robots[0].hp = 3;
    live.robots[0].position = Pos{2, 2};
    // The copy from the start equals the live match, so the 2 health and the frozen state shown at
    // 0.34 cannot come from it: they are worked out by undoing the repair event on the live robot.
    // By 0.36 the live 3 health shows.
    State s = staged(live, live, std::nullopt, 0.34f);
    s.repair = rules::RepairEvent{.robot = 0, .tile = {2, 2}, .debuff_cleared = rules::Debuff::Frozen, .healed = true};
    EXPECT_EQ(staged_target(s, Unit::robot(0)), (Shown{{2, 2}, 2}));
    EXPECT_EQ(staged_statuses(s, Unit::robot(0)).debuff, rules::Debuff::Frozen);
    s.step_timer.set_elapsed(engine::from_seconds(0.36));
    EXPECT_EQ(staged_target(s, Unit::robot(0)), (Shown{{2, 2}, 3}));
    EXPECT_FALSE(staged_statuses(s, Unit::robot(0)).debuff);

    s.repair.reset();
    // The burn took 2, so until it lands, between 0.29 and 0.31, the robot shows 3 + 2 = 5.
    s.round_end = rules::RoundEndEvent{{{Unit::robot(0), {2, 2}, false, false, 2}}, {}};
    for (const auto& [k, health] : {std::pair{0.29f, 5}, std::pair{0.31f, 3}}) {
        s.step_timer.set_elapsed(engine::from_seconds(k));
        EXPECT_EQ(staged_target(s, Unit::robot(0))->health, health) << k;
    }
    // A shielded burn costs the shield and no health: the robot shows 3 even before the burn and
    // wears the shield until it lands.
    s.round_end->burns[0].shielded = true;
    s.step_timer.set_elapsed(engine::from_seconds(0.29));
    EXPECT_EQ(staged_target(s, Unit::robot(0))->health, 3);
    EXPECT_EQ(staged_statuses(s, Unit::robot(0)).buff, rules::Buff::Shield);
    s.step_timer.set_elapsed(engine::from_seconds(0.31));
    EXPECT_FALSE(staged_statuses(s, Unit::robot(0)).buff);
}

TEST(Staged, TileChangeLingers) {
    AttackEvent bomb = strike_on(Piece::creature(0), {1, 4}, {4, 4}, Direction::East);
    bomb.tile_changed = Tile::Lava;
    rules::Match before = empty_board();
    rules::Match live = before;
    live.tiles[4 + 8 * 4] = Tile{Tile::Lava};
    const float lava_bomb = 0.78f;
    Volley v = punch_volley({bomb});
    v.kind = rules::UnitKind::of(Kind::LavaBomb);
    // The old tile stays for a further quarter second after the impact at 0.78 and gives way just
    // past it, so 0.78 + 0.25 still reads Ground and 0.78 + 0.26 reads Lava.
    EXPECT_EQ(staged_tile(staged(live, before, v, lava_bomb + 0.25f), 4, 4).variant, Tile::Ground);
    EXPECT_EQ(staged_tile(staged(live, before, v, lava_bomb + 0.26f), 4, 4).variant, Tile::Lava);
    EXPECT_EQ(staged_tile(staged(live, std::nullopt, v, 0.0f), 4, 4).variant, Tile::Lava);  // no copy: live
}

TEST(Staged, IceShattersAtTheBlowAndRefreezesLater) {
    AttackEvent freeze = strike_on(Piece::creature(0), {3, 6}, {3, 4});
    freeze.ice_broken = true;
    freeze.shielded = true;
    freeze.debuff_applied = rules::Debuff::Frozen;
    rules::Match before = empty_board();
    creature(before, 0, Pos{3, 4});
    before.creatures[0].debuff = rules::Debuff::Frozen;
    // The creature is frozen both before and after, so comparing the two matches would show no
    // change. Only the strike's ice_broken and debuff_applied tell that it stood free in between.
    const rules::Match live = before;
    const Volley v = punch_volley({freeze});
    const State at_blow = staged(live, before, v, kPunch);
    EXPECT_EQ(shattered_at(at_blow), (std::vector<std::pair<Piece, float>>{{Piece::creature(0), kPunch}}));
    EXPECT_EQ(freezing_at(at_blow), (std::vector<std::pair<Unit, float>>{{Unit::creature(0), kPunch + 0.12f}}));
    // The ice goes at 0.34 and the new freezing starts at 0.34 + 0.12 = 0.46, but the status is
    // shown again only between 0.81 and 0.83.
    const struct {
        float k;
        bool frozen;
    } kSteps[] = {{kPunch - 0.01f, true}, {kPunch + 0.01f, false}, {kPunch + 0.47f, false}, {kPunch + 0.49f, true}};
    for (const auto& step : kSteps)
        EXPECT_EQ(staged_statuses(staged(live, before, v, step.k), Unit::creature(0)).debuff.has_value(), step.frozen)
            << step.k;
}

TEST(Staged, ScoresItemsAndEffectsChangeAtTheImpact) {
    rules::Match before = empty_board();
    rules::Match live = before;
    live.scores[0] = 1;
    live.items.push_back({});
    const Volley v = punch_volley({strike_on(Piece::creature(0), {3, 6}, {3, 5})});
    EXPECT_EQ(staged_score(staged(live, before, v, kPunch - 0.01f), 0), 0u);
    EXPECT_TRUE(staged_items(staged(live, before, v, kPunch - 0.01f)).empty());
    EXPECT_EQ(staged_score(staged(live, before, v, kPunch), 0), 1u);
    EXPECT_EQ(staged_items(staged(live, before, v, kPunch)).size(), 1u);
    EXPECT_EQ(staged_score(staged(live, std::nullopt, v, 0.0f), 0), 1u);
    EXPECT_EQ(staged_score(staged(live, before, v, 0.0f), 9), 0u);
}

TEST(Staged, TerrainMovesWhenItsBlowLands) {
    const rules::TerrainKind rock{rules::TerrainKind::Boulder};
    // The piece is named by its cell before the push, (3, 4), while the live match already has the
    // boulder on (3, 3), so finding the one from the other needs the strike.
    const Piece boulder = Piece::terrain_piece(rock, {3, 4});
    AttackEvent push = strike_on(boulder, {3, 5}, {3, 4}, Direction::North, 1);
    push.pushed = true;
    rules::Match live = empty_board();
    live.terrain.push_back({1, rock, {3, 3}});
    const Volley v = punch_volley({push});
    // There is no copy here: the old state is rebuilt from the live boulder by adding the damage,
    // 1 + 1 = 2, and moving it back. The last cell is where the step found it and stays (3, 4)
    // after the move.
    EXPECT_EQ(staged_terrain(staged(live, std::nullopt, v, kPunch - 0.01f)),
              (std::vector<StagedTerrain>{{rock, {3, 4}, 2, {3, 4}}}));
    EXPECT_EQ(staged_terrain(staged(live, std::nullopt, v, kPunch)), (std::vector<StagedTerrain>{{rock, {3, 3}, 1, {3, 4}}}));
    EXPECT_TRUE(still_standing(staged(live, std::nullopt, v, kPunch), push, boulder));
    EXPECT_EQ(staged_terrain(staged(live, std::nullopt, std::nullopt, 0.0f)),
              (std::vector<StagedTerrain>{{rock, {3, 3}, 1, {3, 3}}}));
}

TEST(Staged, ARobotToppledWithItsTower) {
    rules::Match before = empty_board();
    before.mode = rules::Mode::TowerDefense;
    before.terrain.push_back({1, rules::TerrainKind::tower(1), {6, 6}});
    before.robots[3].position = Pos{6, 5};
    before.robots[3].hp = 2;
    rules::Match live = before;
    live.terrain.clear();
    live.robots[3].position.reset();
    live.robots[3].hp = 0;
    ASSERT_TRUE(live.tower_fallen(1));
    const Volley v = punch_volley({strike_on(Piece::terrain_piece(rules::TerrainKind::tower(1), {6, 6}), {6, 3}, {6, 6})});
    // The strike names only the tower, so the robot's loss has no blow of its own. Its old cell
    // and health come from the copy and are shown until the tower's blow lands; robot 4, which
    // both matches hold alike, gives none.
    EXPECT_EQ(toppled(staged(live, before, v, kPunch - 0.01f), 3), (Shown{{6, 5}, 2}));
    EXPECT_FALSE(toppled(staged(live, before, v, kPunch), 3));
    EXPECT_FALSE(toppled(staged(live, before, v, kPunch - 0.01f), 4));
    EXPECT_FALSE(toppled(staged(live, std::nullopt, v, 0.0f), 3));
}

TEST(VolleyTiming, SettlingAfterAGustWaitsForTheLastBlowOnThePiece) {
    rules::GustEvent gust;
    gust.kind = Kind::WindTunnel;
    gust.origin = {3, 7};
    const AttackEvent on_0 = strike_on(Piece::creature(0), {3, 7}, {3, 4});
    const AttackEvent on_1 = strike_on(Piece::creature(1), {3, 7}, {3, 2});
    gust.blows = {{on_0, on_1}, {on_0}};
    const Volley v = volley_of(gust);
    const float wind = 0.608f;
    EXPECT_FALSE(v.strike_settles(0, on_0, Piece::creature(0)));  // struck again by the second gust
    // The two gusts make strikes 0, 1 and 2. Strike 0 has no settling time because strike 2 hits
    // the same creature, which settles at 0.608 + 0.5 + 0.12 = 1.228; creature 1 is hit once and
    // settles at 0.728.
    EXPECT_EQ(v.strike_settles(2, on_0, Piece::creature(0)), wind + 0.5f * 1.0f + 0.12f);
    EXPECT_EQ(v.strike_settles(1, on_1, Piece::creature(1)), wind + 0.0f + 0.12f);
    EXPECT_FALSE(v.strike_settles(std::nullopt, on_1, Piece::creature(1)));
    const Volley plain = punch_volley({on_0});
    EXPECT_EQ(plain.strike_settles(std::nullopt, on_0, Piece::creature(0)), kPunch + 0.12f);
}

TEST(Staged, CarriedFlagAndEffectsUntilTheImpact) {
    rules::Match before = empty_board();
    before.robots[3].flag = 0;
    before.effects.push_back({2, rules::EffectKind::Fire, {1, 1}, 0});
    rules::Match live = before;
    live.robots[3].flag.reset();
    live.effects.clear();
    const Volley v = punch_volley({strike_on(Piece::robot(3), {3, 6}, {3, 5})});
    EXPECT_EQ(staged_bot(staged(live, before, v, kPunch - 0.01f), 3).flag, 0);
    EXPECT_EQ(staged_effects(staged(live, before, v, kPunch - 0.01f)).size(), 1u);
    EXPECT_FALSE(staged_bot(staged(live, before, v, kPunch), 3).flag);
    EXPECT_TRUE(staged_effects(staged(live, before, v, kPunch)).empty());
    State round_end = staged(live, before, std::nullopt, 0.5f);
    round_end.round_end = rules::RoundEndEvent{};
    EXPECT_EQ(staged_effects(round_end).size(), 1u);  // the round end's burns show on the old effects
}

// ---- Against the rules' own events ----

struct Fixture {
    rules::Match m = empty_board();
    std::size_t robot(std::size_t i, Kind kind, Pos at) {
        m.robots[i].kind = kind;
        m.robots[i].hp = rules::base_health(kind);
        m.robots[i].position = at;
        return i;
    }
    // preview returns the resolution together with the match after it and leaves m unchanged, so
    // attack and after can be asked of the same board. Robot 0 must have been placed first, since
    // its position is read here.
    rules::Resolution attack(const rules::Ability& ability) const {
        const auto p = m.preview(0, m.robots[0].position->x, m.robots[0].position->y, ability);
        EXPECT_TRUE(p);
        return p->first;
    }
    rules::Match after(const rules::Ability& ability) const {
        return m.preview(0, m.robots[0].position->x, m.robots[0].position->y, ability)->second;
    }
};

TEST(FromRules, EachEventKindConverts) {
    struct Case {
        Kind kind;
        rules::Ability ability;
        // The position of the event's type in the Resolution variant, so reordering that variant
        // changes these numbers without changing any behaviour.
        std::size_t alternative;
    };
    const Case kCases[] = {
        {Kind::Punch, rules::Ability::lane(Direction::North), 0},
        {Kind::Push, rules::Ability::burst(), 1},
        {Kind::Laser, rules::Ability::lane(Direction::North), 2},
        {Kind::Scythe, rules::Ability::lane(Direction::North), 3},
        {Kind::ChainLightning, rules::Ability::lane(Direction::North), 4},
        {Kind::Yoyo, rules::Ability::lane(Direction::North), 5},
        {Kind::DualCannon, rules::Ability::lane(Direction::North), 8},
        {Kind::WindTunnel, rules::Ability::gust(Direction::North, 3), 9},
    };
    for (const Case& c : kCases) {
        Fixture f;
        f.robot(0, c.kind, {3, 5});
        f.robot(3, Kind::Punch, {3, 4});
        f.robot(4, Kind::Punch, {4, 4});
        const rules::Resolution r = f.attack(c.ability);
        ASSERT_EQ(r.index(), c.alternative) << rules::debug_name(c.kind);
        const auto v = volley_of(r);
        ASSERT_TRUE(v) << rules::debug_name(c.kind);
        EXPECT_EQ(v->attacker, Unit::robot(0));
        EXPECT_EQ(v->kind, rules::UnitKind::of(c.kind));
        EXPECT_EQ(v->team, 0);
        EXPECT_EQ(v->origin, (Pos{3, 5}));
        EXPECT_EQ(v->direction.has_value(), c.kind != Kind::Push) << rules::debug_name(c.kind);
        EXPECT_EQ(v->beam_end.has_value(), c.kind == Kind::Laser);
        EXPECT_EQ(v->sweep, c.kind == Kind::Scythe);
        EXPECT_EQ(v->chain, c.kind == Kind::ChainLightning);
        EXPECT_EQ(v->yoyo_apex.has_value(), c.kind == Kind::Yoyo);
        EXPECT_EQ(v->shots, c.kind == Kind::DualCannon);
        EXPECT_EQ(v->gale.has_value(), c.kind == Kind::WindTunnel);
        EXPECT_EQ(v->lane().has_value(), c.kind == Kind::Punch);
        const bool struck_enemy = std::any_of(v->strikes.begin(), v->strikes.end(), [](const auto& s) {
            return s && (strike::struck(*s, Piece::robot(3)) || strike::struck(*s, Piece::robot(4)));
        });
        EXPECT_TRUE(struck_enemy) << rules::debug_name(c.kind);
        EXPECT_GE(volley_seconds(f.after(c.ability), *v), v->blows_land() + 0.5f);
    }
    // A repair and a round end are steps without an attack, so there is no volley to build.
    EXPECT_FALSE(volley_of(rules::Resolution{rules::RepairEvent{}}));
    EXPECT_FALSE(volley_of(rules::Resolution{rules::RoundEndEvent{}}));
}

// The facts that move pieces, each produced by the rules' own attack and read through the
// strike accessors.
TEST(FromRules, StrikeReadings) {
    const Piece enemy = Piece::robot(3);
    // Each board below is laid out so that the first slot holds a strike, which this takes for
    // granted.
    const auto first_strike = [](const rules::Resolution& r) { return *volley_of(r)->strikes.front(); };
    {
        Fixture f;  // a grapple pulls its target beside it
        f.robot(0, Kind::Grapple, {3, 6});
        f.robot(3, Kind::Punch, {3, 2});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        EXPECT_TRUE(strike::pulls(s));
        // The puller stands on (3, 6) and pulls from the North, so the target comes to (3, 5).
        // Here and below, the cell worked out from the strike must equal the one the rules left
        // the robot on.
        EXPECT_EQ(settled(s, enemy, s.target), (Pos{3, 5}));
        EXPECT_EQ(f.after(rules::Ability::lane(Direction::North)).robots[3].position, (Pos{3, 5}));
    }
    {
        Fixture f;  // a punch pushes one cell on
        f.robot(0, Kind::Punch, {3, 5});
        f.robot(3, Kind::Sword, {3, 4});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        EXPECT_TRUE(strike::pushes(s));
        EXPECT_EQ(settled(s, enemy, s.target), (Pos{3, 3}));
        EXPECT_EQ(f.after(rules::Ability::lane(Direction::North)).robots[3].position, (Pos{3, 3}));
    }
    {
        Fixture f;  // a toss throws its target
        f.robot(0, Kind::Toss, {3, 5});
        f.robot(3, Kind::Punch, {3, 4});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        ASSERT_TRUE(strike::tosses(s));
        EXPECT_EQ(settled(s, enemy, s.target), *strike::toss_cell(s));
        EXPECT_EQ(f.after(rules::Ability::lane(Direction::North)).robots[3].position, *strike::toss_cell(s));
    }
    {
        Fixture f;  // a swap trades places
        f.robot(0, Kind::Swap, {3, 6});
        f.robot(3, Kind::Punch, {3, 5});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        EXPECT_TRUE(strike::swaps(s));
        EXPECT_EQ(settled(s, enemy, s.target), (Pos{3, 6}));
        const rules::Match after = f.after(rules::Ability::lane(Direction::North));
        EXPECT_EQ(after.robots[3].position, (Pos{3, 6}));
        EXPECT_EQ(after.robots[0].position, s.attacker_end());
    }
    {
        Fixture f;  // a ram dashes before it strikes
        f.robot(0, Kind::Ram, {3, 6});
        f.robot(3, Kind::Punch, {3, 2});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        // dashed_from keeps the cell the robot left, while start is where the blow begins, after
        // the dash, so the two must differ.
        EXPECT_EQ(strike::dashed_from(s), (Pos{3, 6}));
        EXPECT_NE(strike::start(s), (Pos{3, 6}));
        EXPECT_EQ(f.after(rules::Ability::lane(Direction::North)).robots[0].position, s.attacker_end());
    }
    {
        Fixture f;  // a grapple hooked on a boulder hauls its robot along
        f.robot(0, Kind::Grapple, {3, 6});
        f.m.terrain.push_back({2, rules::TerrainKind{rules::TerrainKind::Boulder}, {3, 2}});
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        EXPECT_TRUE(strike::charges(s));
        EXPECT_EQ(s.attacker_end(), (Pos{3, 3}));
        EXPECT_EQ(f.after(rules::Ability::lane(Direction::North)).robots[0].position, (Pos{3, 3}));
    }
    {
        Fixture f;  // a shardback strikes back
        f.robot(0, Kind::Punch, {3, 5});
        creature(f.m, 0, Pos{3, 4}, 5, CreatureKind::Shardback);
        const AttackEvent s = first_strike(f.attack(rules::Ability::lane(Direction::North)));
        // The blow back counts as a strike on the attacker, so struck is true for robot 0 although
        // the strike was aimed at the creature.
        EXPECT_EQ(strike::self_strike(s), 1);
        EXPECT_TRUE(strike::struck(s, kAttacker));
    }
}

}  // namespace
}  // namespace zorv_game::screen::combat
