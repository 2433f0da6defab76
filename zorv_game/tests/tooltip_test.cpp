// The hover panel: where it opens, when it rebuilds, and what it shows, in a headless app
// whose window record the test writes.

#include "zorv_game/screen/widgets/tooltip.hpp"

#include <gtest/gtest.h>

#include "engine/schedule.hpp"
#include "bank_fixture.hpp"
#include "ui_fixture.hpp"

namespace zorv_game::screen::tooltip {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using testing::UiHarness;

// Beside the pointer means 14 px right and 18 px down, in logical px. At scale 2 a pointer at
// (400, 300) is (200, 150) logical, so the panel opens at (214, 168). Where the panel would cross
// the right or bottom edge it flips to the pointer's other side, and whatever comes out is kept at
// 4 px or more from the left and top.
TEST(TooltipPlacement, BesideThePointerFlippedAtTheEdges) {
    struct Case {
        const char* name;
        ui::Vec2 pointer;  // physical
        float scale;
        ui::Vec2 window;  // physical
        ui::Vec2 panel;   // logical
        ui::Vec2 at;
    };
    // The flips, worked out: 1180 + 14 + 220 = 1414 passes 1280, so x becomes 1180 - 14 - 220 =
    // 946. 760 + 18 + 80 = 858 passes 800, so y becomes 760 - 4 - 80 = 676. In the last two cases
    // the flip gives 50 - 4 - 80 = -34 and 100 - 14 - 220 = -134, and both are raised to 4.
    const Case cases[] = {
        {"scale 2", {400, 300}, 2.0f, {3000, 2000}, {220, 80}, {214, 168}},
        {"near the right edge", {1180, 100}, 1.0f, {1280, 800}, {220, 80}, {1180 - 234, 118}},
        {"near the bottom", {300, 760}, 1.0f, {1280, 800}, {220, 80}, {314, 760 - 4 - 80}},
        {"never above 4", {300, 50}, 1.0f, {1280, 100}, {220, 80}, {314, 4}},
        {"never left of 4", {100, 100}, 1.0f, {300, 800}, {220, 80}, {4, 118}},
    };
    for (const Case& c : cases) {
        // Pointer and window go in as physical px and the panel as logical px; mixing them up
        // would show only in the case with scale 2.
        const ui::Vec2 at = placement(c.pointer, c.scale, c.window, c.panel);
        EXPECT_EQ(at.x, c.at.x) << c.name;
        EXPECT_EQ(at.y, c.at.y) << c.name;
    }
}

TEST(TooltipPlacement, TheScaleOverrideWins) {
    engine::PrimaryWindow w;
    w.state.scale_factor = 2.0f;
    EXPECT_EQ(scale_factor(w), 2.0f);
    // With no override the scale the window reports is used; once set, the override replaces it
    // and is not multiplied with it.
    w.settings.scale_factor_override = 1.5f;
    EXPECT_EQ(scale_factor(w), 1.5f);
}

Sprites bank() { return testing::numbered_sprites(); }

// Two tooltip boxes side by side at the top left, an optional blocker over the first.
struct App {
    UiHarness h{{1280, 800}};
    engine::Entity first, second, blocker;

