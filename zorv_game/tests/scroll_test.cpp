// Scrolling menu columns in simulated frames: the test writes wheel messages and the window
// record, and the UI layer lays the columns out between frames.

#include "zorv_game/screen/widgets/scroll.hpp"

#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace zorv_game::screen::scroll {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using testing::UiHarness;

struct Menus {
    UiHarness h{{1540, 980}};
    explicit Menus(float content_height, title::Screen page = title::Screen::Settings) {
        h.app.add_message<engine::input::MouseWheel>();
        h.app.init_resource<MenuScrolled>();
        h.app.insert_resource(page);
        h.app.insert_resource(hangar::Hangar{});
        engine::PrimaryWindow window;
        window.state.physical_size = {1540, 980};
        h.app.insert_resource(window);
        h.app.add_systems(engine::Update, scroll_menus);
        build(content_height);
    }
    void build(float content_height) {
        h.world().despawn_descendants(h.root);
        h.build([&](engine::ChildSpawner& p) {
            ui::Node column;
            column.width = px(600);
            scroll_column(p, 0, column, ui::Node{}, [&](engine::ChildSpawner& c) {
                ui::Node tall;
                tall.height = px(content_height);
                c.spawn(tall);
            });
        });
    }
    void wheel(float y, engine::input::ScrollUnit unit = engine::input::ScrollUnit::Line) {
        h.world().resource_mut<engine::Messages<engine::input::MouseWheel>>().get().write({0, unit, 0.0f, y});
    }
    void pointer(std::optional<ui::Vec2> at) { h.world().resource_mut<engine::PrimaryWindow>().get().state.cursor = at; }
    void frame() { h.app.update(); }
    const MenuScrolled& scrolled() { return h.world().resource<MenuScrolled>(); }
    float shown() {
        return h.get<ui::ScrollPosition>(h.with<MenuScroll>(h.root).front()).y;
    }
};

TEST(ScrollColumn, LayoutOfTheColumnAndItsContent) {
    struct Case {
        engine::layout::Val top, bottom;
        float padded_top, padded_bottom;
    };
    const Case cases[] = {{px(10), px(4), 138, 36}, {percent(5), percent(5), 128, 32}, {px(0), px(0), 128, 32}};
    for (const Case& c : cases) {
        UiHarness h;
        ui::Node content;
        content.padding.top = c.top;
        content.padding.bottom = c.bottom;
        content.padding.left = px(7);
        h.build([&](engine::ChildSpawner& p) { scroll_column(p, 1, ui::Node{}, content, [](engine::ChildSpawner&) {}); });
        const engine::Entity column = h.only();
        EXPECT_EQ(h.get<MenuScroll>(column).slot, 1);
        EXPECT_EQ(h.get<ui::Node>(column).overflow_y, engine::layout::Overflow::Scroll);
        EXPECT_EQ(h.get<ui::Node>(column).height, percent(100));
        const auto& inner = h.get<ui::Node>(h.children(column).front());
        EXPECT_EQ(inner.padding.top, px(c.padded_top));
        EXPECT_EQ(inner.padding.bottom, px(c.padded_bottom));
        EXPECT_EQ(inner.padding.left, px(7));
        EXPECT_EQ(inner.shrink, 0.0f);
    }
}

TEST(ScrollMenus, WheelClampsAndKeepsTheOffsetAcrossRebuilds) {
    Menus m(3000);
    m.frame();  // the first frame resets from the start-up state and lays out
    EXPECT_EQ(m.scrolled().tab, NOT_HANGAR);
    m.pointer(ui::Vec2{100, 100});
    m.wheel(-1);
    m.frame();
    EXPECT_EQ(m.scrolled().offsets[0], 48.0f);
    m.wheel(-40.0f, engine::input::ScrollUnit::Pixel);
    m.frame();
    EXPECT_EQ(m.scrolled().offsets[0], 88.0f);
    EXPECT_EQ(m.shown(), 88.0f);
    // Outside every column the wheel still moves slot 0; up past the top stops at 0.
    m.pointer(ui::Vec2{1200, 100});
    m.wheel(5);
    m.frame();
    EXPECT_EQ(m.scrolled().offsets[0], 0.0f);
    // Down past the end stops where the content's end meets the column's bottom.
    m.wheel(-1000);
    m.frame();
    const float end = 128.0f + 3000.0f + 32.0f - 980.0f;
    EXPECT_EQ(m.scrolled().offsets[0], end);
    // A rebuilt column shows the kept offset in its first frame, before it was ever laid out.
    m.build(3000);
    EXPECT_EQ(m.shown(), end);
    // The column starts at the window's top edge.
    EXPECT_TRUE(m.scrolled().at_top[0]);
}

TEST(ScrollMenus, ShortContentNeverScrollsAndAPageChangeResets) {
    Menus m(200);
    m.frame();
    m.wheel(-3);
    m.frame();
    EXPECT_EQ(m.scrolled().offsets[0], 0.0f);

    Menus hangar(3000, title::Screen::Hangar);
    hangar.frame();
    hangar.wheel(-2);
    hangar.frame();
    EXPECT_EQ(hangar.scrolled().offsets[0], 96.0f);
    hangar.build(3000);  // same tab: kept
    hangar.frame();
    EXPECT_EQ(hangar.scrolled().offsets[0], 96.0f);
    hangar.h.world().resource_mut<hangar::Hangar>().get().page = hangar::Page::Squads;
    hangar.frame();
    EXPECT_EQ(hangar.scrolled().offsets[0], 0.0f);
    EXPECT_EQ(hangar.scrolled().tab, 2);
}

}  // namespace
}  // namespace zorv_game::screen::scroll
