#pragma once
// Stand-in until the squads panel lands with its own: the hangar's two-button confirm row,
// shared by the squad deletion and the purchase confirmation.

#include <cstdint>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/action.hpp"

namespace zorv_game::screen::online {
struct Online;
}

namespace zorv_game::screen::hangar {

struct Choice {
    Action cancel;
    Action confirm;
    std::string_view label;
    std::string_view busy_label;
    std::uint8_t style = 0;  // confirm button: 0 green, 1 teal, 2 red

    // The session's notice, then CANCEL and the confirm button, or the busy label while any job
    // is in flight.
    void spawn(engine::ChildSpawner& parent, const online::Online& online) const;
};

}  // namespace zorv_game::screen::hangar
