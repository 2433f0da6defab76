// The static board field without a window: geometry, the node tree the builders spawn, the
// fit, what a repaint writes, and the frame animations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "../board_bank.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

// A cell's centre is 42 * (x - y) across and 22 * (x + y) down: (3, 1) gives 84 and 88, (-1, 2)
// gives -126 and 22. A tile's box reaches 44 and 22 to either side of that centre, so neighbouring
// boxes overlap.
TEST(Geometry, CellsFieldsAndVariants) {
    EXPECT_EQ(tile_box(0, 0), (ui::Rect{-44, -22, 44, 22}));
    EXPECT_EQ(field_size({1, 1}), (ui::Vec2{172.0f, 22.0f * 2.0f + 75.4f + 58.0f + 34.0f}));
    EXPECT_FLOAT_EQ(field_size({1, 1}).y, 211.4f);
    EXPECT_EQ(cell_centre(3, 1), (ui::Vec2{84, 88}));
    EXPECT_EQ(cell_offset(-1, 2), (ui::Vec2{-126, 22}));
    EXPECT_EQ(board_origin({6, 8}), (ui::Vec2{8 * 42 + 44, 97.4f}));
    // Sums wrap in the rules' signed bytes before they become floats.
    EXPECT_EQ(cell_centre(100, -100).x, static_cast<float>(static_cast<std::int8_t>(200)) * 42.0f);
    struct Case { std::int8_t x, y; std::uint16_t variant; };
    // These cases agree with (3 * x + 7 * y) mod 8: cell (7, 7) gives 70 mod 8 = 6 and (5, 2)
    // gives 29 mod 8 = 5.
    for (const Case c : {Case{0, 0, 0}, Case{1, 0, 3}, Case{0, 1, 7}, Case{7, 7, 6}, Case{5, 2, 5}})
        EXPECT_EQ(terrain_variant(c.x, c.y), c.variant) << int(c.x) << "," << int(c.y);
}

struct Board {
    engine::App app;
    engine::Entity field{};

    // Sets up all resources first and leaves the tiles to a startup system, so the field has no
    // tiles until the first app.update(). State can be edited before that.
    explicit Board(rules::Size size, bool labels = false, std::uint8_t map = 0) {
        State state;
        state.match.size = size;
        state.match.map = static_cast<rules::Map>(map);
        state.match.tiles.assign(static_cast<std::size_t>(size.width) * size.height, rules::Tile{});
        app.insert_resource(std::move(state));
        app.init_resource<engine::Assets<engine::Image>>();
        app.init_resource<engine::Assets<engine::Font>>();
        app.init_resource<Streams>();
        app.init_resource<Hover>();
        auto& world = app.world();
        // The bank adds its pictures to the image store, so the store has to exist before this
        // line.
        world.insert_resource(board_bank(world.resource_mut<engine::Assets<engine::Image>>().write()));
        field = world.spawn(ui::Node{}, Battlefield{}, ui::UiTransform{});
        // The system keeps a pointer to this Board and reads field when it runs, so a Board must
        // stay where it was built.
        app.add_systems(engine::Startup, [this, size, labels, map](engine::Commands commands, engine::Res<Sprites> sprites) {
            engine::ChildSpawner spawner(commands, field);
            board_field(spawner, {}, *sprites, BoardShape{size, map}, FieldVariant::MatchScreen, labels);
        });
    }
    State& state() { return app.world().resource_mut<State>().write(); }
    // Copies the entity list, so a caller may run further frames while holding it. The order is
    // that of the component storage, which the tests below compare with spawn order.
    template <class C>
    std::vector<engine::Entity> with() {
        const auto& e = app.world().storage<C>().entities();
        return {e.begin(), e.end()};
    }
    // The entity must have the component: the pointer is dereferenced without a check.
    template <class C>
    const C& get(engine::Entity e) { return *app.world().get<C>(e); }
};

