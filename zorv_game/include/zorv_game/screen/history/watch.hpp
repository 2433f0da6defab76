#pragma once
// A replay started from the history page: a watched match or an opened file becomes the
// spectator State on the Replay page.

#include <optional>
#include <vector>

#include "engine/system.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"

namespace zorv_game::screen::replay {

// The spectator State for a replay, playing at 1X from its first state; none when the match
// record does not give a State.
std::optional<State> playback_state(const zorv_server_api::MatchReplay& replay, std::vector<rules::Match> states,
                                    std::uint32_t number);
// Takes a watch request or an opened file; starts only on MatchHistory.
void start(history::History& history, saved::SavedMatches& saved, State& state, title::Screen& page);

void start_playback(engine::ResMut<history::History> history, engine::ResMut<saved::SavedMatches> saved,
                    engine::ResMut<State> state, engine::ResMut<title::Screen> page);

}  // namespace zorv_game::screen::replay
