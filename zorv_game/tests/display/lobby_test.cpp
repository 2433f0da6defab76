// The lobby's players card for a host with three seats and the join card with four typed
// characters, drawn in a window and written as lobby_players.png and lobby_join.png.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/assets.hpp"

#include "lobby/lobby_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
namespace fx = testing;

using screen::testing::byte;

// The pixel at (x, y) is the colour, within one step per channel.
void expect_colour(const screen::testing::Picture& picture, float x, float y, ui::Color colour, const char* what) {
    // Fractions are cut off, not rounded: x 41.9 reads column 41. The point has to lie inside the
    // picture.
    const std::uint8_t* p = picture.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    EXPECT_LE(std::abs(p[0] - byte(colour.r)), 2) << what;
    EXPECT_LE(std::abs(p[1] - byte(colour.g)), 2) << what;
    EXPECT_LE(std::abs(p[2] - byte(colour.b)), 2) << what;
}

// Absolute placement makes the column's left, top and width independent of anything else on the
// screen, while its height follows the content.
ui::Node column_at(float left, float top, float width) {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = px(left);
    n.inset.top = px(top);
    n.width = px(width);
    n.direction = engine::layout::FlexDirection::Column;
    return n;
}

TEST(LobbyPicture, PlayersCardOfAHostWithThreeSeats) {
    screen::testing::WindowHarness window(1000, 640);
    ASSERT_TRUE(window.opened());
    api::Lobby record = fx::hosted(3);
    record.seats[0].primaryColor = "sky";
    record.seats[0].secondaryColor = "lemon";
    record.seats[0].squad = api::SeatSquad{{"punch", "cannon", "air"}, "sq", "Rooks"};
    // Replaces the whole seat, so the squad's bounds flag has to be set after this line.
    record.seats[2] = fx::ai_seat("host", "Iron Bot", "intermediate");
    record.seats[2].squadWithinBounds = false;
    auto s = fx::session("host", record);
    // The record is finished before the session is made from it, and the view is then read from
    // the session. Dereferencing relies on that session being in a lobby.
    const View view = *View::of(s.online);
    Sprites sprites;
    window.build([&](engine::ChildSpawner& screen) {
        screen.spawn(column_at(40, 40, 900)).with_children([&](engine::ChildSpawner& column) {
            players_card(column, view, Lobby{}, s.online, sprites);
        });
    });
    const auto picture = window.capture("lobby_players.png");

    // Each seat row's left edge carries its accent: sky for the coloured seat, sage for the
    // seat without a pair, and the out-of-bounds seat keeps its strip in sage under the red.
    std::vector<engine::Entity> rows;
    // Rows are recognised by size alone: about 52 high and more than 800 wide in the 900 wide
    // column. A change to the row's height or the column's width has to be followed here. The
    // sizes exist only once the capture has laid the card out.
    for (const engine::Entity e : window.world().storage<ui::ComputedNode>().entities())
        if (const auto* c = window.world().get<ui::ComputedNode>(e); c && std::abs(c->size.y - 52.0f) < 0.5f &&
                                                                    c->size.x > 800.0f)
            rows.push_back(e);
    // Also guards the indexing of rows below.
    ASSERT_EQ(rows.size(), 4u);  // three seats and the open seat
    // Storage order says nothing certain about the screen, so the rows are sorted by their
    // vertical centre. Index 0 is then the top seat.
    std::ranges::sort(rows, {}, [&](engine::Entity e) { return window.world().get<ui::UiGlobalTransform>(e)->value.ty; });
    // A point two pixels inside the row's left edge, at half its height. A row 860 wide and
    // centred at x 490 gives 490 - 430 + 2 = 62.
    const auto edge = [&](engine::Entity row) {
        const auto& c = *window.world().get<ui::ComputedNode>(row);
        const auto& t = *window.world().get<ui::UiGlobalTransform>(row);
        return std::pair{t.value.tx - c.size.x / 2 + 2, t.value.ty};
    };
    const auto [x0, y0] = edge(rows[0]);
    expect_colour(picture, x0, y0, ui::Color{0.48f, 0.79f, 1.0f, 1.0f}, "coloured seat");
    // This test gives the second seat no colours, so the default accent is expected.
    const auto [x1, y1] = edge(rows[1]);
    expect_colour(picture, x1, y1, SAGE_INK, "seat without a pair");
}

