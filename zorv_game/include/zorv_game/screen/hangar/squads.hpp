#pragma once
// The hangar's roster and squads panels, the draft squad builder, the delete confirmation and
// the two-button choice row the purchase confirmation shares.

#include <string>

#include "engine/commands.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::hangar {

// CANCEL and a confirm button, or the busy label while any job is in flight.
struct Choice {
    Action cancel;
    Action confirm;
    std::string label;
    std::string busy_label;
    hud::ButtonTone style = hud::ButtonTone::Primary;

    // The session's notice line, then the button row.
    void spawn(engine::ChildSpawner& parent, const online::Online& online) const;
};

// The roster: every catalogue robot passing the rating filter, in the stored order.
void bots_panel(engine::ChildSpawner& parent, const online::Online& online, const Hangar& page,
                const palette::ColorScheme& colours, const Sprites& sprites);
void squads_panel(engine::ChildSpawner& parent, const zorv_server_api::Hangar& record, const account::Form& form,
                  const online::Online& online, const Hangar& page, const Sprites& sprites);
void squad_builder(engine::ChildSpawner& parent, const zorv_server_api::Hangar& record,
                   const std::vector<std::string>& draft, const account::Form& form, const online::Online& online,
                   const Hangar& page, const Sprites& sprites);
void delete_confirmation(engine::ChildSpawner& panel, const zorv_server_api::Squad& squad,
                         const zorv_server_api::Hangar& record, const online::Online& online,
                         const palette::ColorScheme& colours, const Sprites& sprites);

// Takes the saved squad id once and closes the builder; when the builder was opened for a
// seat of the current lobby, puts the squad into that seat and goes back to the lobby page.
void return_squad_to_seat(engine::ResMut<online::Online> online, engine::ResMut<Hangar> page,
                          engine::ResMut<title::Screen> screen, engine::ResMut<lobby::Lobby> lobby);

}  // namespace zorv_game::screen::hangar
