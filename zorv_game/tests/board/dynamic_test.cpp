// The dynamic layer's piece list, depth order, shown areas and the queued-action focus display.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "placeholder_bank.hpp"
#include "board/open_board.hpp"
#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Pos;

// The robot of the given kind is robots[0], so tests select it with index 0. Without a foe it is
// the only robot, and resetting its position empties the board.
State board_with(rules::Kind kind, Pos at, std::optional<Pos> foe) {
    return testing::showing(testing::open_board(kind, at, foe));
}

// The foe on diagonal 0 comes first although it is the second robot. The other three pieces share
// diagonal 4, where the tie is settled by kind: robot, then creature, then terrain.
TEST(BoardPieces, SortedByDiagonalRobotsFirst) {
    State s = board_with(rules::Kind::Cannon, {3, 1}, Pos{0, 0});
    s.match.creatures.push_back(rules::Creature{3, rules::CreatureKind::Slime, Pos{2, 2}});
    s.match.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, Pos{1, 3}});
    const auto pieces = board_pieces(s);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].kind, BoardPiece::Kind::Robot);  // (0, 0)
    EXPECT_EQ(pieces[1].kind, BoardPiece::Kind::Robot);  // (3, 1), diagonal 4
    EXPECT_EQ(pieces[2].kind, BoardPiece::Kind::Creature);
    EXPECT_EQ(pieces[3].kind, BoardPiece::Kind::Terrain);

    // The selected robot with a destination is shown there.
    s.selected = 0;
    // The diagonal of (5, 5) is 10, beyond every other piece, so the moved robot must also be
    // sorted by its destination to end up last.
    s.destination = Pos{5, 5};
    const auto moved = board_pieces(s);
    EXPECT_EQ((Pos{moved.back().x, moved.back().y}), (Pos{5, 5}));
}

// All three sorts of entry meet at depth 44: the cell (1, 1) and the effect on (2, 0) are both on
// diagonal 2, and 22 * 2 = 44. Only the tier can order them, 0 for cells, 1 for effects and 2 for
// area corners.
TEST(DepthEntries, CellsThenEffectsThenCornersAtEqualDepth) {
    State s = board_with(rules::Kind::Cannon, {1, 1}, std::nullopt);
    s.match.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, Pos{1, 1}});  // two pieces, one cell
    s.match.effects.push_back(rules::TileEffect{2, rules::EffectKind::Smoke, Pos{2, 0}, std::nullopt});
    AreaShown area;
    area.current = rules::Area{2, Pos{2, 1}};  // its top corner lies at 22 * 3 - 22 = 44, the depth of (1, 1)
    const auto pieces = board_pieces(s);
    const auto entries = depth_entries(s, pieces, area);
    ASSERT_EQ(entries.size(), 6u);  // one cell, one effect, four corners
    // The extra parentheses keep the commas of the template arguments and braces from splitting
    // the macro's arguments.
    EXPECT_EQ(entries[0].what, (std::variant<DepthCell, rules::TileEffect, AreaCorner>{DepthCell{1, 1}}));
    EXPECT_EQ(entries[0].depth, 44.0f);
    EXPECT_EQ(entries[1].tier, 1);
    EXPECT_EQ(entries[1].depth, 44.0f);
    EXPECT_EQ(entries[2].tier, 2);
    EXPECT_EQ(entries[2].depth, 44.0f);
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LE(entries[i - 1].depth, entries[i].depth);

    // Nothing on the board and no area: nothing in the depth pass.
    State empty = board_with(rules::Kind::Cannon, {1, 1}, std::nullopt);
    // A robot without a position is off the board and must yield neither a piece nor a depth
    // entry.
    empty.match.robots[0].position.reset();
    EXPECT_TRUE(depth_entries(empty, board_pieces(empty), AreaShown{}).empty());
}