TEST(LobbyPicture, JoinCardWithFourTypedCharacters) {
    screen::testing::WindowHarness window(640, 400);
    ASSERT_TRUE(window.opened());
    // No lobby in the session, as the player has yet to join one.
    auto s = fx::session("host", std::nullopt);
    Lobby lobby;
    // The four characters take boxes 0 to 3, which makes box 4 the next to fill and leaves box 5
    // waiting.
    lobby.code = "A7KQ";
    window.build([&](engine::ChildSpawner& screen) {
        screen.spawn(column_at(60, 60, 520)).with_children([&](engine::ChildSpawner& column) {
            join_card(column, lobby, s.online);
        });
    });
    const auto picture = window.capture("lobby_join.png");

    // The boxes are found by their exact size of 48 by 58, so another node of that size would
    // break the count of six.
    std::vector<engine::Entity> boxes;
    for (const engine::Entity e : window.world().storage<ui::ComputedNode>().entities())
        if (const auto* c = window.world().get<ui::ComputedNode>(e); c && c->size.x == 48.0f && c->size.y == 58.0f)
            boxes.push_back(e);
    ASSERT_EQ(boxes.size(), 6u);
    // Sorted from left to right, so that an index is the character's place in the code.
    std::ranges::sort(boxes, {}, [&](engine::Entity e) { return window.world().get<ui::UiGlobalTransform>(e)->value.tx; });
    // The top border of box 4, the next to fill, is gold; box 5's is not.
    for (std::size_t i : {4u, 5u}) {
        const auto& t = *window.world().get<ui::UiGlobalTransform>(boxes[i]);
        // Half of the height of 58 is 29, and one more pixel moves the point into the border. A
        // box centred at y 150 is read at 122.
        const float top = t.value.ty - 29.0f + 1.0f;
        const std::uint8_t* p = picture.at(static_cast<std::uint32_t>(t.value.tx), static_cast<std::uint32_t>(top));
        // All three channels have to match, since a single one could agree by chance.
        const bool gold = std::abs(p[0] - byte(GOLD_INK.r)) <= 2 && std::abs(p[1] - byte(GOLD_INK.g)) <= 2 &&
                          std::abs(p[2] - byte(GOLD_INK.b)) <= 2;
        // One check covers both cases: box 4 fails if it is not gold, and box 5 fails if it is.
        EXPECT_EQ(gold, i == 4) << "box " << i;
    }
}

