#pragma once
// Lobby page state: the typed join code, the open settings sections and panel, the seat whose
// squad picker is open, the settings-file report and the pending lobby switch.
//
// The menus' least form of it, until the lobby page lands: the fields the dispatcher and the
// menu snapshot read, and the small operations they call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/commands.hpp"
#include "server_records/lobby.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/title/screen.hpp"

namespace zorv_game::screen::files {

// The one-line result of a settings-file save or load.
struct Report {
    std::string text;
    std::uint8_t kind = 0;  // 0 game mode, 1 map
    bool failed = false;
    friend bool operator==(const Report&, const Report&) = default;
};

}  // namespace zorv_game::screen::files

namespace zorv_game::screen::lobby {

enum class LobbyPanel : std::uint8_t { Mode, Map };

// Entering a lobby or a search, possibly leaving the current lobby.
struct Switch {
    struct Create {
        friend bool operator==(const Create&, const Create&) = default;
    };
    struct Join {
        std::string code;
        friend bool operator==(const Join&, const Join&) = default;
    };
    struct Search {
        std::string playlist;
        std::optional<std::string> squad;
        friend bool operator==(const Search&, const Search&) = default;
    };
    std::variant<Create, Join, Search> value;
    friend bool operator==(const Switch&, const Switch&) = default;

    // Create queues the create job and shows Lobby; Join queues the join job; Search starts it.
    void enter(online::Online& online, title::Screen& page, bool leave) const;
};

struct Lobby {
    std::string code;
    std::optional<std::string> copied;
    std::optional<std::string> editing;  // the seat whose squad picker is open
    std::optional<Switch> switch_;
    std::optional<Switch> pending;
    std::vector<std::uint8_t> sections;
    std::optional<files::Report> report;
    bool file_busy = false;
    std::optional<LobbyPanel> panel;
    friend bool operator==(const Lobby&, const Lobby&) = default;

    void type_code(std::string_view text);
    void toggle(std::uint8_t section);
};

struct View {
    const zorv_server_api::Lobby& lobby;
    std::string_view profile_id;
    bool footer = true;
    bool can_start() const;
};

bool copy_to_clipboard(std::string_view text);

// The lobby pages; they build nothing until the lobby page lands.
void switch_card(engine::ChildSpawner& parent, const Switch& pending, const online::Online& online);
void join_card(engine::ChildSpawner& parent, const Lobby& page, const online::Online& online);
void lobby_page(engine::ChildSpawner& parent, const online::Online& online, const Lobby& page, const Sprites& sprites);

}  // namespace zorv_game::screen::lobby
