#pragma once
// The shown page; the frame's run conditions read it.

#include <cstdint>

namespace zorv_game::screen::title {

enum class Screen : std::uint8_t {
    Title, SignIn, CompleteProfile, Lobby, JoinLobby, Matchmaking, Online, Hangar, MatchHistory, Replay, Settings,
};

// The first entity of a newly spawned screen tree. Stand-in until the menus' scene lands.
struct ScreenRoot {};

}  // namespace zorv_game::screen::title
