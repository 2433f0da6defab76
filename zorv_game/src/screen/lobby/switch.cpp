/*
 * Carries out a Switch as an online job or search, and can store one in the lobby while moving the
 * player off the lobby page.
 */
#include "zorv_game/screen/lobby.hpp"

namespace zorv_game::screen::lobby {

void Switch::enter(online::Online& online, title::Screen& page, bool leave) const {
    using online::Job;
    if (std::holds_alternative<Create>(value)) {
        // The count is compared around the send, so lobby_pending is raised only if the job was
        // really taken on. Otherwise the screen would wait for an answer that is not coming.
        const auto before = online.in_flight;
        online.send(Job{Job::CreateLobby{.leave_current_lobby = leave}});
        if (online.in_flight != before) online.lobby_pending = true;
        page = title::Screen::Lobby;
    } else if (const auto* join = std::get_if<Join>(&value)) {
        const auto before = online.in_flight;
        online.send(Job{Job::JoinByCode{.code = join->code, .leave_current_lobby = leave}});
        if (online.in_flight != before) online.lobby_pending = true;
    } else if (const auto* search = std::get_if<Search>(&value)) {
        online.start_search(search->playlist, search->squad, leave);
    }
}

void Lobby::ask_to_switch(Switch choice, title::Screen& page) {
    switch_ = std::move(choice);
    if (page == title::Screen::Lobby) page = title::Screen::Title;
}

}  // namespace zorv_game::screen::lobby