TEST(Field, CellsSpawnByDiagonalThenColumnEachWithFourLayers) {
    Board board({6, 6});
    board.app.update();
    const auto arts = board.with<TileArt>();
    ASSERT_EQ(arts.size(), 36u);
    EXPECT_EQ(board.get<TileArt>(arts.front()), (TileArt{{0, 0}}));
    EXPECT_EQ(board.get<TileArt>(arts.back()), (TileArt{{5, 5}}));
    int last = -1, last_x = -1;
    for (const auto e : arts) {
        const auto [x, y] = board.get<TileArt>(e);
        // The key is x + y first and then x, both rising. The draw order of overlapping tiles
        // follows from this, as no tile gets a GlobalZIndex.
        ASSERT_TRUE(x + y > last || (x + y == last && x > last_x));
        last = x + y, last_x = x;
    }
    // Within a tile: art, base, face, outline.
    const auto& world = board.app.world();
    // In this order, (0,0), (0,1), (1,0), (0,2), (1,1), index 4 is the cell (1, 1). Its art
    // layer's parent is the node that holds all four layers.
    const auto tile = world.get<engine::Parent>(arts[4])->entity;
    const auto kids = world.children(tile);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_TRUE(world.get<TileArt>(kids[0]) && world.get<TileBase>(kids[1]) && world.get<TileFace>(kids[2]) &&
                world.get<TileOutline>(kids[3]));
    EXPECT_EQ(world.get<ui::ImageNode>(kids[2])->tint, ui::kTransparent);
    EXPECT_TRUE(board.with<Coordinate>().empty());
    EXPECT_EQ(board.with<ui::GlobalZIndex>().size(), 0u);
}

TEST(Field, LabelsReadRowLettersThenColumnNumbers) {
    Board board({6, 8}, true);
    board.app.update();
    std::vector<std::string> texts;
    for (const auto e : board.with<Coordinate>()) texts.push_back(board.get<ui::Text>(e).spans.front().text);
    // A board 6 wide and 8 high has eight row letters and six column numbers. Index 2 is thus the
    // letter of row 2, and index 9 is the second number, for column 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "1", "2", "3", "4", "5", "6"}));
    // The row label "C" is centred on the virtual cell (-1, 2), the column "2" on (1, -1).
    const auto& world = board.app.world();
    // The label's box is the parent of the text entity. Subtracting 11 and 10 from a cell centre
    // gives the left and top edge of a box of 22 by 20 around it.
    const auto box_of = [&](std::size_t i) { return world.get<ui::Node>(world.get<engine::Parent>(board.with<Coordinate>()[i])->entity); };
    EXPECT_EQ(box_of(2)->inset.left, engine::layout::px(-3 * 42.0f - 11.0f));
    EXPECT_EQ(box_of(2)->inset.top, engine::layout::px(22.0f - 10.0f));
    EXPECT_EQ(box_of(9)->inset.left, engine::layout::px(2 * 42.0f - 11.0f));
    EXPECT_EQ(box_of(9)->inset.top, engine::layout::px(-10.0f));
}

// The scale uses the viewport less 12 on each axis, 1540 - 12 = 1528 and 980 - 12 = 968, and takes
// the smaller ratio so that both axes fit. The offsets centre the unscaled field. For a 10 x 10
// viewport the remainder would be -2; it is held at 1, which keeps the scale above zero.
TEST(Fit, ScalesAndCentresByTheRule) {
    const ui::Vec2 f = field_size({8, 8});
    const Fit fit = fit_for({1540, 980}, {8, 8});
    EXPECT_EQ(fit, (Fit{(1540 - f.x) * 0.5f, (980 - f.y) * 0.5f, std::min(1528 / f.x, 968 / f.y)}));
    EXPECT_EQ(fit_for({10, 10}, {8, 8}).scale, std::min(1 / f.x, 1 / f.y));
    EXPECT_GT(fit_for({10, 10}, {8, 8}).scale, 0.0f);
}

ui::ComputedNode sized(float w, float h) {
    ui::ComputedNode node;
    node.size = {w, h};
    return node;
}

TEST(Fit, HalfPixelJitterTouchesNothing) {
    Board board({8, 8});
    auto& world = board.app.world();
    const auto viewport = world.spawn(sized(1000, 700), BoardViewport{});
    board.app.add_systems(engine::Update, fit_board);
    board.app.update();
    EXPECT_EQ(board.get<Battlefield>(board.field), (Battlefield{1000, 700}));
    const ui::Node placed = board.get<ui::Node>(board.field);
    // A change of 0.4 and 0.2 stays under the threshold, so Battlefield keeps the size last fitted
    // and the node is left as it was.
    world.get_mut<ui::ComputedNode>(viewport).write().size = {1000.4f, 700.2f};
    board.app.update();
    EXPECT_EQ(board.get<Battlefield>(board.field), (Battlefield{1000, 700}));
    EXPECT_EQ(board.get<ui::Node>(board.field), placed);
    // A second viewport: nothing is fitted.
    world.spawn(sized(300, 300), BoardViewport{});
    // The change is now far over the threshold, so the unchanged result comes from there being two
    // viewports and not from the jitter rule.
    world.get_mut<ui::ComputedNode>(viewport).write().size = {1200, 800};
    board.app.update();
    EXPECT_EQ(board.get<Battlefield>(board.field), (Battlefield{1000, 700}));
}

