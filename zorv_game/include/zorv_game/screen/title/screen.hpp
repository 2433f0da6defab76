#pragma once
// The shown page; the frame's run conditions read it.

#include <cstdint>

namespace zorv_game::screen::title {

enum class Screen : std::uint8_t {
    Title, SignIn, CompleteProfile, Lobby, JoinLobby, Matchmaking, Online, Hangar, MatchHistory, Replay, Settings,
};

// The root node of a page; a newly added one tells the per-frame rebuilds to start afresh.
struct ScreenRoot {};

}  // namespace zorv_game::screen::title