TEST(LobbyPicture, MapPanelOfAHostWithTheRandomMap) {
    screen::testing::WindowHarness window(1000, 720);
    ASSERT_TRUE(window.opened());
    // Each map's preview in halves of two shades, so the mosaic shows whose quarter is where.
    Sprites sprites;
    // Each shade has its own set of strong channels, so a quarter taken from the wrong map gives a
    // different colour.
    const std::array<std::array<std::uint8_t, 3>, 4> shades{{{200, 60, 60}, {60, 200, 60}, {60, 60, 200}, {200, 200, 60}}};
    auto& images = window.world().resource_mut<engine::Assets<engine::Image>>().get();
    for (std::size_t m = 0; m < 4; ++m) {
        engine::Image img;
        img.width = 107;
        img.height = 95;
        for (std::uint32_t y = 0; y < 95; ++y)
            for (std::uint32_t x = 0; x < 107; ++x) {
                // The width is odd: columns 0 to 53 are light and 54 to 106 dark, so the halves
                // are 54 and 53 pixels wide.
                const bool right = x >= 54;
                const auto& c = shades[m];
                // Pixels are appended row by row, so y has to be the outer loop. The total is 107
                // * 95 * 4 = 40660 bytes, which has to agree with the width and height set above.
                img.rgba.insert(img.rgba.end(), {std::uint8_t(right ? c[0] / 2 : c[0]), std::uint8_t(right ? c[1] / 2 : c[1]),
                                                 std::uint8_t(right ? c[2] / 2 : c[2]), 255});
            }
        // The handle is kept in the sprites, which have to be complete before the build reads
        // them.
        sprites.maps[m].preview = images.add(std::move(img));
    }
    api::Lobby record = fx::hosted(3);
    record.map.id = "random";
    record.map.autoSize = true;
    record.creatures = 2;
    record.stream = "enabled";
    record.terrain = "heavy";
    auto s = fx::session("host", record);
    const View view = *View::of(s.online);
    Lobby lobby;
    lobby.panel = LobbyPanel::Map;
    window.build([&](engine::ChildSpawner& screen) {
        screen.spawn(column_at(40, 40, 900)).with_children([&](engine::ChildSpawner& column) {
            settings_buttons(column, view, lobby, sprites);
            map_panel(column, view, lobby, sprites);
        });
    });
    const auto picture = window.capture("lobby_map_panel.png");

    // The random button's frame: its quarters come from maps 0 to 3, each the matching quarter.
    std::vector<engine::Entity> quarters;
    // Only the previews were given to the sprites, so the image nodes with a source are expected
    // to be the four quarters. They are not sorted, so pairing quarters[i] with map i relies on
    // storage listing them in the order they were spawned.
    for (const engine::Entity e : window.world().storage<ui::ImageNode>().entities())
        if (window.world().get<ui::ImageNode>(e)->source) quarters.push_back(e);
    ASSERT_EQ(quarters.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& c = *window.world().get<ui::ComputedNode>(quarters[i]);
        const auto& t = *window.world().get<ui::UiGlobalTransform>(quarters[i]);
        // A quarter cut at half the width and half the height keeps the proportions of the whole
        // preview, about 1.126.
        EXPECT_NEAR(c.size.x / c.size.y, 107.0f / 95.0f, 0.05f) << i;
        // Left quarters show the light half of their map, right ones the dark half, dimmed.
        // The tint multiplies in linear light.
        const auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        // The inverse of lin, which brings the product back to the encoding of the picture's
        // bytes.
        const auto srgb = [](double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; };
        // Works out the dimmed byte for a shade. In a left quarter 200 becomes about 88; in a
        // right one it is first halved to 100 and becomes about 41. Multiplying the bytes directly
        // by 0.45 would give 90 and 45, and the latter is outside the tolerance of 3.
        const auto expected = [&](std::uint8_t v) {
            // Even indices are the left quarters. The halving is done on integers, as it was when
            // the image was made.
            const double half = i % 2 == 0 ? v : v / 2;
            return 255.0 * srgb(lin(half / 255.0) * lin(0.45));
        };
        const auto& m = shades[i];
        // Halfway from the centre to the upper left corner, clear of the quarter's edges, where
        // neighbouring colours could blend in.
        const std::uint8_t* p = picture.at(static_cast<std::uint32_t>(t.value.tx - c.size.x / 4),
                                           static_cast<std::uint32_t>(t.value.ty - c.size.y / 4));
        EXPECT_NEAR(p[0], expected(m[0]), 3) << i;
        EXPECT_NEAR(p[1], expected(m[1]), 3) << i;
        EXPECT_NEAR(p[2], expected(m[2]), 3) << i;
    }
}

TEST(LobbyPicture, LobbyPageWithTheGameModePanel) {
    screen::testing::WindowHarness window(1000, 980);
    ASSERT_TRUE(window.opened());
    api::Lobby record = fx::hosted(3);
    record.mode = "capture_the_flag";
    const char* colours[][2] = {{"sky", "lemon"}, {"amber", "cyan"}, {"rose", "white"}};
    for (std::size_t i = 0; i < 3; ++i) {
        record.seats[i].primaryColor = colours[i][0];
        record.seats[i].secondaryColor = colours[i][1];
        record.seats[i].squad = api::SeatSquad{{"punch", "cannon", "air"}, "sq", "Rooks"};
    }
    // Replaces everything the loop set on this seat, so its id has to be assigned afterwards.
    record.seats[2] = fx::ai_seat("host", "Iron Bot", "intermediate");
    record.seats[2].id = "seat-2";
    auto s = fx::session("host", record);
    Lobby page;
    page.panel = LobbyPanel::Mode;
    // The window's own sprites are used here, since the whole page is compared with a golden image
    // and not just a few pixels.
    const Sprites sprites = window.sprites();
    window.build([&](engine::ChildSpawner& screen) {
        fx::in_front_card(screen, [&](engine::ChildSpawner& c) { lobby_page(c, s.online, page, sprites); });
    });
    const auto picture = window.capture("lobby_page.png");
    screen::testing::expect_golden(picture, 0, 0, 1000, 980, "lobby_page.png");
}

}  // namespace
}  // namespace zorv_game::screen::lobby