    // The resources go in before the systems and the boxes, since show_tooltip needs the bank and
    // the window from its first run. Startup has run by the time the constructor returns: the
    // first test reads the panel straight away.
    App(Tooltip a, Tooltip b) {
        h.app.insert_resource(bank());
        engine::PrimaryWindow window;
        window.state.physical_size = {1280, 800};
        h.app.insert_resource(window);
        h.app.add_systems(engine::Startup, spawn_tooltip);
        h.app.add_systems(engine::Update, show_tooltip);
        h.build([&](engine::ChildSpawner& p) {
            first = p.spawn(box(0), std::move(a)).id();
            second = p.spawn(box(100), std::move(b)).id();
        });
    }
    // Absolute boxes of 100 by 100, so with lefts of 0 and 100 they cover x from 0 to 100 and from
    // 100 to 200 without overlapping.
    static ui::Node box(float left) {
        ui::Node n;
        n.position = engine::layout::PositionType::Absolute;
        n.inset.left = px(left);
        n.inset.top = px(0);
        n.width = px(100);
        n.height = px(100);
        return n;
    }
    engine::World& world() { return h.world(); }
    engine::Entity panel() {
        // Gives the null entity when there is no single panel, so a test can assert on it before
        // reading components.
        const engine::Query<engine::Entity, engine::With<TooltipLabel>> panels(world(), 0, 0);
        return panels.single().value_or(engine::Entity::null());
    }
    // Sets the pointer and runs one frame; show_tooltip sees the new position in that same frame.
    void cursor(std::optional<ui::Vec2> at) {
        world().resource_mut<engine::PrimaryWindow>().get().state.cursor = at;
        h.app.update();
    }
    // Needs a spawned panel, as the component is dereferenced without a check.
    bool shown() { return *world().get<ui::Visibility>(panel()) != ui::Visibility::Hidden; }
    std::vector<engine::Entity> children() { return h.children(panel()); }
    ui::Vec2 at() {
        const auto& n = *world().get<ui::Node>(panel());
        return {n.inset.left.value, n.inset.top.value};
    }
};

TEST(ShowTooltip, FollowsThePointerAndRebuildsOnlyForANewTooltip) {
    App app(Tooltip::kind(rules::Kind::Storm), Tooltip::kind(rules::Kind::Storm));
    const engine::Entity panel = app.panel();
    ASSERT_NE(panel, engine::Entity::null());
    EXPECT_FALSE(app.shown());
    EXPECT_EQ(app.world().get<ui::GlobalZIndex>(panel)->value, 30);

    // The window's scale is 1 here, so the panel lands at 50 + 14 = 64 and 50 + 18 = 68.
    app.cursor(ui::Vec2{50, 50});
    EXPECT_TRUE(app.shown());
    EXPECT_EQ(app.at().x, 64.0f);
    EXPECT_EQ(app.at().y, 68.0f);
    app.h.app.update();
    const auto built = app.children();
    ASSERT_EQ(built.size(), 4u);

    // Within the node, then onto a node with an equal tooltip: moved, not rebuilt.
    app.cursor(ui::Vec2{60, 40});
    EXPECT_EQ(app.at().x, 74.0f);
    app.cursor(ui::Vec2{150, 40});
    // Compares the child entities themselves: a rebuild would spawn new ones even though their
    // content would look the same.
    EXPECT_EQ(app.children(), built);

    // Off every node, then outside the window: hidden, children kept.
    app.cursor(ui::Vec2{500, 500});
    EXPECT_FALSE(app.shown());
    app.cursor(ui::Vec2{50, 50});
    EXPECT_TRUE(app.shown());
    app.cursor(std::nullopt);
    EXPECT_FALSE(app.shown());
    // A pointer can be reported and still lie past the 1280 px width, which hides the panel just
    // as no pointer does.
    app.cursor(ui::Vec2{1400, 50});
    EXPECT_FALSE(app.shown());
    EXPECT_EQ(app.children(), built);
}

TEST(ShowTooltip, ADifferentTooltipRebuildsAndABlockerHides) {
    App app(Tooltip::text("HEADING\nbody"), Tooltip::kind(rules::Kind::Air));
    app.cursor(ui::Vec2{50, 50});
    app.h.app.update();
    const auto text_children = app.children();
    // Text tooltips make one child with two spans, cut at the line break. The break stays with the
    // body, so the second span is "\nbody".
    ASSERT_EQ(text_children.size(), 1u);
    const auto& t = *app.world().get<ui::Text>(text_children[0]);
    ASSERT_EQ(t.spans.size(), 2u);
    EXPECT_EQ(t.spans[0].text, "HEADING");
    EXPECT_EQ(t.spans[0].size, 13.0f);
    EXPECT_EQ(t.spans[0].color, CREAM_INK);
    EXPECT_EQ(t.spans[1].text, "\nbody");
    EXPECT_EQ(t.spans[1].size, 12.0f);
    EXPECT_EQ(t.spans[1].color, SAGE_INK);

    app.cursor(ui::Vec2{150, 50});
    app.h.app.update();
    EXPECT_NE(app.children(), text_children);
    // The label holds the tooltip the panel was built for, which is what tells a new tooltip from
    // an equal one.
    EXPECT_EQ(*app.world().get<TooltipLabel>(app.panel()), TooltipLabel{Tooltip::kind(rules::Kind::Air)});

    // A pointer blocker drawn over the second box hides the panel there.
    app.h.build([&](engine::ChildSpawner& p) { p.spawn(App::box(100), BlocksPointer{}); });
    // The pointer is where it was before the blocker came, so only the blocker can account for the
    // panel hiding.
    app.cursor(ui::Vec2{150, 50});
    EXPECT_FALSE(app.shown());
}

TEST(TooltipFill, KindsAndTexts) {
    struct Case {
        Tooltip tip;
        std::vector<std::string> texts;  // every text span in order
        std::size_t stat_cells;
    };
    const Case cases[] = {
        {Tooltip::kind(rules::Kind::Storm),
         {"STORM BOT", "1", "3", "1",
          "Calls lightning down on any tile of the board, striking and paralyzing the unit there."},
         3},
        {Tooltip::kind(rules::Kind::Air),
         {"AIR BOT", "3", "4", "Fires a gust down a lane that knocks back the first thing it meets."},
         2},
        {Tooltip::text("JUST A HEADING"), {"JUST A HEADING"}, 0},
    };
    for (const Case& c : cases) {
        UiHarness h;
        const Sprites sprites = bank();
        // Calls fill directly on the harness root, with no panel, window or pointer involved.
        h.build([&](engine::ChildSpawner& p) { fill(p, c.tip, sprites); });
        std::vector<std::string> texts;
        for (const engine::Entity e : h.with<ui::Text>(h.root))
            for (const auto& span : h.get<ui::Text>(e).spans) texts.push_back(span.text);
        EXPECT_EQ(texts, c.texts);
    }
    // STORM BOT's rating of 1.5: one full star, one half, three empty.
    UiHarness h;
    const Sprites sprites = bank();
    h.build([&](engine::ChildSpawner& p) { fill(p, Tooltip::kind(rules::Kind::Storm), sprites); });
    std::vector<std::uint32_t> stars;
    // The stars are the root's second child, one image each from left to right.
    for (const engine::Entity e : h.children(h.children(h.root)[1])) stars.push_back(h.get<ui::ImageNode>(e).image.id);
    // The numbered bank makes each sprite known by its id: 12 is the full star, 11 the half and 10
    // the empty one.
    EXPECT_EQ(stars, (std::vector<std::uint32_t>{12, 11, 10, 10, 10}));
}

}  // namespace
}  // namespace zorv_game::screen::tooltip