// Runs paint_tiles every frame and counts the tile-art image writes of the last frame; the
// first paint is done when it returns.
void paint_counting_writes(Board& board, std::size_t& writes) {
    // The counter runs in Last, after the painting in Update, and overwrites writes each frame. It
    // holds a reference, so writes must live as long as the app keeps updating. Freshly spawned
    // images also count as changed, hence a second frame before the tests start counting.
    board.app.add_systems(engine::Update, paint_tiles);
    board.app.add_systems(engine::Last, [&writes](engine::Query<engine::Entity, engine::Changed<ui::ImageNode>, engine::With<TileArt>> changed) {
        writes = changed.count();
    });
    board.app.update();
    board.app.update();
}

// Counts image writes on tile art and flag-base respawns by cell, frame by frame.
TEST(Paint, RepaintsOnlyWhatChanged) {
    Board board({3, 3});
    // Tiles are indexed x + 3 * y here: 4 is the cell (1, 1) and 2 is the cell (2, 0).
    board.state().match.tiles[4] = rules::Tile::flag_base(0);
    board.state().match.tiles[2] = rules::Tile::flag_base(1);
    std::size_t writes = 0;
    paint_counting_writes(board, writes);
    // Returns the entities spawned under the base layer of one cell. Comparing entities and not
    // just their number shows whether a flag base was kept or spawned again.
    const auto base_children = [&](std::size_t at) {
        for (const auto e : board.with<TileBase>()) {
            const auto [x, y] = board.get<TileBase>(e);
            if (static_cast<std::size_t>(x + 3 * y) == at) {
                const auto kids = board.app.world().children(e);
                return std::vector<engine::Entity>(kids.begin(), kids.end());
            }
        }
        return std::vector<engine::Entity>{};
    };
    ASSERT_EQ(base_children(4).size(), 1u);
    const auto kept = base_children(2), moved = base_children(4);
    board.app.update();
    EXPECT_EQ(writes, 0u);  // nothing changed
    board.state().match.tiles[4] = rules::Tile::flag_base(1);
    board.app.update();
    board.app.update();
    // Only tile 4 changed its squad. The base on tile 2 must keep the very same entity, while the
    // one on tile 4 must be a new one.
    EXPECT_EQ(base_children(2), kept);
    EXPECT_NE(base_children(4), moved);
    board.state().match.tiles[0] = rules::Tile{rules::Tile::Water};
    board.app.update();
    // One changed tile causes one image write, so the other eight were not touched. The water also
    // puts a Flow on that tile's own art entity.
    EXPECT_EQ(writes, 1u);
    const auto water = board.with<Flow>();
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(board.get<TileArt>(water[0]), (TileArt{{0, 0}}));
    board.state().match.tiles[0] = rules::Tile{};
    board.app.update();
    board.app.update();
    // Going back to a plain tile has to remove Flow, or the animation would go on replacing the
    // picture.
    EXPECT_TRUE(board.with<Flow>().empty());
}

// Water frozen by a blow: the live match holds ice from the moment the event is staged, the
// board shows water until the blow lands, and the art is rewritten only then.
TEST(Paint, FollowsTheShownTileNotTheRulesTile) {
    Board board({3, 3});
    board.state().match.tiles[4] = rules::Tile{rules::Tile::Water};
    std::size_t writes = 0;
    paint_counting_writes(board, writes);
    rules::AttackEvent strike;
    strike.attacker = rules::Unit::robot(0);
    strike.origin = {1, 2};
    strike.target = {1, 1};
    strike.iced[0] = rules::Pos{1, 1};
    combat::Volley volley;
    volley.attacker = rules::Unit::robot(0);
    volley.kind = rules::UnitKind::of(rules::Kind::Punch);
    volley.origin = {1, 2};
    volley.strikes = {strike};
    State& state = board.state();
    // The snapshot must be taken before the tile turns to ice, since it is what still holds the
    // water shown until the blow lands.
    state.step_start = state.match;
    state.match.tiles[4] = rules::Tile{rules::Tile::Ice};
    state.volley = volley;
    state.step_timer.set_elapsed(engine::from_seconds(0.05f));
    // Pins the staging at this time, so the zero writes below show that the painter follows the
    // staged tile. At 0.05 s the blow has not landed; at 2 s it has, and the one write follows.
    ASSERT_EQ(combat::staged_tile(state, 1, 1).variant, rules::Tile::Water);
    board.app.update();
    EXPECT_EQ(writes, 0u);
    board.state().step_timer.set_elapsed(engine::from_seconds(2.0f));
    ASSERT_EQ(combat::staged_tile(board.state(), 1, 1).variant, rules::Tile::Ice);
    board.app.update();
    EXPECT_EQ(writes, 1u);
}

