#pragma once
// The shown page; the frame's run conditions read it.

#include <cstdint>

namespace zorv_game::screen::title {

enum class Screen : std::uint8_t {
    Title, SignIn, CompleteProfile, Lobby, JoinLobby, Matchmaking, Online, Hangar, MatchHistory, Replay, Settings,
};

}  // namespace zorv_game::screen::title
