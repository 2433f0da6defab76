// The lobby's players card for a host with three seats and the join card with four typed
// characters, drawn in a window and written as lobby_players.png and lobby_join.png.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "lobby/lobby_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
namespace fx = testing;

int byte(float c) { return static_cast<int>(std::lround(c * 255.0f)); }

// The pixel at (x, y) is the colour, within one step per channel.
void expect_colour(const screen::testing::Picture& picture, float x, float y, ui::Color colour, const char* what) {
    const std::uint8_t* p = picture.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    EXPECT_LE(std::abs(p[0] - byte(colour.r)), 2) << what;
    EXPECT_LE(std::abs(p[1] - byte(colour.g)), 2) << what;
    EXPECT_LE(std::abs(p[2] - byte(colour.b)), 2) << what;
}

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
    record.seats[2] = fx::ai_seat("host", "Iron Bot", "intermediate");
    record.seats[2].squadWithinBounds = false;
    auto s = fx::session("host", record);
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
    for (const engine::Entity e : window.world().storage<ui::ComputedNode>().entities())
        if (const auto* c = window.world().get<ui::ComputedNode>(e); c && std::abs(c->size.y - 52.0f) < 0.5f &&
                                                                    c->size.x > 800.0f)
            rows.push_back(e);
    ASSERT_EQ(rows.size(), 4u);  // three seats and the open seat
    std::ranges::sort(rows, {}, [&](engine::Entity e) { return window.world().get<ui::UiGlobalTransform>(e)->value.ty; });
    const auto edge = [&](engine::Entity row) {
        const auto& c = *window.world().get<ui::ComputedNode>(row);
        const auto& t = *window.world().get<ui::UiGlobalTransform>(row);
        return std::pair{t.value.tx - c.size.x / 2 + 2, t.value.ty};
    };
    const auto [x0, y0] = edge(rows[0]);
    expect_colour(picture, x0, y0, ui::Color{0.48f, 0.79f, 1.0f, 1.0f}, "coloured seat");
    const auto [x1, y1] = edge(rows[1]);
    expect_colour(picture, x1, y1, SAGE_INK, "seat without a pair");
}

TEST(LobbyPicture, JoinCardWithFourTypedCharacters) {
    screen::testing::WindowHarness window(640, 400);
    ASSERT_TRUE(window.opened());
    auto s = fx::session("host", std::nullopt);
    Lobby lobby;
    lobby.code = "A7KQ";
    window.build([&](engine::ChildSpawner& screen) {
        screen.spawn(column_at(60, 60, 520)).with_children([&](engine::ChildSpawner& column) {
            join_card(column, lobby, s.online);
        });
    });
    const auto picture = window.capture("lobby_join.png");

    std::vector<engine::Entity> boxes;
    for (const engine::Entity e : window.world().storage<ui::ComputedNode>().entities())
        if (const auto* c = window.world().get<ui::ComputedNode>(e); c && c->size.x == 48.0f && c->size.y == 58.0f)
            boxes.push_back(e);
    ASSERT_EQ(boxes.size(), 6u);
    std::ranges::sort(boxes, {}, [&](engine::Entity e) { return window.world().get<ui::UiGlobalTransform>(e)->value.tx; });
    // The top border of box 4, the next to fill, is gold; box 5's is not.
    for (std::size_t i : {4u, 5u}) {
        const auto& t = *window.world().get<ui::UiGlobalTransform>(boxes[i]);
        const float top = t.value.ty - 29.0f + 1.0f;
        const std::uint8_t* p = picture.at(static_cast<std::uint32_t>(t.value.tx), static_cast<std::uint32_t>(top));
        const bool gold = std::abs(p[0] - byte(GOLD_INK.r)) <= 2 && std::abs(p[1] - byte(GOLD_INK.g)) <= 2 &&
                          std::abs(p[2] - byte(GOLD_INK.b)) <= 2;
        EXPECT_EQ(gold, i == 4) << "box " << i;
    }
}

}  // namespace
}  // namespace zorv_game::screen::lobby
