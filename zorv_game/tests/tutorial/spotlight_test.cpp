// The tutorial spotlight: where the card goes, the shades and the frame around the target, the
// tile rectangle through the board node, and a still spotlight that writes nothing but the pulse.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "zorv_game/screen/tutorial/spotlight.hpp"

namespace zorv_game::screen::tutorial {
namespace {

namespace ui = engine::ui;
using ui::Rect;
using ui::Vec2;

// Window size in px for each case here. The expected numbers are worked out from it: the shade
// below a target ending at 260 is 980 - 260 = 720 high, for example.
constexpr Vec2 kWindow{1540.0f, 980.0f};
constexpr float kCard = 120.0f;  // the card's height

// Stands in for a layout result: only the size is set, the other fields keep their defaults.
ui::ComputedNode sized(Vec2 size) {
    ui::ComputedNode n;
    n.size = size;
    return n;
}

TEST(CardPlacement, BesideTheControlOrInTheBoardsCorner) {
    const BoardNode board{{1000.0f, 600.0f}, ui::Affine2::translation({700.0f, 450.0f})};  // spans 200..1200, 150..750
    // An empty spot means there is nothing to point at, whether or not the hint names a control.
    // Both cases fall back to the board's corner, or to the window's when field is empty too.
    struct Case {
        const char* name;
        std::optional<Rect> spot;
        bool control;
        std::optional<BoardNode> field;
        float height;
        Vec2 at;
    };
    // The card is 300 wide, stands 14 px off a control and 16 px in from a corner or window edge.
    // Right of a control ending at 200 gives x = 200 + 14 = 214, and y centres on it: 320 - 60 =
    // 260. The dock button goes above although 700 + 14 + 300 would fit on its right, so the dock
    // is decided before the sides. The board's top-right corner is 1200 - 16 - 300 = 884, 150 + 16
    // = 166. For a card 2000 high the top margin wins, so its start stays readable.
    const Case kCases[] = {
        {"a dock button: above it, centred", Rect{600, 800, 700, 840}, true, board, kCard, {500, 666}},
        {"room on the right", Rect{100, 300, 200, 340}, true, board, kCard, {214, 260}},
        {"near the right edge: at its left", Rect{1300, 300, 1400, 340}, true, board, kCard, {986, 260}},
        {"neither side: below, centred", Rect{100, 300, 1400, 340}, true, board, kCard, {600, 354}},
        {"a tile clear of the card: top-right corner", Rect{300, 400, 390, 500}, false, board, kCard, {884, 166}},
        {"a tile under the card: bottom-right corner", Rect{900, 200, 990, 300}, false, board, kCard, {884, 614}},
        {"no target: top-right corner", std::nullopt, false, board, kCard, {884, 166}},
        {"a control not on screen: top-right corner", std::nullopt, true, board, kCard, {884, 166}},
        {"no board node", std::nullopt, false, std::nullopt, kCard, {1224, 16}},
        {"clamped below the top", Rect{0, 0, 10, 10}, true, board, kCard, {24, 16}},
        {"a card taller than the window", Rect{600, 800, 700, 840}, true, board, 2000.0f, {500, 16}},
        {"clamped off the left", Rect{-200, 300, -100, 340}, true, board, kCard, {16, 260}},
    };
    for (const Case& c : kCases) {
        const Vec2 at = card_position(c.spot, c.control, c.field, 1.0f, kWindow, c.height);
        EXPECT_FLOAT_EQ(at.x, c.at.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.at.y) << c.name;
    }
}

TEST(Shades, SurroundTheRectangleAndNeverGoNegative) {
    // The order is top, bottom, left, right, each as x, y, width, height. Top and bottom take the
    // full width, and the sides fill only the 60 px between them, so no two shades overlap and
    // darken a strip twice.
    const auto inside = shade_boxes(Rect{100, 200, 300, 260}, kWindow);
    EXPECT_EQ(inside[0], (Box{0, 0, 1540, 200}));
    EXPECT_EQ(inside[1], (Box{0, 260, 1540, 720}));
    EXPECT_EQ(inside[2], (Box{0, 200, 100, 60}));
    EXPECT_EQ(inside[3], (Box{300, 200, 1240, 60}));
    // A target past all four window edges leaves nothing to shade.
    const auto beyond = shade_boxes(Rect{-10, -10, 1600, 1000}, kWindow);
    for (const Box& b : beyond) EXPECT_EQ(b.width * b.height, 0.0f);
    // Only the height is clamped: 980 - 1000 would be -20 and becomes 0, while y stays at the
    // target's bottom edge, 1000.
    EXPECT_EQ(beyond[1], (Box{0, 1000, 1540, 0}));
}

TEST(FramePulse, SwingsBetweenFiftyFiveHundredthsAndOne) {
    // The three samples are a low point, the peak and the next low point. The last one needs a
    // tolerance because a rounded pi does not land exactly on the low point.
    EXPECT_FLOAT_EQ(frame_alpha(0.0f), 0.55f);
    EXPECT_FLOAT_EQ(frame_alpha(std::numbers::pi_v<float> / 8.0f), 1.0f);
    EXPECT_NEAR(frame_alpha(std::numbers::pi_v<float> / 4.0f), 0.55f, 1e-6f);
}

// Tile (0, 0) of a 6 x 6 board: the content is 592 x 431.4 and the anchor (296, 97.4); the
// corners (254, -3.8) and (338, 119.4) go through a field node of the content's size, halved
// and moved to (800, 500), at scale factor 2.
TEST(TileRect, ThroughTheBoardNodesTransform) {
    const BoardNode field{{592.0f, 431.4f}, ui::Affine2{0.5f, 0.0f, 0.0f, 0.5f, 800.0f, 500.0f}};
    const Rect r = tile_rect({6, 6}, Tile{0, 0}, field, 2.0f);
    // The node's transform works from its centre, so half the node's size comes off first, then
    // the transform applies, and the scale factor divides last: (0.5 * -42 + 800) / 2 = 389.5.
    // Half the width equals the anchor's x, 296, but in y it is 215.7 and not the anchor's 97.4.
    EXPECT_NEAR(r.min_x, (0.5f * (254.0f - 296.0f) + 800.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(r.min_y, (0.5f * (-3.8f - 215.7f) + 500.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(r.max_x, (0.5f * (338.0f - 296.0f) + 800.0f) / 2.0f, 1e-3f);
    EXPECT_NEAR(r.max_y, (0.5f * (119.4f - 215.7f) + 500.0f) / 2.0f, 1e-3f);
    // A turned node still gives the smaller coordinate first.
    const BoardNode flipped{{592.0f, 431.4f}, ui::Affine2{-1.0f, 0.0f, 0.0f, -1.0f, 800.0f, 500.0f}};
    // Here the left corner lands at 800 + 42 = 842 and the right one at 800 - 42 = 758, so the
    // corners have to be put in order after the transform.
    const Rect f = tile_rect({6, 6}, Tile{0, 0}, flipped, 1.0f);
    EXPECT_LT(f.min_x, f.max_x);
    EXPECT_LT(f.min_y, f.max_y);
}

// The layer over a 6 x 6 board node, driven by the spotlight system alone.
struct Lit {
    engine::App app;
    // Found by their marker components once the layer is spawned; the tests read the spotlight's
    // results from these entities.
    engine::Entity layer{}, card{};
    std::vector<engine::Entity> shades;
    engine::Entity frame{};

    // Puts in the resources, spawns the board node and the layer, then adds the system. Nothing
    // runs until a test calls update, so the state before the first frame can be checked too.
    explicit Lit(Coach coach) {
        // A zero step keeps the clock still between updates, so the pulse stays at its starting
        // alpha until a test advances Time itself.
        app.insert_resource(engine::TimeStep{engine::Duration{0}});
        app.insert_resource(testing::showing(rules::Match::make()));
        auto& w = app.world();
        // Has to agree with the node below, whose 592 x 431.4 is the content size of a 6 x 6
        // board.
        w.resource_mut<State>().write().match.size = {6, 6};
        app.insert_resource(std::move(coach));
        engine::PrimaryWindow window;
        window.state.physical_size = kWindow;
        app.insert_resource(window);
        app.init_resource<ui::UiStack>();
        // No layout system is added, so size and transform are given by hand. The centre (770,
        // 490) is the middle of the window.
        w.spawn(ui::Node{}, Battlefield{}, sized({592.0f, 431.4f}),
                ui::UiGlobalTransform{ui::Affine2::translation({770.0f, 490.0f})});
        const auto root = w.spawn(ui::Node{});
        engine::CommandQueue queue;
        engine::Commands commands(w, queue);
        engine::ChildSpawner spawner(commands, root);
        coach_layer(spawner);
        // The layer's entities exist only after the queued commands are applied, so the lookups
        // below have to follow this.
        queue.apply(w);
        layer = w.children(root).front();
        for (const auto e : w.children(layer)) {
            if (w.has<Shade>(e)) shades.push_back(e);
            if (w.has<Frame>(e)) frame = e;
            if (w.has<Card>(e)) card = e;
        }
        // The placement reads the card's laid-out size, which no layout provides here.
        w.insert(card, sized({300.0f, kCard}));
        app.add_systems(engine::Update, engine::chain(spotlight));
    }
    ui::Visibility visibility(engine::Entity e) { return *app.world().get<ui::Visibility>(e); }
    // The tick at which component T of this entity last changed. Comparing two readings shows
    // whether a frame wrote it, where equal values could hide a rewrite. The entity must have T,
    // as the lookups are not checked.
    template <class T>
    engine::Tick changed(engine::Entity e) {
        auto* store = app.world().find_storage<T>();
        return store->ticks_at(store->find(e)).changed;
    }
};

Coach tile_hint() { return Coach{CardText{"PLACE YOUR PUNCH BOT", "Put it here.", Hint{Tile{5, 5}, "Click the lit tile."}}}; }

TEST(Spotlight, ACardWithoutAHintDimsNothing) {
    Lit lit(Coach{CardText{"WELCOME, COMMANDER", "Watch.", std::nullopt}});
    EXPECT_EQ(lit.visibility(lit.layer), ui::Visibility::Hidden);
    lit.app.update();
    EXPECT_EQ(lit.visibility(lit.layer), ui::Visibility::Inherited);
    for (const auto e : lit.shades) EXPECT_EQ(lit.visibility(e), ui::Visibility::Hidden);
    EXPECT_EQ(lit.visibility(lit.frame), ui::Visibility::Hidden);
    EXPECT_EQ(lit.app.world().children(lit.card).size(), 3u);  // TUTORIAL, title, body

    // Only the card is taken out; the Coach resource stays, and an empty one hides the whole
    // layer.
    lit.app.world().resource_mut<Coach>().write().card.reset();
    lit.app.update();
    EXPECT_EQ(lit.visibility(lit.layer), ui::Visibility::Hidden);
}

TEST(Spotlight, TheCardsTextsWaitForTheWindow) {
    Lit lit(tile_hint());
    auto& w = lit.app.world();
    w.resource_mut<engine::PrimaryWindow>().write().state.physical_size = {};
    lit.app.update();  // no window yet: nothing happens, the change is kept for later
    EXPECT_TRUE(w.children(lit.card).empty());
    // The Coach is not written again here, so the texts can only come from the change left pending
    // by the frame without a window.
    w.resource_mut<engine::PrimaryWindow>().write().state.physical_size = kWindow;
    lit.app.update();
    EXPECT_EQ(w.children(lit.card).size(), 4u);
}

TEST(Spotlight, ATileHintLightsItsTileAndStaysStill) {
    Lit lit(tile_hint());
    lit.app.update();
    auto& w = lit.app.world();
    EXPECT_EQ(w.children(lit.card).size(), 4u);  // with the hint line
    // Built from the same size and transform as the fixture's board node, so the frame is checked
    // against the tile's real place.
    const Rect tile = tile_rect({6, 6}, Tile{5, 5}, BoardNode{{592.0f, 431.4f}, ui::Affine2::translation({770.0f, 490.0f})}, 1.0f);
    const ui::Node& frame = *w.get<ui::Node>(lit.frame);
    // The frame stands 6 px outside the tile on each side, which makes it 12 px wider.
    EXPECT_EQ(frame.inset.left, engine::layout::px(tile.min_x - 6.0f));
    EXPECT_EQ(frame.inset.top, engine::layout::px(tile.min_y - 6.0f));
    EXPECT_EQ(frame.width, engine::layout::px(tile.width() + 12.0f));
    EXPECT_EQ(w.get<ui::BorderColor>(lit.frame)->top, kGold.with_alpha(0.55f));
    for (const auto e : lit.shades) EXPECT_EQ(lit.visibility(e), ui::Visibility::Inherited);

    // A later frame with nothing changed writes only the frame's colour.
    const auto texts = w.children(lit.card);
    // Ticks of the shades, the frame and the card, in the same order as the second reading, so
    // that the two lists can be compared whole.
    std::vector<engine::Tick> nodes;
    for (const auto e : lit.shades) nodes.push_back(lit.changed<ui::Node>(e));
    nodes.push_back(lit.changed<ui::Node>(lit.frame));
    nodes.push_back(lit.changed<ui::Node>(lit.card));
    const auto colour = lit.changed<ui::BorderColor>(lit.frame);
    // 0.1 lies between the pulse's low point at 0 and its peak at pi / 8, about 0.39, so the alpha
    // has to differ from 0.55 and the colour must be written.
    w.resource_mut<engine::Time>().write().advance(engine::from_seconds(0.1));
    lit.app.update();
    std::vector<engine::Tick> after;
    for (const auto e : lit.shades) after.push_back(lit.changed<ui::Node>(e));
    after.push_back(lit.changed<ui::Node>(lit.frame));
    after.push_back(lit.changed<ui::Node>(lit.card));
    EXPECT_EQ(after, nodes);
    EXPECT_NE(lit.changed<ui::BorderColor>(lit.frame), colour);
    const auto same = w.children(lit.card);
    // The same entities, so the texts were kept and not despawned and built again.
    EXPECT_EQ(std::vector<engine::Entity>(same.begin(), same.end()), std::vector<engine::Entity>(texts.begin(), texts.end()));
}

TEST(Spotlight, AControlHintLightsTheTopmostVisibleButton) {
    Lit lit(Coach{CardText{"READY TO ACT", "Go.", Hint{Control::ready(), "Click Ready."}}});
    auto& w = lit.app.world();
    // Spawns a 100 x 40 button centred on the point and pushes it on the UI stack, where a later
    // entry lies above the earlier ones. All three carry the same action, so only stack order and
    // visibility can decide between them.
    const auto button = [&](Vec2 at, bool visible) {
        const auto e = w.spawn(ui::Node{}, Button{}, Action::Ready(), sized({100.0f, 40.0f}),
                               ui::UiGlobalTransform{ui::Affine2::translation(at)}, ui::InheritedVisibility{visible});
        w.resource_mut<ui::UiStack>().write().nodes.push_back(e);
    };
    button({200.0f, 900.0f}, true);
    button({400.0f, 900.0f}, true);   // topmost visible: this one
    button({600.0f, 900.0f}, false);  // hidden above it
    lit.app.update();
    const ui::Node& frame = *w.get<ui::Node>(lit.frame);
    // The chosen button spans 350 to 450 and 880 to 920.
    EXPECT_EQ(frame.inset.left, engine::layout::px(350.0f - 6.0f));
    EXPECT_EQ(frame.inset.top, engine::layout::px(880.0f - 6.0f));
    // In the dock: the card above it, centred.
    EXPECT_EQ(w.get<ui::Node>(lit.card)->inset.left, engine::layout::px(400.0f - 150.0f));
    // The 14 px gap is measured from the frame's top, 880 - 6 = 874, and not from the button's own
    // edge: 874 - 14 - 120 = 740.
    EXPECT_EQ(w.get<ui::Node>(lit.card)->inset.top, engine::layout::px(874.0f - 14.0f - kCard));
}

}  // namespace
}  // namespace zorv_game::screen::tutorial