TEST(ShownAreas, ThePreviousAreaFadesForLessThanEightTenths) {
    AreaShown area;
    area.current = rules::Area{2, Pos{0, 0}};
    area.previous = rules::Area{2, Pos{3, 3}};
    area.changed = 10.0f;
    struct Case { float now; std::size_t shown; };
    const Case kCases[] = {{10.79f, 2}, {10.8f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Case c : kCases) {
        area.now = c.now;
        const auto shown = shown_areas(area);
        EXPECT_EQ(shown.size(), c.shown) << c.now;
        // The current area is the last entry and carries the flag true, whether or not a fading
        // one precedes it.
        EXPECT_TRUE(shown.back().second);
    }
}

// Builds the layer under a fresh node and gives back its children.
struct Layer {
    // The app owns the world that root and its children live in, so entities taken from a Layer
    // are valid only while that Layer exists.
    engine::App app;
    engine::Entity root{};
    Sprites sprites;
    explicit Layer(const State& state) : Layer(state, std::nullopt, AreaShown{}) {}
    // With previews given, they stand in for the state's own preview grid.
    Layer(const State& state, std::optional<std::vector<std::vector<AttackPreview>>> given, const AreaShown& area) {
        // Both asset stores are set up before the builder runs; the image store is also written to
        // just below, when the placeholder pictures are added.
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<engine::Assets<engine::Font>>();
        auto& w = app.world();
        auto& images = w.resource_mut<engine::Assets<engine::Image>>().write();
        sprites = placeholder_sprites(images);
        // The boulder and the care package get images of their own here, because drawn()
        // recognises terrain and items by comparing with exactly these handles.
        sprites.boulders[0] = images.add(engine::Image::filled(1, 1, 255, 255, 255, 255));
        sprites.care_package = images.add(engine::Image::filled(1, 1, 255, 255, 255, 255));
        root = w.spawn(ui::Node{});
        // The grid comes from preview_grid unless the caller supplied one. A supplied grid lets a
        // test put markers on chosen cells without arranging real attacks that would reach them.
        std::vector<std::vector<AttackPreview>> previews;
        if (given) previews = std::move(*given);
        else preview_grid(state, previews);
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        engine::ChildSpawner spawner(commands, root);
        board_dynamic(spawner, state, sprites, previews, area);
        // Nothing hangs under root until the queued commands are applied, so children() and
        // drawn() depend on this step.
        queue.apply(w);
    }
    // Returns a copy of the list in child order. That order is what the LayerOrder tests compare,
    // as later siblings draw over earlier ones.
    std::vector<engine::Entity> children() {
        const auto c = app.world().children(root);
        return {c.begin(), c.end()};
    }
};

// What one child of the layer draws, and on which cell, read from its pictures and its box.
struct Drawn {
    std::string what;  // robot, creature, terrain, front, pennant, item, piece-marker, cell-marker, other
    Pos cell{};
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

// Turns each child of the layer into one Drawn, keeping child order. The pictures are collected
// from the child's whole subtree, because a piece's image may sit on a nested node, while the cell
// comes only from the child's own box, which must therefore have a Node.
std::vector<Drawn> drawn(Layer& layer) {
    const auto& w = layer.app.world();
    const Sprites& s = layer.sprites;
    const auto holds = [](const auto& list, engine::Handle<engine::Image> h) {
        return std::find(list.begin(), list.end(), h) != list.end();
    };
    std::vector<Drawn> out;
    for (const engine::Entity e : layer.children()) {
        std::vector<engine::Handle<engine::Image>> images;
        // Depth-first walk with an explicit stack. The order in which pictures are found does not
        // matter, since they are only tested for membership.
        std::vector<engine::Entity> open{e};
        while (!open.empty()) {
            const engine::Entity at = open.back();
            open.pop_back();
            if (const auto* image = w.get<ui::ImageNode>(at)) images.push_back(image->image);
            for (const engine::Entity c : w.children(at)) open.push_back(c);
        }
        const auto any = [&](auto&& test) { return std::any_of(images.begin(), images.end(), test); };
        const ui::Node& node = *w.get<ui::Node>(e);
        const float width = node.width.value, height = node.height.value;
        std::string what = "other";
        float lift = 0.0f;  // from the box's centre down to its cell's centre
        // The first matching test names the child. Markers come last because they hold no picture
        // at all: they are told apart by box width, 19 for a piece marker and 31 or 21 for a cell
        // marker, and must have children. Whoever changes those sizes or the vertical offsets of
        // the boxes has to change the widths and lifts here too.
        if (any([&](auto h) { return holds(s.bodies, h); })) what = "robot";
        else if (any([&](auto h) { return std::any_of(s.creatures.begin(), s.creatures.end(), [&](auto& c) { return c.first == h; }); })) what = "creature";
        else if (any([&](auto h) { return h == s.boulders[0]; })) what = "terrain", lift = 16.0f;
        else if (any([&](auto h) { return holds(s.tile_effects[0][1], h) || holds(s.tile_effects[1][1], h); })) what = "front", lift = 14.0f;
        else if (any([&](auto h) { return holds(s.area_pennants[0], h); })) what = "pennant";
        else if (any([&](auto h) { return h == s.care_package; })) what = "item", lift = 7.2f;
        else if (images.empty() && width == 19.0f && !w.children(e).empty()) what = "piece-marker", lift = -12.0f;
        else if (images.empty() && (width == 31.0f || width == 21.0f) && !w.children(e).empty()) what = "cell-marker";
        // Inverts the cell projection, where a centre lies at 42 * (x - y) across and 22 * (x + y)
        // down. A centre at (126, 66) gives d = 3 and sum = 3, hence x = (3 + 3) / 2 = 3 and y =
        // (3 - 3) / 2 = 0. Rounding absorbs small errors in the lifts. A pennant stands at an area
        // corner and not on a cell centre, so the tests look at its name alone.
        const float cx = node.inset.left.value + width / 2.0f, cy = node.inset.top.value + height / 2.0f + lift;
        const int d = static_cast<int>(std::lround(cx / 42.0f)), sum = static_cast<int>(std::lround(cy / 22.0f));
        out.push_back({what, Pos{static_cast<std::int8_t>((sum + d) / 2), static_cast<std::int8_t>((sum - d) / 2)}});
    }
    return out;
}

// Gives list.size() when d is absent, so a caller has to check the result against the size before
// indexing with it.
std::size_t first_of(const std::vector<Drawn>& list, const Drawn& d) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), d) - list.begin());
}

