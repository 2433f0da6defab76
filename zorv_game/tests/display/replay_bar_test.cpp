// The replay control bar in its full and compact forms on a fixture playback, drawn in a
// window, written as replay_bar.png and compared with the reviewed golden images.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_game::screen::replay {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Builds the playback without playing a match: the fallback AI's placements carry the match out of
// deployment, then copies of that one board stand in for its history.
State fixture() {
    rules::Match m = rules::Match::make();
    while (m.phase == rules::Phase::Deploy) {
        const auto p = zorv_rules::ai::fallback::placement(m);
        // A missing or refused placement ends the loop, which would otherwise spin for ever in the
        // Deploy phase.
        if (!p || !m.place(p->robot, p->x, p->y)) break;
    }
    State s;
    s.names = {"Ann", "Bot"};
    Playback p;
    // Six snapshots that differ only in their round, with rounds 0 and 1 held by two states each.
    for (std::uint32_t round : {0u, 0u, 1u, 1u, 2u, 3u}) {
        m.round = round;
        p.states.push_back(m);
    }
    // One step fewer than states, as a step lies between two neighbours: 6 states give 5 steps.
    p.steps.assign(p.states.size() - 1, Step{.kind = "pass", .team = 1, .summary = "The computer waits for you."});
    p.index = 3;
    p.playing = true;
    p.speed = 1;
    // Index 3 picks the fourth snapshot, in round 1. The copy has to come before p is moved into
    // the state below.
    s.match = p.states[p.index];
    s.playback = std::move(p);
    return s;
}

TEST(ReplayBarPicture, FullAndCompact) {
    testing::WindowHarness window(720, 300, {0.2f, 0.2f, 0.25f, 1.0f});
    ASSERT_TRUE(window.opened());
    const State s = fixture();
    window.build([&](engine::ChildSpawner& screen) {
        for (const std::uint8_t compact : {0, 1}) {
            ui::Node dock;
            dock.position = engine::layout::PositionType::Absolute;
            dock.inset.left = px(10);
            // The full bar starts at 10 and the compact one at 160, so each lies in its own 150 px
            // half of the window, as the two golden cuts expect.
            dock.inset.top = px(compact ? 160 : 10);
            dock.width = px(compact ? 520 : 700);
            dock.direction = engine::layout::FlexDirection::Column;
            dock.row_gap = px(6);
            dock.padding = engine::layout::Sides::all(px(8));
            const hud::Panel panel = hud::panel_with(dock, PANEL_BEVEL);
            screen.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
                .with_children([&](engine::ChildSpawner& inside) { controls(inside, s, compact); });
        }
    });
    const testing::Picture picture = window.capture("replay_bar.png");
    testing::expect_golden(picture, 0, 0, 720, 150, "replay_bar_full.png");
    testing::expect_golden(picture, 0, 150, 720, 150, "replay_bar_compact.png");
}

}  // namespace
}  // namespace zorv_game::screen::replay
