// The way back from a squad built for a lobby seat.

#include <utility>

#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {

// Runs to no effect until a saved squad id is present. Taking the id out with exchange clears it,
// so one save is handled once.
void return_squad_to_seat(engine::ResMut<online::Online> online, engine::ResMut<Hangar> page,
                          engine::ResMut<title::Screen> screen, engine::ResMut<lobby::Lobby> lobby) {
    if (!online->saved_squad) return;
    online::Online& session = online.write();
    std::string squad_id = *std::exchange(session.saved_squad, std::nullopt);
    Hangar& hangar = page.write();
    hangar.draft.reset();
    hangar.editing_squad.reset();
    std::optional<std::string> seat = std::exchange(hangar.for_seat, std::nullopt);
    // By now the draft and seat are already cleared, so a squad saved for no seat, or after the
    // lobby is gone, ends building and leaves the screen unchanged.
    if (!seat || !session.lobby) return;
    session.send(online::Job{online::Job::EditLobby{
        {online::LobbyEdit::SetSeatSquad{session.lobby->id, std::move(*seat), std::move(squad_id)}}}});
    lobby.write().editing.reset();
    screen.write() = title::Screen::Lobby;
}

}  // namespace zorv_game::screen::hangar