// Compares name and cell together, so the same piece on another cell is not counted.
std::size_t count_of(const std::vector<Drawn>& list, const Drawn& d) {
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), d));
}

// One foe's lane preview on every listed cell; the other cells have none.
std::vector<std::vector<AttackPreview>> previews_on(const std::vector<Pos>& cells) {
    // One slot for each cell of a 6 x 6 board, row by row: cell (3, 3) is slot 3 * 6 + 3 = 21.
    // Cells must lie on the board, as the index is not checked.
    std::vector<std::vector<AttackPreview>> grid(36);
    for (const Pos p : cells)
        grid[static_cast<std::size_t>(p.y) * 6 + static_cast<std::size_t>(p.x)].push_back(
            AttackPreview{rules::Unit::robot(3), static_cast<std::uint8_t>(rules::Kind::Cannon), true, 1});
    return grid;
}

TEST(LayerOrder, ChildrenDrawBackToFront) {
    // Robot (1, 2), creature (2, 1), smoke (3, 0) and the area's top corner all have depth 66, so
    // their order below rests on the tie rules alone. The previews cover one cell holding two
    // pieces, (3, 3), and one empty cell, (0, 5), to get both sorts of marker.
    State s = board_with(rules::Kind::Cannon, {1, 2}, Pos{3, 3});
    s.match.creatures.push_back(rules::Creature{3, rules::CreatureKind::Slime, Pos{2, 1}});  // the robot's diagonal
    s.match.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, Pos{3, 3}});           // with the foe
    s.match.effects.push_back(rules::TileEffect{2, rules::EffectKind::Smoke, Pos{3, 0}, std::nullopt});
    s.match.items.push_back(rules::Item{rules::ItemKind::care_package(false, 2), Pos{5, 5}});
    AreaShown area;
    area.current = rules::Area{2, Pos{2, 2}};  // its top corner at 22 * 4 - 22 = 66, the depth of (1, 2)
    Layer layer(s, previews_on({{3, 3}, {0, 5}}), area);
    const auto list = drawn(layer);

    const std::size_t robot = first_of(list, {"robot", {1, 2}});
    const std::size_t creature = first_of(list, {"creature", {2, 1}});
    const std::size_t front = first_of(list, {"front", {3, 0}});
    const std::size_t pennant = static_cast<std::size_t>(
        std::find_if(list.begin(), list.end(), [](const Drawn& d) { return d.what == "pennant"; }) - list.begin());
    // The search for a pennant gives the list's size when there is none, and that would satisfy
    // the front-before-pennant check without a pennant being drawn.
    ASSERT_LT(pennant, list.size());
    EXPECT_LT(robot, creature);  // one diagonal: robots first
    EXPECT_LT(creature, front);  // at equal depth: the cell's pieces, the effect's front layer, a pennant
    EXPECT_LT(front, pennant);
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const Drawn& d) { return d.what == "pennant"; }), 4);

    // Two pieces on one cell draw together at that cell's entry, and its markers twice.
    const std::size_t foe = first_of(list, {"robot", {3, 3}});
    // Guards the access to the next element: it fails both when the foe is missing and when it is
    // the last child.
    ASSERT_LT(foe + 1, list.size());
    EXPECT_EQ(list[foe + 1], (Drawn{"terrain", {3, 3}}));
    EXPECT_EQ(count_of(list, {"piece-marker", {3, 3}}), 2u);
    EXPECT_EQ(count_of(list, {"cell-marker", {0, 5}}), 1u);

    // The item on the farthest cell still draws below every unit.
    const std::size_t item = first_of(list, {"item", {5, 5}});
    ASSERT_LT(item, list.size());
    // By depth the item on diagonal 10 would come after everything else, so this holds only
    // because items are drawn in an earlier pass than the pieces.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].what == "robot" || list[i].what == "creature" || list[i].what == "terrain") { EXPECT_LT(item, i); }
}

