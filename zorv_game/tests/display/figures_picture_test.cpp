// A picture of unit figures for a reviewer: robots plain, commanded, struck, angry and
// paralyzed, burning, frozen and shielded, carrying badges, with creatures and health meters.

#include <gtest/gtest.h>

#include "figure_bank.hpp"
#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/board/figures.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

// Draws the robots and two creatures of a deployed match, writes the picture and checks only that
// something bright appeared. The match inside the state is edited first, since the drawing calls
// read positions and statuses from that state. Each piece is then drawn in two steps, its figure
// and its meters, at the same cell.
TEST(FiguresPicture, RobotsAndCreaturesWithStatusesAndMeters) {
    testing::WindowHarness h(900, 560);
    ASSERT_TRUE(h.opened());
    Sprites sprites;
    add_placeholder_figures(sprites, h.world().resource_mut<engine::Assets<engine::Image>>().write());
    State state = testing::showing(testing::deployed());
    // A reference into the state, so the edits below reach the figures without being stored back.
    rules::Match& m = state.match;
    // Robot i stands at column i of row 1, so robot 3 is at {3, 1} and no two share a cell. The
    // statuses below need at least six robots.
    for (std::size_t i = 0; i < m.robots.size(); ++i) m.robots[i].position = rules::Pos{static_cast<std::int8_t>(i), 1};
    m.robots[1].buff = rules::Buff::Angry;
    m.robots[1].debuff = rules::Debuff::Paralyzed;
    m.robots[2].debuff = rules::Debuff::Burn;
    m.robots[3].debuff = rules::Debuff::Frozen;
    m.robots[4].buff = rules::Buff::Shield;
    m.robots[5].flag = 0;
    m.robots[5].payload = true;
    // Sized to the robots before an entry is set; writing used[0] into an empty vector would be
    // out of bounds.
    m.used.assign(m.robots.size(), false);
    m.used[0] = true;
    m.creatures = {rules::Creature{.hp = 2, .kind = rules::CreatureKind::Slime, .position = rules::Pos{1, 4}},
                   rules::Creature{.hp = 3, .kind = rules::CreatureKind::Lurker, .position = rules::Pos{3, 4},
                                   .debuff = rules::Debuff::Burn}};
    h.build([&](engine::ChildSpawner& root) {
        ui::Node layer;
        layer.position = engine::layout::PositionType::Absolute;
        layer.inset.left = engine::layout::px(300);
        layer.inset.top = engine::layout::px(120);
        root.spawn(layer).with_children([&](engine::ChildSpawner& board) {
            for (std::size_t i = 0; i < m.robots.size(); ++i) {
                // Dereferencing is sound because the loop above placed every robot.
                const rules::Pos at = *m.robots[i].position;
                robot(board, state, sprites, i, at.x, at.y);
                // The meter gets one health less than the robot's hp: a robot with 4 is passed 3.
                piece_meters(board, state, sprites, at.x, at.y,
                             BoardPiece{.x = at.x, .y = at.y, .health = m.robots[i].hp - 1, .index = i});
            }
            for (std::size_t i = 0; i < m.creatures.size(); ++i) {
                const rules::Pos at = *m.creatures[i].position;
                creature(board, state, sprites, i, at.x, at.y);
                // The fixed health of 2 equals the slime's hp and is one below the lurker's 3.
                piece_meters(board, state, sprites, at.x, at.y,
                             BoardPiece{.x = at.x, .y = at.y, .kind = BoardPiece::Kind::Creature, .health = 2, .index = i});
            }
        });
    });
    const testing::Picture picture = h.capture("figures.png");
    // Something was drawn over the clear colour near the first robot.
    bool drawn = false;
    // The search starts 20 pixels above the layer's top of 120 and at its left edge of 300. It
    // reads the red channel and ends both loops at the first hit.
    for (std::uint32_t y = 100; y < 260 && !drawn; ++y)
        for (std::uint32_t x = 300; x < 420 && !drawn; ++x) drawn = picture.at(x, y)[0] > 100;
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace zorv_game::screen
