// The online session whose main menu shows every entry it can: signed in as the host of an open
// lobby of three, with a newer build, a notice and the tutorial offered.
#pragma once

#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::testing {

inline void show_everything_on_the_menu(online::Online& online) {
    online.resumed = true;
    online.account_id = "a1";
    online.profile.emplace();
    online.profile->id = "p1";
    online.profile->showTutorial = true;
    online.newer_build = "1.4.0";
    online.notice = "That email and password do not match an account.";
    online.lobby.emplace();
    online.lobby->hostProfileId = "p1";
    online.lobby->status = "open";
    online.lobby->seats.resize(3);
}

}  // namespace zorv_game::screen::testing