TEST(LayerOrder, TheSelectedRobotIsDrawnAtItsDestination) {
    State s = board_with(rules::Kind::Cannon, {1, 2}, std::nullopt);
    s.selected = 0;
    s.destination = Pos{4, 4};
    // The preview is put on the robot's real cell. With the robot shown at (4, 4), that cell has
    // no piece to carry a marker and gets the marker of an empty cell.
    Layer layer(s, previews_on({{1, 2}}), AreaShown{});
    const auto list = drawn(layer);
    EXPECT_EQ(count_of(list, {"robot", {4, 4}}), 1u);
    EXPECT_EQ(count_of(list, {"robot", {1, 2}}), 0u);
    EXPECT_EQ(count_of(list, {"cell-marker", {1, 2}}), 1u);  // its old cell reads as empty
    EXPECT_EQ(count_of(list, {"piece-marker", {1, 2}}), 0u);
}

TEST(LayerOrder, AnEmptyBoardMarksEveryCellAsEmpty) {
    State s = board_with(rules::Kind::Cannon, {1, 2}, std::nullopt);
    s.match.robots[0].position.reset();
    std::vector<Pos> cells;
    for (std::int8_t y = 0; y < 6; ++y)
        for (std::int8_t x = 0; x < 6; ++x) cells.push_back({x, y});
    Layer layer(s, previews_on(cells), AreaShown{});
    const auto list = drawn(layer);
    // Exactly 36 children means that nothing but the markers is drawn; together with one marker
    // found for each cell, there is no room for a duplicate or a stray piece.
    ASSERT_EQ(list.size(), 36u);
    for (const Pos p : cells) EXPECT_EQ(count_of(list, {"cell-marker", p}), 1u) << p.name();
}

