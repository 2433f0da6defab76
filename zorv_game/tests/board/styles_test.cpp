// Tile styles by priority, attack markers on cells, area shapes, board pieces and the
// capture-area fade.

#include "figure_bank.hpp"
#include "zorv_game/screen/board/styles.hpp"

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pieces.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Pos;
using rules::Unit;

// All four channels are zero, and `expect_colour` compares each of them, so an invisible tile must
// be exactly this colour and not a tinted one with zero alpha.
constexpr ui::Color kClear{0, 0, 0, 0};

void expect_colour(ui::Color got, ui::Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-6f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-6f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-6f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-6f) << what;
}

// Leaves the remaining inputs of `tile_style` empty, so a result depends on the state, the reach
// grid and the attack entries given here.
TileStyle plain_style(const State& s, Pos cell, std::span<const AttackPreview> entries = {},
                      const std::vector<bool>& selected_reach = {}) {
    return tile_style(s, std::nullopt, selected_reach, {}, entries, cell.x, cell.y);
}

// The unit is the first robot of the team at three robots a squad: team 1 gives robot 3, team 2
// robot 6. With `robot` false the entry counts as a creature's, although the unit still names a
// robot.
AttackPreview entry(rules::Team team, bool chosen, bool struck, bool robot = true) {
    return AttackPreview{.unit = Unit::robot(team * 3u), .robot = robot, .team = team, .chosen = chosen, .struck = struck};
}

TEST(TileStyle, VolleyFaceOverPlacementWithThePendingOutline) {
    State s = testing::showing(rules::Match::make());  // deploying, the player's turn
    ASSERT_EQ(s.match.phase, rules::Phase::Deploy);
    const Pos cell{2, 6};
    // The same cell is both the pending placement and, below, the volley's origin, so the two
    // styles compete for it.
    s.placement_tile = cell;
    combat::Volley v;
    v.attacker = Unit::robot(0);
    v.origin = cell;
    s.volley = v;
    // The volley's time runs half a second past its impact. The samples at 0.44 and 0.46 of it
    // fall on either side of the change from the bright face to the dim one.
    const float span = combat::impact_seconds(v.kind) + 0.5f;
    s.step_timer.set_elapsed(engine::from_seconds(span * 0.44f));
    const TileStyle early = plain_style(s, cell);
    expect_colour(early.face, ui::Color::srgb(1.0f, 0.87f, 0.48f, 0.6f), "bright volley face");
    // The volley takes over just the face; the outline still belongs to the pending placement.
    expect_colour(early.outline, ui::Color::srgb(1.0f, 0.85f, 0.43f, 0.96f), "pending outline");
    s.step_timer.set_elapsed(engine::from_seconds(span * 0.46f));
    expect_colour(plain_style(s, cell).face, ui::Color::srgb(1.0f, 0.73f, 0.38f, 0.38f), "dim volley face");
    // Without the volley the pending face shows.
    s.volley.reset();
    expect_colour(plain_style(s, cell).face, ui::Color::srgb(1.0f, 0.88f, 0.5f, 0.34f), "pending face");
}

TEST(TileStyle, InspectedRobotInReachKeepsItsSquadOutline) {
    State s = testing::showing(testing::deployed());
    const std::size_t selected = testing::first_free(s.match);
    s.select(selected);
    // Any robot but the selected one will do. It must be on the board, since its position is
    // dereferenced next.
    const std::size_t other = selected == 0 ? 1 : 0;
    const Pos cell = *s.match.robots[other].position;
    s.focused = Unit::robot(other);
    std::vector<bool> reach(static_cast<std::size_t>(s.match.size.width * s.match.size.height), false);
    // One entry per cell, row by row, sized from the match so that it fits `tile_style`'s
    // indexing.
    reach[static_cast<std::size_t>(cell.y * s.match.size.width + cell.x)] = true;
    const TileStyle style = plain_style(s, cell, {}, reach);
    // The face shows the move reach while the outline shows the inspected robot's squad, so
    // neither hides the other.
    expect_colour(style.face, ui::Color::srgb(0.76f, 1.0f, 0.68f, 0.27f), "reach face");
    expect_colour(style.outline, squad_primary(s, s.match.robots[other].team), "squad outline");
}

