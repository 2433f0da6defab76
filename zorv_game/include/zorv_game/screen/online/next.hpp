#pragma once
// What the player asked for before signing in, carried out by the session once the player is
// signed in with a profile.
//
// The menus' least form of it, until the session's synchronisation lands with `Next::advance`.

#include <cstdint>
#include <optional>

namespace zorv_game::screen::online {

enum class Intent : std::uint8_t { Matchmaking, CreateLobby, JoinLobby, Tutorial };

struct Next {
    std::optional<Intent> intent;
    friend bool operator==(const Next&, const Next&) = default;
};

}  // namespace zorv_game::screen::online