TEST(FocusDisplay, TheInspectedUnitIsLiftedAboveTheVeil) {
    // The robot at (1, 4) fires north, towards smaller y, along column 1, which holds the foe at
    // (1, 1). The queued action thus has both an attacker and a struck unit, and only the first
    // may be lifted.
    State s = board_with(rules::Kind::Cannon, {1, 4}, Pos{1, 1});
    s.match.phase = rules::Phase::AwaitAct;
    s.match.actions = {{rules::Unit::robot(0), rules::Ability::lane(rules::Direction::North), std::nullopt}};
    Layer none(s);
    for (const auto e : none.children()) {  // no focus: no veil, nothing lifted
        EXPECT_FALSE(none.app.world().has<Raised>(e));
        const auto* fill = none.app.world().get<ui::BackgroundColor>(e);
        EXPECT_TRUE(!fill || fill->color != ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.65f));
    }

    s.focused = rules::Unit::robot(0);
    Layer focus(s);
    const auto c = focus.children();
    ASSERT_FALSE(c.empty());
    const auto& w = focus.app.world();
    // The veil is the first child, so the default sibling order would leave it beneath the pieces.
    EXPECT_EQ(w.get<ui::BackgroundColor>(c[0])->color, ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.65f));  // the veil
    std::size_t raised = 0;
    for (const auto e : c) raised += w.has<Raised>(e);
    EXPECT_EQ(raised, 1u);  // the attacker on its own cell; the struck foe is not lifted

    // A squad beyond the scheme list is tinted coral.
    s.schemes.clear();
    Layer coral(s);
    const auto tints = coral.children();
    bool found = false;
    for (const auto e : tints)
        for (const auto layer : coral.app.world().children(e))
            if (const auto* image = coral.app.world().get<ui::ImageNode>(layer)) {
                // Alpha is set to 1 before comparing, so a translucent picture still matches on
                // its colour. Every picture directly under a child of the layer is checked, and
                // the found flag keeps the test from passing when there is none.
                EXPECT_EQ(image->tint.with_alpha(1.0f), squad_colour(s, 0));
                found = true;
            }
    EXPECT_TRUE(found);
}

// The widths fit 6 * min(rounds, 6) + 1: two rounds give 13, six give 37, seven are capped at the
// same 37, and zero leaves 1.
TEST(LayerPictures, PipsCountTheRoundsLeft) {
    struct Case { std::uint8_t rounds; float width; };
    const Case kCases[] = {{7, 37.0f}, {6, 37.0f}, {2, 13.0f}, {0, 1.0f}};
    for (const Case c : kCases) {
        State s = board_with(rules::Kind::Cannon, {0, 0}, std::nullopt);
        s.match.effects.push_back(rules::TileEffect{c.rounds, rules::EffectKind::Fire, Pos{2, 2}, std::nullopt});
        Layer layer(s);
        std::size_t pips = 0;
        for (const auto e : layer.children()) {
            const auto* node = layer.app.world().get<ui::Node>(e);
            // The row of pips is recognised by its height of 7 alone. Another child of that height
            // would raise the count and fail the check for exactly one row.
            if (node && node->height == engine::layout::px(7.0f)) {
                ++pips;
                EXPECT_EQ(node->width, engine::layout::px(c.width)) << int(c.rounds);
            }
        }
        EXPECT_EQ(pips, 1u) << int(c.rounds);
    }
}

TEST(LayerPictures, AFlagBeyondTheSchemesIsCoralAndMint) {
    State s = board_with(rules::Kind::Cannon, {0, 0}, std::nullopt);
    // With two schemes the valid indices are 0 and 1, so flag 4 has to take the fallback colours.
    s.schemes.resize(2);
    s.match.items.push_back(rules::Item{rules::ItemKind::flag(4), Pos{3, 3}});
    Layer layer(s);
    bool found = false;
    for (const auto e : layer.children())
        for (const auto tinted : layer.app.world().children(e))
            if (const auto* image = layer.app.world().get<ui::ImageNode>(tinted)) {
                const auto& coral = zorv_rules::palette::PRIMARY[0].rgb;
                if (image->tint == ui::Color::srgb(coral[0], coral[1], coral[2], 1.0f)) found = true;
            }
    EXPECT_TRUE(found);
}

// East sweeps the row given by the step's y, north the column given by its x, and each has six
// cells. For (3, -2) the row -2 is clamped to 0 and still gives six streaks; for (6, 0) column 6
// is past the last column, 5, and gives none.
TEST(LayerPictures, TheGustPreviewSweepsTheAimedLine) {
    struct Case { rules::Direction d; Pos step; std::size_t cells; };
    const Case kCases[] = {
        {rules::Direction::East, {3, -2}, 6},   // a negative row counts as row 0
        {rules::Direction::North, {2, 3}, 6},
        {rules::Direction::North, {6, 0}, 0},   // beyond the board
    };
    for (const Case& c : kCases) {
        State s = board_with(rules::Kind::WindTunnel, {0, 5}, std::nullopt);
        s.selected = 0;
        s.aim_direction = c.d;
        s.target_step = c.step;
        Layer layer(s);
        std::size_t streaks = 0;
        // Each streak is a direct child with a Looping component, and adding the bool from has()
        // counts them.
        for (const auto e : layer.children()) streaks += layer.app.world().has<Looping>(e);
        EXPECT_EQ(streaks, c.cells) << c.step.name();
    }
}

