// The PILOT page with an edited handle, compared with the reviewed hangar_pilot.png.

#include <gtest/gtest.h>

#include "hangar/hangar_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen {
namespace {

namespace api = zorv_server_api;

// Draws the whole hangar card on its pilot page and compares the full window with the golden
// image. A small catalogue and ownership record feed the session, the session's profile feeds the
// form, and the card reads form, session and page together. The data has to be complete before the
// build, which draws from it.
TEST(HangarPilotPicture, EditedHandle) {
    testing::WindowHarness window(1000, 760);
    ASSERT_TRUE(window.opened());
    const Sprites sprites = window.sprites();
    namespace fx = hangar::testing;
    api::Hangar record;
    for (const char* id : {"punch", "cannon", "air", "laser"}) record.catalog.push_back(fx::bot(id, std::string(id) + " bot"));
    // The laser is left out on purpose of this list, so the catalogue holds one robot that is not
    // owned.
    for (const char* id : {"punch", "cannon", "air"}) fx::own(record, id);
    auto session = fx::session(record);
    session.online.profile->avatarBot = "cannon";
    session.online.profile->avatarMap = "wild_tundra";
    account::Form form;
    // Loaded before the handle is set, so that the typed text is what stays in the form.
    hangar::load_profile(form, session.online);
    form.handle = "Rook7";
    hangar::Hangar page;
    page.page = hangar::Page::Pilot;
    window.build([&](engine::ChildSpawner& screen) {
        engine::ui::Node frame;
        frame.width = engine::layout::percent(100);
        frame.height = engine::layout::percent(100);
        frame.padding.left = engine::layout::px(20);
        frame.padding.right = engine::layout::px(20);
        screen.spawn(frame).with_children([&](engine::ChildSpawner& inside) {
            hangar::hangar_card(inside, form, session.online, page, sprites, true, 2);
        });
    });
    const auto picture = window.capture("hangar_pilot.png");
    testing::expect_golden(picture, 0, 0, 1000, 760, "hangar_pilot.png");
}

}  // namespace
}  // namespace zorv_game::screen
