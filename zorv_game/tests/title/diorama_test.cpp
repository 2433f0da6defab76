/*
 * Covers the small board shown beside the menu and the game's caption above it. Plain functions
 * work out the free area of a page, the scale and shift that fit the board into it, the label's
 * wording, the caption's fade and the hop of idle figures. The later tests run the systems in an
 * app, where these values are computed from laid-out nodes and written to components. Layout and
 * scrolling feed each other from frame to frame, so those tests call update in a fixed sequence.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/ui_plugin.hpp"
#include "menu_fixture.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/menu.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;

// The 16 is the board's two sides added together, 8 + 8, and the size is that of the board before
// scaling.
TEST(DioramaFit, AnEightByEightBoardOnTheTitlePage) {
    const ui::Vec2 size = diorama_size(16);
    EXPECT_EQ(size.x, 760.0f);
    EXPECT_FLOAT_EQ(size.y, 519.4f);
    const ui::Vec2 window{1540.0f, 980.0f};
    const Area area = free_area(Screen::Title, window, 320.0f);
    // The left edge is the 320 px menu column plus 60, and right and bottom keep 28 px from the
    // window: 1540 - 28 = 1512 and 980 - 28 = 952.
    EXPECT_EQ(area, (Area{380.0f, 1512.0f, 128.0f, 952.0f}));
    const ui::UiTransform fit = diorama_fit({8, 8}, area, window);
    // The tighter direction sets the scale. The width allows 1132 / 760, about 1.49, and the
    // height 824 / 519.4, about 1.59, so the width decides.
    EXPECT_FLOAT_EQ(fit.scale.x, 1132.0f / 760.0f);
    // The shift is measured from the window's centre. The area's middle is (380 + 1512) / 2 = 946,
    // and 946 - 770 = 176.
    EXPECT_EQ(fit.translation.x, 176.0f);
    EXPECT_EQ(fit.translation.y, 30.0f);
}

TEST(DioramaFit, AreasByPageAndTheSmallestScale) {
    const ui::Vec2 window{1540.0f, 980.0f};
    // Without a column width nothing is added to the 60 px margin, where a 320 px column gave 380.
    EXPECT_EQ(free_area(Screen::Settings, window, std::nullopt).left, 60.0f) << "no single host";
    // SignIn: o = 480, centre (1020 / 2) - 0.35 * 230, half height 250.
    const Area sign_in = free_area(Screen::SignIn, window, 320.0f);
    EXPECT_FLOAT_EQ(sign_in.left, 0.17f * 1540.0f);
    EXPECT_FLOAT_EQ(sign_in.top, 510.0f - 80.5f - 250.0f);
    EXPECT_FLOAT_EQ(sign_in.bottom, 510.0f - 80.5f + 250.0f);
    // In this small window the left edge, 380, lies beyond the right edge, 172, so the free width
    // is negative. The scale stops at 0.2 instead of reaching zero or turning the board over.
    const Area tiny = free_area(Screen::Title, {200.0f, 150.0f}, 320.0f);
    EXPECT_EQ(diorama_fit({18, 18}, tiny, {200.0f, 150.0f}).scale.x, 0.2f);
}

// Only the text "random" is named in the label. An id that is merely unknown gives the plain
// "PREVIEW", as a readable one does.
TEST(PreviewLabel, NamesTheRandomChoices) {
    struct Case {
        std::string map, mode, text;
    };
    const Case cases[] = {
        {"random", "random", "PREVIEW, RANDOM MAP AND MODE"},
        {"random", "payload", "PREVIEW, RANDOM MAP"},
        {"wild_tundra", "random", "PREVIEW, RANDOM MODE"},
        {"unknown", "unknown", "PREVIEW"},
    };
    for (const auto& c : cases) {
        zorv_server_api::Lobby lobby;
        lobby.map.id = c.map;
        lobby.mode = c.mode;
        EXPECT_EQ(preview_text(lobby), c.text) << c.map << " " << c.mode;
    }
}

// The alpha falls in a straight line, 1 - offset / 72, and is held between 0 and 1. At 36 px it is
// 0.5; at 200 px it stays 0, and a negative offset stays at 1.
TEST(TitleCaption, FadesOverSeventyTwoPixels) {
    EXPECT_EQ(caption_alpha(0.0f), 1.0f);
    EXPECT_EQ(caption_alpha(36.0f), 0.5f);
    EXPECT_FLOAT_EQ(0.85f * caption_alpha(36.0f), 0.425f);
    EXPECT_EQ(caption_alpha(200.0f), 0.0f);
    EXPECT_EQ(caption_alpha(-5.0f), 1.0f);
}

// The caption fades by the largest offset among the columns that reach the top. In the last case
// 500 is left out because its column does not, so 80 wins over 30.
TEST(TitleCaption, OnlyColumnsReachingTheTopScrollUnderIt) {
    struct Case {
        const char* name;
        std::array<float, 3> offsets;
        std::array<bool, 3> at_top;
        float under;
    };
    const Case cases[] = {
        {"a menu page's column", {90, 0, 0}, {true, false, false}, 90},
        {"the hangar's columns, below its header", {300, 120, 60}, {false, false, false}, 0},
        {"the largest of those at the top", {30, 80, 500}, {true, true, false}, 80},
    };
    for (const auto& c : cases) {
        scroll::MenuScrolled scrolled;
        scrolled.offsets = c.offsets;
        scrolled.at_top = c.at_top;
        EXPECT_EQ(scrolled_under_title(scrolled), c.under) << c.name;
    }
}

TEST(IdleHop, StepsTwelveTimesASecondUpToThreePixels) {
    // Within one twelfth of a second the offset holds; over a period it visits 0 and -3.
    EXPECT_EQ(idle_offset(0.0f, 0.01f), idle_offset(0.0f, 0.08f));
    // Each value starts at the opposite end of its range, so the final checks pass only if the hop
    // really reached both 0 and -3.
    float lowest = 0.0f, highest = -3.0f;
    for (int step = 0; step < 60; ++step) {
        const float y = idle_offset(0.4f, static_cast<float>(step) / 12.0f);
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // Whole pixels are required as well as the range, so a smooth curve between 0 and -3 would
        // fail.
        EXPECT_TRUE(y <= 0.0f && y >= -3.0f && y == std::round(y)) << step;
    }
    EXPECT_EQ(lowest, -3.0f);
    EXPECT_EQ(highest, 0.0f);
}

}  // namespace
}  // namespace zorv_game::screen::title

namespace zorv_game::screen::title {
namespace {

// The system runs on every update but must write only when the fit changes; otherwise an idle menu
// would mark the transform as changed in each frame.
TEST(DioramaFit, WritesOnlyChangesAndHidesOnTheListPages) {
    engine::App app;
    app.insert_resource(Screen::Title);
    app.add_systems(engine::Update, fit_diorama);
    auto& world = app.world();
    // The computed sizes are filled in by hand because no layout runs in this app. They match the
    // first fit test, so the same shift of 176 is expected.
    const engine::Entity root = world.spawn(TitleRoot{}, ui::ComputedNode{{1540.0f, 980.0f}, {}, 1.0f, {}, {}, {}});
    (void)root;
    world.spawn(MenuFront{}, ui::ComputedNode{{320.0f, 600.0f}, {}, 1.0f, {}, {}, {}});
    const engine::Entity board = world.spawn(Diorama{8, 8}, ui::UiTransform{}, ui::Visibility::Inherited);
    // Reads the tick at which the board's transform was last changed. The place in the store is
    // looked up on each call instead of being kept across updates.
    const auto tick = [&] {
        auto* store = world.find_storage<ui::UiTransform>();
        return store->ticks_at(store->find(board)).changed;
    };
    app.update();
    EXPECT_EQ(world.get<ui::UiTransform>(board)->translation.x, 176.0f);
    const auto written = tick();
    app.update();
    EXPECT_EQ(tick(), written) << "an unchanged window writes no transform";

    // On the hangar page the board is hidden but not removed, so returning to the lobby only has
    // to make it visible again.
    world.resource_mut<Screen>().get() = Screen::Hangar;
    app.update();
    EXPECT_EQ(*world.get<ui::Visibility>(board), ui::Visibility::Hidden);
    world.resource_mut<Screen>().get() = Screen::Lobby;
    app.update();
    EXPECT_EQ(*world.get<ui::Visibility>(board), ui::Visibility::Inherited);
}

}  // namespace
}  // namespace zorv_game::screen::title

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;

// The menu layer laid out in a short window, with the page rebuild, the column scrolling and
// the caption's fade running each frame in the menu group's order.
class CaptionFade : public testing::MenuTest {
protected:
    CaptionFade() {
        app.add_plugins(ui::UiPlugin{});
        // The height of 560 is chosen to be too small for the settings column, which gives the
        // test something to scroll.
        app.insert_resource(ui::UiViewport{{1540.0f, 560.0f}, 1.0f});
        add_mono_font(app.world().resource_mut<engine::Assets<engine::Font>>().write());
        app.init_resource<Sprites>();
        app.init_resource<scroll::MenuScrolled>();
        app.add_message<engine::input::MouseWheel>();
        app.insert_resource(engine::PrimaryWindow{});
        // The order lets one update carry a wheel turn through to the caption: the page is
        // rebuilt, the offset moves, then the fade reads that offset.
        app.add_systems(engine::Update, engine::chain(refresh_menu, scroll::scroll_menus, fade_title));
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        spawn_menu_layer(commands);
        // Spawning through commands only queues the work. The queue has to be applied before the
        // next line can find the caption.
        queue.apply(app.world());
        caption = app.world().storage<PageTitle>().entities()[0];
    }
    // One frame with the wheel turned by that many pixels (down is negative).
    void wheel(float pixels) {
        get<engine::Messages<engine::input::MouseWheel>>().write({0, engine::input::ScrollUnit::Pixel, 0.0f, pixels});
        app.update();
    }
    // Offset 0 belongs to the menu page's own column, the one that scrolls under the caption.
    float scrolled() { return app.world().resource<scroll::MenuScrolled>().offsets[0]; }
    ui::Color ink() { return app.world().get<ui::Text>(caption)->spans.at(0).color; }
    ui::Color shadow() { return app.world().get<ui::TextShadow>(caption)->color; }
    engine::Entity caption{};
};

// Text and shadow must fade together, each from its own full strength: 1 for the text and 0.85 for
// the shadow.
TEST_F(CaptionFade, FollowsTheScrolledMenuColumn) {
    sign_in();
    session().resumed = true;
    get<Screen>() = Screen::Settings;
    app.update();
    wheel(0.0f);  // the column is laid out
    EXPECT_EQ(ink(), CREAM_INK);
    EXPECT_FLOAT_EQ(shadow().a, 0.85f);

    // Turning the wheel down by 36 raises the offset to 36, half of the 72 px fade. The text is at
    // 0.5 and the shadow at 0.85 * 0.5 = 0.425.
    wheel(-36.0f);
    ASSERT_EQ(scrolled(), 36.0f) << "the settings column is taller than the window";
    EXPECT_EQ(ink(), CREAM_INK.with_alpha(0.5f));
    EXPECT_FLOAT_EQ(shadow().a, 0.425f);

    wheel(-60.0f);
    // The two turns add up to 96, but the end of the column may stop the scroll sooner, so the
    // test asks only for the 72 that completes the fade.
    ASSERT_GE(scrolled(), 72.0f);
    EXPECT_EQ(ink().a, 0.0f) << "gone past 72 px";
    EXPECT_EQ(shadow().a, 0.0f);
    // Another page starts at the top: the caption is back.
    get<Screen>() = Screen::Title;
    // No wheel event is written for this frame, so the return to offset 0 comes from the page
    // change alone.
    app.update();
    EXPECT_EQ(scrolled(), 0.0f);
    EXPECT_EQ(ink(), CREAM_INK);
}

}  // namespace
}  // namespace zorv_game::screen::title
