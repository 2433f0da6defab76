#pragma once
// Lobby records and sessions for the lobby page tests.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui_fixture.hpp"

#include "server_records/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"

namespace zorv_game::screen::lobby::testing {

namespace api = zorv_server_api;

inline api::Seat player_seat(std::string profile, std::string name) {
    api::Seat s;
    s.id = "seat-" + profile;
    s.kind = "player";
    s.name = std::move(name);
    s.controllerProfileId = profile;
    s.profileId = profile;
    s.squadWithinBounds = true;
    s.hangarMeetsBounds = true;
    return s;
}

inline api::Seat guest_seat(std::string controller, std::string name) {
    api::Seat s = player_seat(std::move(controller), std::move(name));
    s.id += "-guest";
    s.kind = "guest";
    s.profileId.reset();
    return s;
}

inline api::Seat ai_seat(std::string controller, std::string name, std::optional<std::string> difficulty) {
    api::Seat s = guest_seat(std::move(controller), std::move(name));
    s.id += "-ai";
    s.kind = "ai";
    s.aiDifficulty = std::move(difficulty);
    return s;
}

// A lobby hosted by "host" with the given number of seats: the host's seat, then guests.
inline api::Lobby hosted(std::size_t seats) {
    api::Lobby l;
    l.id = "lobby-1";
    l.code = "A7KQ2M";
    l.hostProfileId = "host";
    l.hostHandle = "Rook";
    l.status = "open";
    l.mode = "elimination";
    l.map.id = "evergreen_forest";
    l.map.width = 8;
    l.map.height = 8;
    for (std::size_t i = 0; i < seats; ++i) {
        api::Seat s = i == 0 ? player_seat("host", "Rook") : guest_seat("host", "Guest " + std::to_string(i));
        s.index = static_cast<std::int32_t>(i);
        s.id = "seat-" + std::to_string(i);
        l.seats.push_back(std::move(s));
    }
    return l;
}

inline api::Profile profile(std::string id, std::string handle) {
    api::Profile p;
    p.id = std::move(id);
    p.handle = std::move(handle);
    p.primaryColor = "sky";
    p.secondaryColor = "lemon";
    return p;
}

// A test session signed in as `viewer`, holding the lobby.
inline online::Online::ForTests session(std::string viewer, std::optional<api::Lobby> lobby) {
    auto made = online::Online::for_tests();
    made.online.profile = profile(viewer, viewer == "host" ? "Rook" : "Wren");
    made.online.lobby = std::move(lobby);
    return made;
}

// Every text a build spawned, in tree order.
inline std::vector<std::string> labels(screen::testing::UiHarness& h) {
    std::vector<std::string> out;
    for (const engine::Entity e : h.with<engine::ui::Text>(h.root)) out.push_back(h.span(e).text);
    return out;
}
inline bool shows(screen::testing::UiHarness& h, std::string_view label) {
    return std::ranges::count(labels(h), std::string(label)) > 0;
}
// Some node of the build carries the action.
inline bool carries(screen::testing::UiHarness& h, const Action& action) {
    return std::ranges::any_of(h.with<Action>(h.root), [&](engine::Entity e) { return *h.world().get<Action>(e) == action; });
}

// A page as the menu's front card holds it on the lobby and matchmaking pages: 32 px from the
// left, full height, in the scrolling column of slot 0.
template <class F>
void in_front_card(engine::ChildSpawner& screen, F&& page) {
    engine::ui::Node host;
    host.position = engine::layout::PositionType::Absolute;
    host.inset = {engine::layout::px(32), engine::layout::auto_val, engine::layout::px(0), engine::layout::px(0)};
    host.direction = engine::layout::FlexDirection::Column;
    screen.spawn(host).with_children([&](engine::ChildSpawner& front) {
        scroll::scroll_column(front, 0, engine::ui::Node{}, engine::ui::Node{}, std::forward<F>(page));
    });
}

}  // namespace zorv_game::screen::lobby::testing
