/*
 * Holds the lobby screen's own state and turns an online lobby into a View for drawing. Typed
 * codes are filtered as they arrive, and folded sections are kept as a list of differences from a
 * default. A Switch is either stored as a question or carried out on the online session.
 */
#include <algorithm>
#include <thread>

#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::lobby {

namespace {

// One bit for each section number: 0x5F is 0101 1111, so sections 0 to 4 and 6 start open and the
// others closed.
constexpr std::uint32_t DEFAULT_OPEN = 0x5F;
constexpr int CLIPBOARD_TRIES = 11;

}  // namespace

// Takes typed or pasted text alike: letters are raised to upper case, characters outside the
// alphabet are skipped, and input stops once the code is full.
void Lobby::type_code(std::string_view text) {
    for (char c : text) {
        if (code.size() >= CODE_LENGTH) return;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Bytes of a character beyond ASCII are all above 0x7F, so none is in the alphabet.
        if (JOIN_ALPHABET.find(c) == std::string_view::npos) continue;
        code.push_back(c);
    }
}

void Lobby::toggle(std::uint8_t section) {
    const auto at = std::ranges::find(sections, section);
    if (at != sections.end()) {
        sections.erase(at);
    } else {
        sections.push_back(section);
    }
}

void Lobby::ask_to_switch(Switch prompt, title::Screen& page) {
    switch_ = std::move(prompt);
    if (page == title::Screen::Lobby) page = title::Screen::Title;
}

// Being listed flips the default. Section 5 starts closed and opens when listed, section 0 does
// the reverse. The check against 32 keeps the shift within the mask's width.
bool section_open(std::span<const std::uint8_t> sections, std::uint8_t id) {
    const bool by_default = id < 32 && ((DEFAULT_OPEN >> id) & 1u) != 0;
    const bool listed = std::ranges::find(sections, id) != sections.end();
    return by_default != listed;
}

std::string spaced(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(c);
    }
    return out;
}

// Yields between tries but not before the first, and gives up after eleven failures.
bool copy_to_clipboard(std::string_view text, const SetClipboardText& set_text) {
    for (int attempt = 0; attempt < CLIPBOARD_TRIES; ++attempt) {
        if (attempt > 0) std::this_thread::yield();
        if (set_text(text)) return true;
    }
    return false;
}

bool copy_to_clipboard(std::string_view text, const engine::Clipboard& clipboard) {
    return copy_to_clipboard(text, [&](std::string_view t) { return clipboard.set_text(t); });
}

bool copy_to_clipboard(std::string_view text) { return copy_to_clipboard(text, engine::Clipboard{}); }

void Switch::enter(online::Online& online, title::Screen& page, bool leave) const {
    using online::Job;
    // Online::send counts the job and raises the pending flag only when the worker took it.
    if (std::holds_alternative<Create>(value)) {
        online.send(Job{Job::CreateLobby{leave}});
        page = title::Screen::Lobby;
    } else if (const auto* join = std::get_if<Join>(&value)) {
        online.send(Job{Job::JoinByCode{join->code, leave}});
    } else if (const auto* search = std::get_if<Search>(&value)) {
        online.start_search(search->playlist, search->squad, leave);
    }
}

std::optional<View> View::of(const online::Online& online, bool footer) {
    const api::Lobby* current = online.current_lobby();
    if (current == nullptr) return std::nullopt;
    return View{*current, online.profile->id, footer};
}

// Needs the host, an open lobby, two to six seats, nobody away and each squad within bounds.
bool View::can_start() const {
    const auto& seats = lobby.seats;
    return host() && lobby.status == api::wire_text(api::LobbyStatus::Open) && seats.size() >= 2 &&
           seats.size() <= 6 && std::ranges::none_of(seats, &api::Seat::away) &&
           std::ranges::all_of(seats, &api::Seat::squadWithinBounds);
}

}  // namespace zorv_game::screen::lobby
