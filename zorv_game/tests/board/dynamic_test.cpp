// The dynamic layer's piece list, depth order, shown areas and the queued-action focus display.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "placeholder_bank.hpp"
#include "board/open_board.hpp"
#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/board/geometry.hpp"
#include "zorv_game/screen/board/refresh.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Pos;

State board_with(rules::Kind kind, Pos at, std::optional<Pos> foe) {
    return testing::showing(testing::open_board(kind, at, foe));
}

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
    s.destination = Pos{5, 5};
    const auto moved = board_pieces(s);
    EXPECT_EQ((Pos{moved.back().x, moved.back().y}), (Pos{5, 5}));
}

TEST(DepthEntries, CellsThenEffectsThenCornersAtEqualDepth) {
    State s = board_with(rules::Kind::Cannon, {1, 1}, std::nullopt);
    s.match.terrain.push_back(rules::Terrain{2, rules::TerrainKind{}, Pos{1, 1}});  // two pieces, one cell
    s.match.effects.push_back(rules::TileEffect{2, rules::EffectKind::Smoke, Pos{2, 0}, std::nullopt});
    AreaShown area;
    area.current = rules::Area{2, Pos{2, 1}};  // its top corner lies at 22 * 3 - 22 = 44, the depth of (1, 1)
    const auto pieces = board_pieces(s);
    const auto entries = depth_entries(s, pieces, area);
    ASSERT_EQ(entries.size(), 6u);  // one cell, one effect, four corners
    EXPECT_EQ(entries[0].what, (std::variant<DepthCell, rules::TileEffect, AreaCorner>{DepthCell{1, 1}}));
    EXPECT_EQ(entries[0].depth, 44.0f);
    EXPECT_EQ(entries[1].tier, 1);
    EXPECT_EQ(entries[1].depth, 44.0f);
    EXPECT_EQ(entries[2].tier, 2);
    EXPECT_EQ(entries[2].depth, 44.0f);
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LE(entries[i - 1].depth, entries[i].depth);

    // Nothing on the board and no area: nothing in the depth pass.
    State empty = board_with(rules::Kind::Cannon, {1, 1}, std::nullopt);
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
        EXPECT_TRUE(shown.back().second);
    }
}

// Builds the layer under a fresh node and gives back its children.
struct Layer {
    engine::App app;
    engine::Entity root{};
    explicit Layer(const State& state) {
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<engine::Assets<engine::Font>>();
        auto& w = app.world();
        const Sprites sprites = placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write());
        root = w.spawn(ui::Node{});
        std::vector<std::vector<AttackPreview>> previews;
        preview_grid(state, previews);
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        engine::ChildSpawner spawner(commands, root);
        board_dynamic(spawner, state, sprites, previews, AreaShown{});
        queue.apply(w);
    }
    std::vector<engine::Entity> children() {
        const auto c = app.world().children(root);
        return {c.begin(), c.end()};
    }
};

TEST(FocusDisplay, TheInspectedUnitIsLiftedAboveTheVeil) {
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
                EXPECT_EQ(image->tint.with_alpha(1.0f), squad_colour(s, 0));
                found = true;
            }
    EXPECT_TRUE(found);
}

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
        for (const auto e : layer.children()) streaks += layer.app.world().has<Looping>(e);
        EXPECT_EQ(streaks, c.cells) << c.step.name();
    }
}

TEST(LayerPictures, ThePlacementPreviewFollowsThePlacementTile) {
    State s = testing::showing(rules::Match::make());
    s.default_kind();
    Layer without(s);
    const std::size_t before = without.children().size();
    s.placement_tile = s.match.placeable().front();
    Layer with(s);
    EXPECT_EQ(with.children().size(), before + 1);
}

// The ghosts of every strike of the hovered aim, spawned under a fresh node.
std::vector<engine::Entity> ghosts_of(const State& state, const HoverPreview& preview, engine::App& app) {
    app.init_resource<engine::Assets<engine::Image>>();
    app.init_resource<engine::Assets<engine::Font>>();
    auto& w = app.world();
    const Sprites sprites = placeholder_sprites(w.resource_mut<engine::Assets<engine::Image>>().write());
    const auto root = w.spawn(ui::Node{});
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    engine::ChildSpawner spawner(commands, root);
    for (const auto& strike : aimed_preview(state, preview)) aim_ghosts(spawner, state, sprites, strike);
    queue.apply(w);
    const auto c = w.children(root);
    return {c.begin(), c.end()};
}

// The ram dashes two cells and strikes from there: its ghost stands where that strike starts.
TEST(AimGhosts, ADashShowsTheAttackerWhereItsStrikeStarts) {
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
    EXPECT_GT(pictures, 0u);
}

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