// The frame is the whole part of rate * t, taken modulo n: 4 * 0.3 = 1.2 gives 1, 4 * 1.0 = 4
// wraps to 0, and 12 * 0.45 = 5.4 gives 5. A negative time gives frame 0, and a huge one still
// gives an index below n.
TEST(Animation, FrameIndicesByClock) {
    struct Case { float rate, t; std::size_t n, frame; };
    for (const Case c : {Case{4, 0.3f, 4, 1}, Case{4, 1.0f, 4, 0}, Case{12, 0.45f, 6, 5}, Case{4, -2.0f, 4, 0}, Case{4, 1e30f, 4, 3}})
        EXPECT_EQ(frame_at(c.rate, c.t, c.n), c.frame) << c.rate << " " << c.t;
}

TEST(Animation, FlowsWriteOnlyOnANewFrameAndLabelsLightWithTheHover) {
    Board board({6, 6}, true);
    auto& world = board.app.world();
    const std::vector<engine::Handle<engine::Image>> frames{{1}, {2}, {3}, {4}};
    const auto flow = world.spawn(ui::ImageNode{.image = {1}}, Flow{frames});
    // The step is in nanoseconds, so each update advances the clock by 0.05 s.
    board.app.insert_resource(engine::TimeStep{engine::Duration{50'000'000}});
    board.app.add_systems(engine::Update, engine::chain(animate_flow, light_coordinates));
    std::size_t image_writes = 0;
    board.app.add_systems(engine::Last, [&](engine::Query<engine::Entity, engine::Changed<ui::ImageNode>, engine::With<Flow>> changed) {
        // Adds up over all frames, unlike the counter of the paint tests, so the total of 1 after
        // two updates covers both of them.
        image_writes += changed.count();
    });
    board.app.update();  // t = 0.05
    const std::uint64_t lent = world.storage<ui::ImageNode>().generation();
    board.app.update();  // t = 0.1: the same frame
    EXPECT_EQ(image_writes, 1u);  // the spawn itself
    // An unchanged storage generation shows that animate_flow compares the frame before it asks
    // for write access.
    EXPECT_EQ(world.storage<ui::ImageNode>().generation(), lent);  // not even taken for writing
    world.resource_mut<Hover>().write().cell = rules::Pos{3, 5};
    board.app.update();
    std::vector<std::string> lit;
    for (const auto e : board.with<Coordinate>()) {
        const auto& span = board.get<ui::Text>(e).spans.front();
        if (span.color == kLabelLit) lit.push_back(span.text);
        else EXPECT_EQ(span.color, kLabelColor);
    }
    // Cell (3, 5) lights its row letter, A + 5 = F, and its column number, which counts from one:
    // 3 + 1 = 4. Every other label must have the plain colour.
    EXPECT_EQ(lit, (std::vector<std::string>{"F", "4"}));
    // These are updates four to six, and 6 * 0.05 = 0.3 s is late enough for the second frame.
    for (int i = 0; i < 3; ++i) board.app.update();  // t = 0.3
    EXPECT_EQ(world.get<ui::ImageNode>(flow)->image, frames[1]);
}

TEST(AnimationDeath, EmptyFrameListsStop) {
    EXPECT_DEATH(Flow{{}}, "flow needs at least one frame");
    // The parentheses are needed because braces do not protect the comma from the macro. Both
    // types refuse an empty list when built, so the animation systems can count on at least one
    // frame.
    EXPECT_DEATH((Looping{{}, 12.0f}), "looping animation needs at least one frame");
}

}  // namespace
}  // namespace zorv_game::screen