TEST(TileStyle, MarkColoursAverageTheSquadsThatStrike) {
    rules::Match m = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 3);
    m.phase = rules::Phase::Resolving;
    State s = testing::showing(m);
    s.schemes = default_schemes(3);
    const Pos cell{4, 4};
    const ui::Color p0 = squad_primary(s, 0), p1 = squad_primary(s, 1), p2 = squad_primary(s, 2);
    // Squad 1 strikes twice and the squads are out of order. The mean must take each squad once:
    // p1 counts for a third, where averaging the four entries would give it half.
    const AttackPreview three[] = {entry(2, true, true), entry(0, true, true), entry(1, true, true), entry(1, true, true)};
    const TileStyle all = plain_style(s, cell, three);
    const ui::Color mean{(p0.r + p1.r + p2.r) / 3.0f, (p0.g + p1.g + p2.g) / 3.0f, (p0.b + p1.b + p2.b) / 3.0f, 0.42f};
    // A wider tolerance than `expect_colour` has, because the order in which the three colours are
    // summed can change the last digits.
    EXPECT_NEAR(all.face.r, mean.r, 1e-5f);
    EXPECT_NEAR(all.face.g, mean.g, 1e-5f);
    EXPECT_NEAR(all.face.b, mean.b, 1e-5f);
    EXPECT_EQ(all.face.a, 0.42f);
    EXPECT_EQ(all.outline.a, 1.0f);  // c1 unchanged

    // A cell that is struck by a chosen attack has the strong face and the full outline. Chosen
    // alone and previewed alone share the 0.12 face and differ in the outline, 0.3 against 0.38. A
    // creature's entry takes the creature colour, although its team is 0.
    const struct {
        const char* what;
        AttackPreview entry;
        ui::Color face, outline;
    } kCases[] = {
        {"one squad chosen and struck", entry(1, true, true), p1.with_alpha(0.42f), p1},
        {"chosen only", entry(1, true, false), p1.with_alpha(0.12f), p1.with_alpha(0.3f)},
        {"previewed only", entry(1, false, false), p1.with_alpha(0.12f), p1.with_alpha(0.38f)},
        {"a creature's", entry(0, true, true, false), s.creature_color.with_alpha(0.42f), s.creature_color},
    };
    for (const auto& c : kCases) {
        const TileStyle style = plain_style(s, cell, std::span(&c.entry, 1));
        expect_colour(style.face, c.face, c.what);
        expect_colour(style.outline, c.outline, c.what);
    }
    // Nothing but a unit: invisible face, the faint unit outline; nothing at all: invisible.
    s.match.creatures = {rules::Creature{.hp = 2, .position = cell}};
    const TileStyle unit = plain_style(s, cell);
    expect_colour(unit.face, kClear, "unit face");
    expect_colour(unit.outline, ui::Color::srgb(1.0f, 0.95f, 0.8f, 0.28f), "unit outline");
    expect_colour(plain_style(s, {5, 5}).outline, kClear, "empty outline");
}

TEST(TileStyle, RedeploySpotTakesTheActingSquadsColour) {
    State s = testing::showing(testing::deployed());
    rules::Match& m = s.match;
    // The squad to act is looked up through the turn order; the slot is a place in that order, not
    // a team number.
    const rules::Team acting = m.order[m.slot];
    std::size_t i = 0;
    while (m.robots[i].team != acting) ++i;
    // With the two lines below this makes a destroyed robot that is due back this round: no
    // health, no cell, and a respawn round equal to the current one.
    m.robots[i].hp = 0;
    m.robots[i].position.reset();
    m.robots[i].respawn_round = m.round;
    s.selected = i;
    // Confirms that the changes made by hand add up to a robot the rules would really redeploy.
    ASSERT_TRUE(m.can_redeploy(i));
    const auto spots = m.placeable();
    ASSERT_FALSE(spots.empty());
    const TileStyle style = plain_style(s, spots.front());
    expect_colour(style.face, squad_primary(s, acting).with_alpha(0.34f), "redeploy face");
    expect_colour(style.outline, squad_primary(s, acting), "redeploy outline");
}

