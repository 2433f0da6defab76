#pragma once
// Every resource the menu dispatcher borrows except the page and the match-screen state, for
// tests that click or commit through it; the session comes from the test's own constructor.

#include <utility>

#include "engine/app.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/title/navigation.hpp"

namespace zorv_game::screen::testing {

// Target is an engine app or world.
template <class Target>
void insert_navigation_resources(Target& target, online::Online online) {
    target.insert_resource(hangar::Hangar{});
    target.template init_resource<lobby::Lobby>();
    target.template init_resource<account::Form>();
    target.template init_resource<history::History>();
    target.template init_resource<saved::SavedMatches>();
    target.insert_resource(std::move(online));
    target.template init_resource<online::Next>();
    target.template init_resource<audio::Mixer>();
    target.template init_resource<title::MenuFocus>();
    target.insert_resource(demo::Demo{});
    target.template init_resource<device::BoardLabels>();
    target.template init_resource<files::SettingsFiles>();
    target.template init_resource<matchmaking::Matchmaking>();
}

// The dispatcher's resources plus what the board's pointer input reads besides the state, the
// page and the window.
inline void insert_pointer_input_resources(engine::App& app, online::Online online) {
    insert_navigation_resources(app.world(), std::move(online));
    app.add_message<engine::AppExit>();
    app.world().init_resource<Hover>();
    app.world().init_resource<HoveredButton>();
    app.world().init_resource<tutorial::Coach>();
    app.world().init_resource<engine::MouseButtons>();
    app.world().init_resource<engine::Keys>();
}

}  // namespace zorv_game::screen::testing
