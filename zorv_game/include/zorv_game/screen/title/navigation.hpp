#pragma once
// The menu dispatcher: every clicked or keyed action goes through `Navigation::follow` first,
// which carries out the menus' share and reports the rest for the match screen.
// Stand-in until the menus land: it handles nothing.

#include <string>

#include "engine/system.hpp"
#include "zorv_game/screen/action.hpp"
#include "zorv_game/screen/hangar.hpp"

namespace zorv_game::screen::title {

struct Navigation {
    using Params = engine::Params<engine::ResMut<hangar::Hangar>>;
    engine::ResMut<hangar::Hangar> hangar;

    // True when the action belongs to the menus; false for the match screen.
    bool follow(const Action&) { return false; }
    // Queues the online surrender of that match.
    void surrender(std::string) {}
};

}  // namespace zorv_game::screen::title