struct Markers : testing::UiHarness {
    State state = testing::showing(testing::deployed());
    // One list of attack entries per cell, row by row like the other grids.
    std::vector<std::vector<AttackPreview>> grid;
    Markers() { grid.resize(static_cast<std::size_t>(state.match.size.width * state.match.size.height)); }
    // Returns just the markers this call added. The root keeps those of earlier calls, so the
    // children are counted before building and that many are skipped afterwards.
    std::vector<engine::Entity> spawn(Pos cell, bool occupied, std::optional<Unit> unit = std::nullopt,
                                      MarkerForm form = MarkerForm::Others) {
        const std::size_t before = children(root).size();
        build([&](engine::ChildSpawner& s) { tile_markers(s, state, grid, cell.x, cell.y, occupied, unit, form); });
        auto all = children(root);
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    // No range check: the cell must be on the board. Tests for cells outside it go through `spawn`
    // alone.
    std::vector<AttackPreview>& at(Pos cell) { return grid[static_cast<std::size_t>(cell.y * state.match.size.width + cell.x)]; }
    float left(engine::Entity e) { return get<ui::Node>(e).inset.left.value; }
    float top(engine::Entity e) { return get<ui::Node>(e).inset.top.value; }
    float width(engine::Entity e) { return get<ui::Node>(e).width.value; }
    // The alpha of the marker's last bar: 0.85 times its value.
    float strength(engine::Entity holder) {
        // The holder's first child is the marker and the marker's last child the bar. Dividing by
        // 0.85 gives back the value the marker was drawn with.
        const auto marker = children(holder).front();
        return get<ui::BackgroundColor>(children(marker).back()).color.a / 0.85f;
    }
};

TEST(TileMarkers, SizesSpacingAndValues) {
    Markers h;
    const Pos cell{3, 4};
    const ui::Vec2 c = cell_centre(cell.x, cell.y);
    h.at(cell) = {entry(0, true, true)};
    const auto lone = h.spawn(cell, false);
    ASSERT_EQ(lone.size(), 1u);
    // A lone marker is 31 wide, so its left and top edges lie half of that, 15.5, before the cell
    // centre.
    EXPECT_EQ(h.width(lone[0]), 31.0f);
    EXPECT_EQ(h.left(lone[0]), c.x - 15.5f);
    EXPECT_EQ(h.top(lone[0]), c.y - 15.5f);
    EXPECT_NEAR(h.strength(lone[0]), 1.0f, 1e-6f);

    // One attack is chosen but doesn't strike, the other strikes but isn't chosen; their strengths
    // below are 0.55 and 0.38, against 1 when both hold.
    h.at(cell) = {entry(0, true, false), entry(1, false, true)};
    const auto pair = h.spawn(cell, false);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(h.width(pair[0]), 21.0f);
    // Markers 21 wide stand 17 apart, so they overlap by 4. Their left edges are at c.x - 19 and
    // c.x - 2, which centres the pair on the cell.
    EXPECT_EQ(h.left(pair[1]) - h.left(pair[0]), 17.0f);
    EXPECT_EQ((h.left(pair[0]) + h.left(pair[1])) / 2.0f, c.x - 10.5f);
    EXPECT_NEAR(h.strength(pair[0]), 0.55f, 1e-6f);
    EXPECT_NEAR(h.strength(pair[1]), 0.38f, 1e-6f);

    const auto occupied = h.spawn(cell, true);
    ASSERT_EQ(occupied.size(), 2u);
    EXPECT_EQ(h.width(occupied[0]), 19.0f);
    EXPECT_EQ(h.left(occupied[1]) - h.left(occupied[0]), 15.0f);
    // On an occupied cell the markers shrink to 19 and move 12 down from the centred position, so
    // their top edge is 2.5 below the cell centre.
    EXPECT_EQ(h.top(occupied[0]), c.y - 9.5f + 12.0f);

    // The focus form keeps only the unit's marks, the others form every other one.
    EXPECT_EQ(h.spawn(cell, false, Unit::robot(3), MarkerForm::Focus).size(), 1u);
    // The cell holds entries of robots 0 and 3. Focus keeps robot 3's and Others keeps robot 0's,
    // so together they draw each mark once.
    EXPECT_EQ(h.spawn(cell, false, Unit::robot(3), MarkerForm::Others).size(), 1u);
    // Without a unit there is nothing to focus on, so this form draws no marks.
    EXPECT_EQ(h.spawn(cell, false, std::nullopt, MarkerForm::Focus).size(), 0u);
    EXPECT_TRUE(h.spawn({-1, 4}, false).empty());
    // Cells off the board spawn nothing. {3, 40} would be entry 323 of a grid of 64.
    EXPECT_TRUE(h.spawn({3, 40}, false).empty());
}

// The shape adds up the edges of the area that the cell lies on: left 1, top 2, right 4, bottom 8.
// The corner {4, 4} of the 3 x 3 square is 4 + 8 = 12, the middle has no edge and is 0, and a
// one-cell area has all four, 15.
TEST(BoardPieces, AreaShapesByEdges) {
    EXPECT_EQ(area_shape(rules::Area{1, {4, 4}}, 4, 4), 15);
    const rules::Area square{3, {2, 2}};
    const struct {
        Pos cell;
        int shape;
    } kCells[] = {{{3, 3}, 0}, {{2, 2}, 3}, {{4, 2}, 6}, {{4, 4}, 12}, {{2, 4}, 9}, {{3, 2}, 2}, {{2, 3}, 1}};
    for (const auto& c : kCells) EXPECT_EQ(area_shape(square, c.cell.x, c.cell.y), c.shape) << int(c.cell.x) << int(c.cell.y);
}

struct Pieces : testing::UiHarness {
    Sprites sprites;
    State state = testing::showing(testing::deployed());
    Pieces() { add_placeholder_figures(sprites, world().resource_mut<engine::Assets<engine::Image>>().write()); }
    // Returns the root's last child, so the builder should spawn a single top node; with several,
    // just the last would be returned.
    engine::Entity spawned(auto&& builder) {
        build(builder);
        return children(root).back();
    }
};

TEST(BoardPieces, TowersObstaclesGlazeAndPennants) {
    Pieces h;
    // A tower of a squad beyond the scheme list: coral and mint.
    const combat::StagedTerrain tower{rules::TerrainKind::tower(5), {2, 2}, 4, {2, 2}};
    const auto built = h.spawned([&](engine::ChildSpawner& s) { terrain_piece(s, h.state, h.sprites, tower); });
    const auto layers = h.children(built);
    // The lower layer takes the primary colour and the upper one the secondary; the size is
    // asserted because both are indexed below.
    ASSERT_EQ(layers.size(), 2u);
    const ColorScheme fallback = default_schemes(1).front();
    EXPECT_EQ(h.get<ui::ImageNode>(layers[0]).tint.r, fallback.primary.rgb[0]);
    EXPECT_EQ(h.get<ui::ImageNode>(layers[1]).tint.g, fallback.secondary.rgb[1]);
    const ui::Vec2 c = cell_centre(2, 2);
    // The tower's box starts 24 left of the cell centre and 49 above it.
    EXPECT_EQ(h.get<ui::Node>(built).inset.left, engine::layout::px(c.x - 24.0f));
    EXPECT_EQ(h.get<ui::Node>(built).inset.top, engine::layout::px(c.y - 49.0f));

    // Obstacles: the damaged look below 2 health; a void crystal is animated.
    for (const auto& [health, image] : {std::pair{1, h.sprites.boulders[1]}, {2, h.sprites.boulders[0]}}) {
        const combat::StagedTerrain rock{{}, {1, 1}, health, {1, 1}};
        const auto node = h.spawned([&](engine::ChildSpawner& s) { terrain_piece(s, h.state, h.sprites, rock); });
        EXPECT_EQ(h.get<ui::ImageNode>(node).image, image) << health;
        EXPECT_EQ(h.size(node), (ui::Vec2{64.0f, 56.0f}));
    }
    const combat::StagedTerrain crystal{{rules::TerrainKind::VoidCrystal}, {1, 1}, 3, {1, 1}};
    EXPECT_TRUE(h.world().has<Looping>(h.spawned([&](engine::ChildSpawner& s) { terrain_piece(s, h.state, h.sprites, crystal); })));

    // Glaze: one node per cell, tagged unless the flag is none; pennants tag pole and cloth.
    const std::size_t before = h.children(h.root).size();
    h.build([&](engine::ChildSpawner& s) { area_glaze(s, h.sprites, {2, {1, 1}}, ui::kWhite, false); });
    const auto glaze = h.children(h.root);
    ASSERT_EQ(glaze.size(), before + 4);
    EXPECT_EQ(h.get<AreaPart>(glaze.back()), AreaPart{false});
    // The last node is the area's bottom right cell, with edges right 4 and bottom 8, hence tile
    // 12.
    EXPECT_EQ(h.get<ui::ImageNode>(glaze.back()).image, h.sprites.area_tiles[12].front());
    h.build([&](engine::ChildSpawner& s) { area_glaze(s, h.sprites, {1, {0, 0}}, ui::kWhite, std::nullopt); });
    EXPECT_FALSE(h.world().has<AreaPart>(h.children(h.root).back()));
    const auto pole = h.spawned([&](engine::ChildSpawner& s) { pennant(s, h.sprites, 10.0f, 50.0f, ui::kWhite, true); });
    // The point given to `pennant` isn't its top left corner: the node starts 6 to the left of x =
    // 10 and 37 above y = 50.
    EXPECT_EQ(h.get<ui::Node>(pole).inset.left, engine::layout::px(4.0f));
    EXPECT_EQ(h.get<ui::Node>(pole).inset.top, engine::layout::px(13.0f));
    EXPECT_TRUE(h.world().has<AreaPart>(h.children(pole).front()));
}

TEST(AreaFade, QuarterStepsOutThenInAndStillAfterwards) {
    engine::App app;
    // Each update advances the clock by exactly 0.1 s, so the frame counts below can be read as
    // tenths of a second.
    app.world().resource_mut<engine::TimeStep>().write().manual = engine::from_seconds(0.1f);
    State s = testing::showing(testing::deployed());
    s.match.area = rules::Area{2, {1, 1}};
    app.insert_resource(s);
    app.init_resource<AreaShown>();
    // Tracking runs first, so the fade in the same frame already knows about a changed area.
    app.add_systems(engine::Update, engine::chain(track_area, fade_area));
    engine::World& w = app.world();
    // The flag tells which area a part belongs to: false for the previous one, true for the
    // current one.
    const auto old_glaze = w.spawn(ui::ImageNode{{}, ui::kWhite}, AreaPart{false});
    const auto new_glaze = w.spawn(ui::ImageNode{{}, ui::kWhite}, AreaPart{true});
    const auto alpha = [&](engine::Entity e) { return w.get<ui::ImageNode>(e)->tint.a; };
    app.update();
    // The first area seen has nothing to fade from, so it is at full strength at once.
    EXPECT_EQ(alpha(new_glaze), 1.0f);
    EXPECT_EQ(alpha(old_glaze), 0.0f);

    w.resource_mut<State>().write().match.area = rules::Area{2, {4, 4}};
    app.update();  // the change, at t0
    const struct {
        int frames;
        float previous, current;
    } kSteps[] = {{2, 0.5f, 0.0f}, {4, 0.0f, 0.5f}, {2, 0.0f, 1.0f}, {5, 0.0f, 1.0f}};
    // The frames add up to 0.2, 0.6, 0.8 and 1.3 s after the change. The old area is at half at
    // 0.2 and gone by 0.6, when the new one is at half; at 0.8 the new one is full and stays so.
    // At none of these samples are both visible.
    for (const auto& step : kSteps) {
        for (int f = 0; f < step.frames; ++f) app.update();
        EXPECT_EQ(alpha(old_glaze), step.previous);
        EXPECT_EQ(alpha(new_glaze), step.current);
    }
    // 0.9 s after the change the resource no longer changes.
    const auto ticks = [&] { return w.required_resource<AreaShown>().ticks.changed; };
    // The tick of the resource's last change. If tracking wrote to it again in the next frame,
    // even with equal values, this would move.
    const auto still = ticks();
    app.update();
    EXPECT_EQ(ticks(), still);

    // A new match shows its area at once.
    State next = testing::showing(testing::deployed());
    // A different match number makes this another match and not an area that moved, so no fade may
    // start.
    next.number = 7;
    next.match.area = rules::Area{3, {0, 0}};
    w.resource_mut<State>().write() = next;
    app.update();
    EXPECT_EQ(alpha(new_glaze), 1.0f);
    EXPECT_EQ(alpha(old_glaze), 0.0f);
    // The area of the old match is dropped as well, leaving nothing that could fade out later.
    EXPECT_FALSE(w.resource<AreaShown>().previous);
}

TEST(AreaFade, MatchKeyCountsResyncsAndJumpsTogether) {
    State s;
    s.number = 3;
    s.online = online::OnlineMatch{};
    // The largest 32-bit count: adding the 2 jumps wraps round to 1, the last part of the expected
    // key.
    s.online->takes = 0xFFFFFFFFu;
    s.playback = replay::Playback{};
    s.playback->jumps = 2;
    EXPECT_EQ(match_key(s), (MatchKey{s.match.seed, 3, 1}));
}

}  // namespace
}  // namespace zorv_game::screen