TEST(LayerPictures, ThePlacementPreviewFollowsThePlacementTile) {
    State s = testing::showing(rules::Match::make());
    s.default_kind();
    Layer without(s);
    const std::size_t before = without.children().size();
    // The two layers come from states that differ in this field only, so the one extra child is
    // the placement preview.
    s.placement_tile = s.match.placeable().front();
    Layer with(s);
    EXPECT_EQ(with.children().size(), before + 1);
}

// The ghosts of every strike of the hovered aim, spawned under a fresh node.
std::vector<engine::Entity> ghosts_of(const State& state, const HoverPreview& preview, engine::App& app) {
    // The returned entities live in the caller's app, which must outlive them. Each call needs a
    // fresh app, as it sets up the asset stores and a root of its own.
    app.init_resource<engine::Assets<engine::Image>>();
    app.init_resource<engine::Assets<engine::Font>>();
    auto& w = app.world();
    const Sprites sprites = placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write());
    const auto root = w.spawn(ui::Node{});
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    engine::ChildSpawner spawner(commands, root);
    // One hovered aim can give several strikes, and the ghosts of each go under the same root in
    // strike order.
    for (const auto& strike : aimed_preview(state, preview)) aim_ghosts(spawner, state, sprites, strike);
    queue.apply(w);
    const auto c = w.children(root);
    return {c.begin(), c.end()};
}

// The ram dashes two cells and strikes from there: its ghost stands where that strike starts.
TEST(AimGhosts, ADashShowsTheAttackerWhereItsStrikeStarts) {
    // From (0, 2) a dash of two cells east ends on (2, 2), next to the foe on (3, 2). The ghost's
    // box is therefore compared with that of (2, 2) and not with that of the ram's own cell.
    State s = board_with(rules::Kind::Ram, {0, 2}, Pos{3, 2});
    s.selected = 0;
    HoverPreview east;
    east.direction = static_cast<std::uint8_t>(rules::Direction::East);
    engine::App app;
    const auto ghosts = ghosts_of(s, east, app);
    ASSERT_EQ(ghosts.size(), 1u);
    const ui::Node& node = *app.world().get<ui::Node>(ghosts[0]);
    const ui::Node box = unit_box(2, 2);
    EXPECT_EQ(node.inset.left, box.inset.left);
    EXPECT_EQ(node.inset.top, box.inset.top);
    // Every picture of the ghost is see-through.
    std::size_t pictures = 0;
    std::vector<engine::Entity> open{ghosts[0]};
    while (!open.empty()) {
        const engine::Entity e = open.back();
        open.pop_back();
        if (const auto* image = app.world().get<ui::ImageNode>(e)) {
            EXPECT_FLOAT_EQ(image->tint.a, 0.38f);
            ++pictures;
        }
        for (const engine::Entity c : app.world().children(e)) open.push_back(c);
    }
    // Makes sure that the alpha check ran at least once; a ghost without pictures would otherwise
    // pass.
    EXPECT_GT(pictures, 0u);
}

// The target (0, 3) aims the gust along row 3. A foe on column 5, the last one, is pushed off the
// board and has no cell for a ghost, while one on column 3 still has room to the east.
TEST(AimGhosts, APushOffTheBoardLeavesNoGhost) {
    struct Case { Pos foe; std::size_t ghosts; };
    const Case kCases[] = {{{5, 3}, 0}, {{3, 3}, 1}};
    for (const Case c : kCases) {
        State s = board_with(rules::Kind::WindTunnel, {0, 0}, c.foe);
        s.selected = 0;
        HoverPreview gust;
        gust.direction = static_cast<std::uint8_t>(rules::Direction::East);
        gust.target = Pos{0, 3};
        engine::App app;
        EXPECT_EQ(ghosts_of(s, gust, app).size(), c.ghosts) << c.foe.name();
    }
}

}  // namespace
}  // namespace zorv_game::screen
