#pragma once
// The lobby pages' own state: the typed join code, the switch prompt and a refused create or
// join kept until the session says which lobby holds the player.

#include <optional>
#include <string>
#include <variant>

#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/title/screen.hpp"

namespace zorv_game::screen::lobby {

// What the player asked for while seated in another lobby.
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

    // Carries the switch out through the session; `leave` asks the server to leave the
    // current lobby.
    void enter(online::Online& online, title::Screen& page, bool leave) const;
};

struct Lobby {
    std::string code{};                   // typed on the join page
    std::optional<Switch> switch_{};      // the prompt
    std::optional<Switch> pending{};      // refused as "already_in_lobby", awaiting the session's lobby

    // Stores the prompt; the Lobby page gives way to Title, where the prompt card shows.
    void ask_to_switch(Switch choice, title::Screen& page);
};

}  // namespace zorv_game::screen::lobby
