// The tutorial's first hint on the match screen: the spotlight on the lit tile with the coach's
// card and the shades around it, drawn in a window, written as tutorial_spotlight.png and
// compared with the reviewed picture.

#include <gtest/gtest.h>

#include "../match_fixture.hpp"
#include "match_screen.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"
#include "zorv_game/screen/tutorial/spotlight.hpp"
#include "zorv_rules/tutorial.hpp"

namespace zorv_game::screen {
namespace {

TEST(TutorialSpotlightPicture, TheFirstHintLightsItsTile) {
    State state = testing::showing(zorv_rules::tutorial::start());
    state.tutorial = true;
    ASSERT_TRUE(zorv_rules::tutorial::script()[0].apply(state.match));  // the trainer's first placement
    state.default_kind();

    testing::WindowHarness window(1540, 980);
    ASSERT_TRUE(window.opened());
    auto& world = window.world();
    testing::open_match_screen(window, std::move(state));
    window.app.insert_resource(engine::TimeStep{engine::Duration{0}});  // a stopped clock: the frame's pulse at 0.55
    window.app.init_resource<Hover>();
    window.app.init_resource<AreaShown>();
    window.app.init_resource<tutorial::Coach>();
    window.app.add_systems(engine::Update, engine::chain(fit_board, hud::measure_strip, hud::refresh_panels, tutorial::coach,
                                                         tutorial::spotlight, refresh_board, paint_tiles));
    for (int i = 0; i < 3; ++i) window.app.update();  // layout, fit, then the card at its measured height
    const auto& coach = world.resource<tutorial::Coach>();
    ASSERT_TRUE(coach.card && coach.card->hint);
    EXPECT_EQ(coach.card->hint->line, "Click the lit tile.");
    const testing::Picture picture = window.capture("tutorial_spotlight.png");
    ASSERT_FALSE(picture.rgba.empty());
    // The card, the lit tile and the shaded board between them.
    testing::expect_golden(picture, 760, 240, 480, 440, "tutorial_spotlight.png");
}

}  // namespace
}  // namespace zorv_game::screen
