/*
 * Carries the lobby choices that change state or send requests: entering another lobby, typing a
 * join code, folding settings sections and testing whether a match may start. The page state lives
 * in Lobby, while View pairs the lobby with the viewing profile for the start test.
 */
#include "zorv_game/screen/lobby.hpp"

#include <algorithm>

#include "engine/window_plugin.hpp"

namespace zorv_game::screen::lobby {

namespace {
constexpr std::string_view kJoinAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
}

// Create alone turns the page here; joining and searching leave page as it was.
void Switch::enter(online::Online& online, title::Screen& page, bool leave) const {
    using online::Job;
    if (std::holds_alternative<Create>(value)) {
        online.send(Job{Job::CreateLobby{leave}});
        page = title::Screen::Lobby;
    } else if (const auto* join = std::get_if<Join>(&value)) {
        online.send(Job{Job::JoinByCode{join->code, leave}});
    } else if (const auto* search = std::get_if<Search>(&value)) {
        online.start_search(search->playlist, search->squad, leave);
    }
}

void Lobby::type_code(std::string_view text) {
    for (char c : text) {
        // The cap is tested per character, so a long paste is cut at six; rejected characters use
        // no slot, and "ab-10c" yields "ABC".
        if (code.size() >= 6) return;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (kJoinAlphabet.find(c) != std::string_view::npos) code += c;
    }
}

void Lobby::toggle(std::uint8_t section) {
    const auto at = std::find(sections.begin(), sections.end(), section);
    if (at != sections.end()) sections.erase(at);
    else sections.push_back(section);
}

// all_of accepts an empty range, so the size test is what refuses a lobby without seats.
bool View::can_start() const {
    if (lobby.hostProfileId != profile_id || lobby.status != "open") return false;
    if (lobby.seats.size() < 2 || lobby.seats.size() > 6) return false;
    return std::all_of(lobby.seats.begin(), lobby.seats.end(),
                       [](const auto& seat) { return !seat.away && seat.squadWithinBounds; });
}

bool copy_to_clipboard(std::string_view text) { return engine::Clipboard{}.set_text(text); }

void switch_card(engine::ChildSpawner&, const Switch&, const online::Online&) {}
void join_card(engine::ChildSpawner&, const Lobby&, const online::Online&) {}
void lobby_page(engine::ChildSpawner&, const online::Online&, const Lobby&, const Sprites&) {}

}  // namespace zorv_game::screen::lobby
