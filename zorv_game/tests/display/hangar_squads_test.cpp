// The squads panel with the builder open on a two-robot draft, compared with the reviewed
// hangar_squads.png.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen {
namespace {

namespace api = zorv_server_api;

// Draws the squads panel with a saved squad and an unsaved draft, and compares the window with the
// golden image. The record supplies the robots and the squad, the form the chosen colours and
// focused field, and the page the draft. The record reaches the panel both directly and within the
// session, so the two must agree.
TEST(HangarSquadsPicture, BuilderOnATwoRobotDraft) {
    testing::WindowHarness window(600, 520);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    api::Hangar record;
    for (const char* id : {"punch", "cannon", "laser"}) {
        api::BotDefinition d;
        d.id = id;
        d.name = id;
        record.catalog.push_back(d);
    }
    api::Squad squad;
    squad.id = "s1";
    squad.name = "Hammers";
    squad.default_ = true;
    // Every id here has to match a robot in the catalogue above.
    squad.botDefinitionIds = {"punch", "cannon", "laser"};
    record.squads = {squad};
    auto session = online::Online::for_tests();
    // Assigned after the squad is added; a later change to the local record would leave the
    // session with the older one.
    session.online.hangar = record;
    account::Form form;
    form.primary = 1;
    form.secondary = 7;
    form.focus = account::SQUAD_NAME;
    hangar::Hangar page;
    page.page = hangar::Page::Squads;
    // Differs from the saved squad in length and order: laser comes first and cannon is absent.
    page.draft = std::vector<std::string>{"laser", "punch"};
    window.build([&](engine::ChildSpawner& screen) {
        engine::ui::Node frame;
        frame.width = engine::layout::px(520);
        frame.padding = engine::layout::Sides::all(engine::layout::px(20));
        screen.spawn(frame).with_children([&](engine::ChildSpawner& inside) {
            hangar::squads_panel(inside, record, form, session.online, page, sprites);
        });
    });
    const auto picture = window.capture("hangar_squads.png");
    testing::expect_golden(picture, 0, 0, 600, 520, "hangar_squads.png");
}

}  // namespace
}  // namespace zorv_game::screen
